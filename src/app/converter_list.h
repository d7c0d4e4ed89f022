// The list of converters at the window's right edge, shown once a second converter is
// connected: one row each with its port, serial number, firmware version, whether data
// arrive, and its lit fault lamps as small coloured marks. Choosing a row shows that
// converter in the pages. A column for a job on every converter (a settings file
// applied, a flash) can join the ones here.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

#include "engine/converter_set.h"

class QPushButton;
class QTableWidget;

namespace qm03app {

class ConverterList : public QWidget {
    Q_OBJECT
public:
    enum Column { Port, Serial, Firmware, Data, Faults, Job, ColumnCount };
    static constexpr int panelWidth = 376;
    // The panel widens by this once a job has run, for the Job column.
    static constexpr int jobColumnWidth = 90;

    explicit ConverterList(QWidget* parent = nullptr);

    // One row per converter, in the set's order; new rows are empty until shown.
    void setRowCount(int count);
    void showRow(int index, const qm03engine::ConverterRow& row);
    // Marks the converter shown, without reporting a choice.
    void select(int index);
    // The Job column, shown from the first job on: a row's state, its detail as a tip.
    void showJob(int index, const QString& state, const QString& detail);
    // The job buttons are off while a job runs.
    void setJobsEnabled(bool enabled);

    // ---- What it shows ----
    int rowCount() const;
    int selectedRow() const;
    // Port, serial number, firmware version and data, as written in the row.
    QStringList rowTexts(int index) const;
    // The colours of the row's fault marks, in lamp order.
    QList<QColor> faultMarks(int index) const;
    // The row's serial number is marked as another row's too.
    bool clashMarked(int index) const;
    // The Job column's text and tip; empty before a job.
    QStringList jobTexts(int index) const;

signals:
    // The user chose the row's converter.
    void rowChosen(int index);
    void applyToAllPressed();
    void flashAllPressed();

private:
    QTableWidget* table_ = nullptr;
    QPushButton* applyToAll_ = nullptr;
    QPushButton* flashAll_ = nullptr;
    // What each row shows; nothing: not drawn yet.
    std::vector<std::optional<qm03engine::ConverterRow>> rows_;
};

// What the Data column says of a converter.
QString dataText(const qm03engine::ConverterRow& row);

}  // namespace qm03app
