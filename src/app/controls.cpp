#include "app/controls.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>

namespace qm03app {

QFont systemFont(int points, bool bold, bool italic) {
    QFont font = QApplication::font();
    font.setPixelSize(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont typewriterFont(int points) {
    QFont font;
    font.setFamilies({QStringLiteral("Lucida Sans Typewriter"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(points);
    font.setBold(true);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour, QPalette::ColorRole role) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

void setTextAreaColours(QPlainTextEdit* area, const QColor& text, const QColor& base) {
    setTextColour(area, text, QPalette::Text);
    setTextColour(area, base, QPalette::Base);
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPlainTextEdit* makeTextArea(QWidget* parent, const QString& name) {
    auto* area = new QPlainTextEdit(parent);
    area->setObjectName(name);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return area;
}

QTableWidget* makeListbox(QWidget* parent, const QString& name) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(name);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setVisible(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(true);
    table->setSortingEnabled(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

void setColumnWidths(QTableWidget* table, std::initializer_list<int> percents) {
    table->setColumnCount(static_cast<int>(percents.size()));
    const int usable =
        table->width() - 2 * table->frameWidth() - table->verticalScrollBar()->sizeHint().width();
    int column = 0;
    for (int percent : percents) {
        table->setColumnHidden(column, percent == 0);
        if (percent > 0) table->setColumnWidth(column, usable * percent / 100);
        ++column;
    }
}

}  // namespace qm03app
