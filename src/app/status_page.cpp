#include "app/status_page.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>

#include "app/app_info.h"
#include "app/controls.h"
#include "app/lamp.h"
#include "app/lamp_texts.h"
#include "display/raw_table.h"

namespace qm03app {

namespace {

// Where everything sits, in content-area coordinates.
struct ValueRow {
    const char* name;       // objectName stem
    const char* caption;    // name label, with the unit
    const char* initial;    // value label before the first refresh
    int nameTop;
    int valueTop;
};
// In the snapshot's order of values.
constexpr std::array<ValueRow, qm03::statusValueCount> valueRows{{
    {"inputVoltage", QT_TRANSLATE_NOOP("qm03app::StatusPage", "Input Voltage [V]"), "00,00", 199, 195},
    {"outputVoltage1", QT_TRANSLATE_NOOP("qm03app::StatusPage", "Output Voltage 1 [V]"), "0", 231, 227},
    {"outputCurrent1", QT_TRANSLATE_NOOP("qm03app::StatusPage", "Output Current 1 [A]"), "0", 263, 259},
    {"outputVoltage2", QT_TRANSLATE_NOOP("qm03app::StatusPage", "Output Voltage 2 [V]"), "0", 294, 290},
    {"outputCurrent2", QT_TRANSLATE_NOOP("qm03app::StatusPage", "Output Current 2 [A]"), "0", 326, 322},
    {"power", QT_TRANSLATE_NOOP("qm03app::StatusPage", "Power [W]"), "0", 358, 355},
    {"boxTemperature", QT_TRANSLATE_NOOP("qm03app::StatusPage", "Box temperature [°C]"), "00,00", 390, 387},
    {"generatorSpeed", QT_TRANSLATE_NOOP("qm03app::StatusPage", "RPM"), "0", 422, 419},
}};
constexpr int nameLeft = 111, nameWidth = 180, valueLeft = 272, valueWidth = 87, rowHeight = 34;

constexpr QRect rawTableRect{401, 157, 307, 363};
constexpr QRect warningsRect{17, 520, 686, 189};
constexpr std::array<int, qm03::indicatorCount> lampTops{542, 565, 588, 611, 634, 657, 679};
constexpr int lampLeft = 44, lampSize = 22, lampTextLeft = 78, lampTextWidth = 611, lampTextHeight = 20;
// The labels' placeholders before the first refresh; the info label shares "def5".
constexpr std::array<const char*, qm03::indicatorCount> lampPlaceholders{"def0", "def1", "def2", "def3",
                                                                         "def4", "def5", "def5"};
constexpr QRect versionRect{20, 713, 682, 31};

constexpr QColor valueColour{90, 145, 168};

QString text(const std::string& s) { return QString::fromStdString(s); }
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString lampName(std::size_t i) {
    return i == qm03::infoIndicator ? QStringLiteral("info") : QStringLiteral("fault%1").arg(i);
}

}  // namespace

StatusPage::StatusPage(bool factoryMode, QWidget* parent) : Page(parent) {
    // Name labels first: a value label lies on top of the right end of its name label.
    for (const ValueRow& row : valueRows) {
        QLabel* name = place(makeLabel(this, tr(row.caption), QString::fromLatin1(row.name) + "Name"),
                             QRect(nameLeft, row.nameTop, nameWidth, rowHeight));
        name->setFont(systemFont(16));
    }
    for (std::size_t i = 0; i < valueRows.size(); ++i) {
        const ValueRow& row = valueRows[i];
        QLabel* value = place(makeLabel(this, QString::fromLatin1(row.initial), QString::fromLatin1(row.name) + "Value"),
                              QRect(valueLeft, row.valueTop, valueWidth, rowHeight));
        value->setFont(typewriterFont(24));
        setTextColour(value, valueColour);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values_[i] = value;
    }

    rawTable_ = place(makeListbox(this, QStringLiteral("rawValuesTable")), rawTableRect);
    rawTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnWidths(rawTable_, {50, 15, 35});
    fillRawTable();
    rawTable_->setVisible(factoryMode);

    warnings_ = place(new QGroupBox(tr("Warnings and Errors"), this), warningsRect);
    warnings_->setObjectName(QStringLiteral("warningsGroup"));
    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        lamps_[i] = place(new Lamp(warnings_), QRect(lampLeft, lampTops[i], lampSize, lampSize));
        lamps_[i]->setObjectName(lampName(i) + "Lamp");
        lamps_[i]->hide();
    }
    for (std::size_t i = 0; i < lampTexts_.size(); ++i) {
        lampTexts_[i] = place(makeLabel(warnings_, QString::fromLatin1(lampPlaceholders[i]), lampName(i) + "Text"),
                              QRect(lampTextLeft, lampTops[i], lampTextWidth, lampTextHeight));
        lampTexts_[i]->hide();
    }

    version_ = place(makeLabel(this, QString(), QStringLiteral("versionLabel")), versionRect);
    version_->setFont(systemFont(11));
    version_->setAlignment(Qt::AlignCenter);
    version_->setText(versionLabelText(appVersion(), noticeText(), QLocale().toString(buildDate(), QLocale::ShortFormat)));
}

void StatusPage::fillRawTable() {
    QStringList headings;
    for (std::string_view heading : qm03::rawTableHeadings) headings << text(heading);
    rawTable_->setHorizontalHeaderLabels(headings);

    const auto names = qm03::rawRowNames();
    rawTable_->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < rawTable_->rowCount(); ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (column > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            rawTable_->setItem(row, column, item);
        }
        rawTable_->item(row, 0)->setText(text(names[static_cast<std::size_t>(row)]));
    }
}

void StatusPage::showStatus(const qm03::StatusSnapshot& snapshot) {
    for (int row = 0; row < rawTable_->rowCount(); ++row) {
        const auto i = static_cast<std::size_t>(row);
        rawTable_->item(row, 1)->setText(text(snapshot.rawTable.raw[i]));
        rawTable_->item(row, 2)->setText(text(snapshot.rawTable.converted[i]));
    }

    for (std::size_t i = 0; i < values_.size(); ++i) {
        values_[i]->setVisible(true);
        values_[i]->setText(text(snapshot.values[i]));
    }

    for (std::size_t i = 0; i < snapshot.indicators.size(); ++i) {
        const qm03::IndicatorState& state = snapshot.indicators[i];
        // A lit lamp says nothing without its meaning: its label shows beside it,
        // with the whole text as tooltip where a long one is cut at the group's edge.
        const QString shown = lampText(state.text);
        lampTexts_[i]->setText(shown);
        lampTexts_[i]->setToolTip(shown);
        lampTexts_[i]->setVisible(state.lampShown);
        lamps_[i]->setVisible(state.lampShown);
        if (state.lampShown) lamps_[i]->setFillColor(QColor(state.colour.red, state.colour.green, state.colour.blue));
    }
}

QStringList StatusPage::valueTexts() const {
    QStringList texts;
    for (const QLabel* label : values_) texts << label->text();
    return texts;
}

StatusPage::LampView StatusPage::lamp(std::size_t index) const {
    return {!lamps_.at(index)->isHidden(), lamps_[index]->fillColor(), lampTexts_[index]->text(),
            !lampTexts_[index]->isHidden()};
}

bool StatusPage::rawTableShown() const { return !rawTable_->isHidden(); }
int StatusPage::rawRowCount() const { return rawTable_->rowCount(); }
QString StatusPage::rawCell(int row, int column) const { return rawTable_->item(row, column)->text(); }
QString StatusPage::rawHeading(int column) const { return rawTable_->horizontalHeaderItem(column)->text(); }
QString StatusPage::versionText() const { return version_->text(); }

}  // namespace qm03app
