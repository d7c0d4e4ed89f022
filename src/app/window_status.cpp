// The "Status" page: the live values, the lamps and the raw values table, copied
// from the status snapshot that the core computes from the record.
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "app/lamp.h"
#include "app/window_main.h"
#include "display/raw_table.h"
#include "display/status_snapshot.h"

namespace qm03app {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

std::array<QLabel*, 8> WindowMain::valueLabels() const {
    // In the order of the snapshot's values.
    return {LabelValue_Uin, LabelValue_Uout_1, LabelValue_Iout_1, LabelValue_Uout_2,
            LabelValue_Iout_2, LabelValue_Pout, LabelValue_T, LabelValue_RPM};
}

void WindowMain::refreshData() {
    const qm03::StatusSnapshot snapshot = qm03::computeStatusSnapshot(record);

    for (int row = 0; row < Listbox1->rowCount(); ++row) {
        Listbox1->item(row, 1)->setText(text(snapshot.rawTable.raw[static_cast<std::size_t>(row)]));
    }
    for (int row = 0; row < Listbox1->rowCount(); ++row) {
        Listbox1->item(row, 2)->setText(text(snapshot.rawTable.converted[static_cast<std::size_t>(row)]));
    }

    const auto labels = valueLabels();
    for (QLabel* label : labels) label->setVisible(true);
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(text(snapshot.values[i]));

    const auto lampControls = lamps();
    const auto lampTexts = lampLabels();
    for (std::size_t i = 0; i < snapshot.indicators.size(); ++i) {
        const qm03::IndicatorState& state = snapshot.indicators[i];
        lampTexts[i]->setText(text(state.text));
        // A lit lamp says nothing without its meaning: its label shows beside it,
        // with the whole text as tooltip where a long one is cut at the group's edge.
        lampTexts[i]->setToolTip(text(state.text));
        lampTexts[i]->setVisible(state.lampShown);
        lampControls[i]->setVisible(state.lampShown);
        if (state.lampShown) {
            lampControls[i]->setFillColor(QColor(state.colour.red, state.colour.green, state.colour.blue));
        }
    }

    Firmware_label->setText(text(snapshot.firmware));
    Serial_number_label->setText(text(snapshot.serial));
}

bool WindowMain::factoryMode() const {
    const QString folder = QString::fromStdString(env_.resources.path());
    return QFile::exists(folder + QStringLiteral("/eeprom_usine.txt"));
}

void WindowMain::Listbox1_Open() {
    if (factoryMode()) Listbox1->setVisible(true);

    Listbox1->horizontalHeader()->setVisible(true);
    QStringList headings;
    for (std::string_view heading : qm03::rawTableHeadings) headings << text(heading);
    Listbox1->setHorizontalHeaderLabels(headings);
    Listbox1->setSortingEnabled(false);

    const auto names = qm03::rawRowNames();
    Listbox1->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < Listbox1->rowCount(); ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (column > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Listbox1->setItem(row, column, item);
        }
        Listbox1->item(row, 0)->setText(text(names[static_cast<std::size_t>(row)]));
    }
}

}  // namespace qm03app
