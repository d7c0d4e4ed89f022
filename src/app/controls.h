// Small helpers that give the window's controls their design-time look.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <initializer_list>

class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QWidget;

namespace qm03app {

// Layout sizes are in points and map one to one onto logical pixels; font sizes
// follow the same scale so the texts fit the boxes they were laid out in.
QFont systemFont(int points, bool bold = false, bool italic = false);
// "Lucida Sans Typewriter" where it exists, another fixed-pitch font elsewhere.
QFont typewriterFont(int points);

void setTextColour(QWidget* widget, const QColor& colour, QPalette::ColorRole role = QPalette::WindowText);
void setTextAreaColours(QPlainTextEdit* area, const QColor& text, const QColor& base);

QLabel* makeLabel(QWidget* parent, const QString& text, const QString& name);
QPlainTextEdit* makeTextArea(QWidget* parent, const QString& name);
// A list box: heading row, grid, row selection, no sorting, nothing editable.
QTableWidget* makeListbox(QWidget* parent, const QString& name);
// Column widths in percent of the visible width; 0 hides a column.
void setColumnWidths(QTableWidget* table, std::initializer_list<int> percents);

// The text of the frame log and of the programmer's output: light orange on black.
inline constexpr QColor logTextColour{255, 204, 102};

}  // namespace qm03app
