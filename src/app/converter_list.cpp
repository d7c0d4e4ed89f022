#include "app/converter_list.h"

#include <QHeaderView>
#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/controls.h"
#include "app/lamp_texts.h"
#include "display/converter_status.h"
#include "engine/bench_jobs.h"

namespace qm03app {

namespace {

constexpr int markSize = 10;
constexpr int markPitch = 12;

// The Status page's lamps in small: filled, with a black rim.
QPixmap faultMarksPicture(const std::vector<qm03::IndicatorState>& faults, qreal ratio) {
    const int count = std::max<int>(static_cast<int>(faults.size()), 1);
    QPixmap picture(QSize(count * markPitch, markSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.0));
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const qm03::Rgb& c = faults[i].colour;
        painter.setBrush(QColor(c.red, c.green, c.blue));
        painter.drawEllipse(QRectF(static_cast<double>(i) * markPitch + 0.5, 0.5, markSize - 1.0, markSize - 1.0));
    }
    return picture;
}

QString identityText(const std::optional<qm03::i64>& value, std::string (*format)(qm03::i64)) {
    return value ? QString::fromStdString(format(*value)) : QStringLiteral("…");
}

}  // namespace

QString dataText(const qm03engine::ConverterRow& row) {
    switch (row.state) {
        case qm03engine::ConnectionState::Connected: return row.live ? QCoreApplication::translate("qm03app::ConverterList", "live") : QCoreApplication::translate("qm03app::ConverterList", "silent");
        case qm03engine::ConnectionState::WaitingForDevice: return QCoreApplication::translate("qm03app::ConverterList", "unplugged");
        case qm03engine::ConnectionState::Flashing: return QCoreApplication::translate("qm03app::ConverterList", "flashing");
        case qm03engine::ConnectionState::Disconnected: break;
    }
    return QCoreApplication::translate("qm03app::ConverterList", "closed");
}

ConverterList::ConverterList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("converterList"));
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    table_ = makeListbox(this, QStringLiteral("converterTable"));
    table_->setFont(systemFont(11));
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setWordWrap(false);
    // A port's name ends in what tells it from its neighbours.
    table_->setTextElideMode(Qt::ElideLeft);
    table_->setColumnCount(ColumnCount);
    table_->setHorizontalHeaderLabels({tr("Port"), tr("Serial #"), tr("Firmware"), tr("Data"), tr("Faults"), tr("Job")});
    table_->setColumnHidden(Job, true);
    table_->horizontalHeader()->setFont(systemFont(11, true));
    table_->verticalHeader()->setDefaultSectionSize(22);
    const int widths[] = {50, 96, 62, 72};
    for (int c = 0; c < Faults; ++c) table_->setColumnWidth(c, widths[c]);
    column->addWidget(table_);
    // The bench's jobs, on every converter listed.
    auto* jobs = new QHBoxLayout;
    applyToAll_ = new QPushButton(tr("Apply settings file to all…"), this);
    applyToAll_->setObjectName(QStringLiteral("applyToAllButton"));
    flashAll_ = new QPushButton(tr("Flash all…"), this);
    flashAll_->setObjectName(QStringLiteral("flashAllButton"));
    jobs->addWidget(applyToAll_);
    jobs->addWidget(flashAll_);
    column->addLayout(jobs);
    connect(applyToAll_, &QPushButton::clicked, this, &ConverterList::applyToAllPressed);
    connect(flashAll_, &QPushButton::clicked, this, &ConverterList::flashAllPressed);

    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = selectedRow();
        if (row >= 0) emit rowChosen(row);
    });
}

void ConverterList::setRowCount(int count) {
    const QSignalBlocker quiet(table_);
    const int before = table_->rowCount();
    table_->setRowCount(count);
    for (int row = before; row < count; ++row) {
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table_->setItem(row, c, item);
        }
    }
    // A row that moved up holds another converter now: drawn anew when it is shown.
    rows_.assign(static_cast<std::size_t>(count), std::nullopt);
    for (int row = 0; row < count; ++row) table_->item(row, Job)->setText(QString());
}

void ConverterList::showRow(int index, const qm03engine::ConverterRow& row) {
    if (index < 0 || index >= rowCount()) return;
    std::optional<qm03engine::ConverterRow>& shown = rows_[static_cast<std::size_t>(index)];
    if (shown == row) return;
    shown = row;

    const auto set = [this, index](Column column, const QString& text, const QString& tip = {}) {
        QTableWidgetItem* item = table_->item(index, column);
        item->setText(text);
        item->setToolTip(tip.isEmpty() ? text : tip);
        return item;
    };
    set(Port, row.port);
    QTableWidgetItem* serial = set(Serial, (row.serialClash ? QStringLiteral("⚠ ") : QString()) +
                                               identityText(row.serialNumber, qm03::serialNumberText),
                                   row.serialClash ? tr("Another converter in the list answered with the same serial "
                                                        "number: one of them is not the unit it says it is.")
                                                   : QString());
    serial->setData(Qt::ForegroundRole, row.serialClash ? QVariant(QColor(200, 0, 0)) : QVariant());
    set(Firmware, identityText(row.firmwareVersion, qm03::firmwareVersionText));
    QTableWidgetItem* dataCell = set(Data, dataText(row));
    dataCell->setForeground(row.live ? QColor(0, 130, 0) : QColor(200, 0, 0));

    QStringList faults;
    for (const qm03::IndicatorState& lamp : row.faults) faults << lampText(lamp.text);
    QTableWidgetItem* marks = set(Faults, QString(), faults.isEmpty() ? tr("No fault lamp lit") : faults.join('\n'));
    QIcon icon;
    if (!row.faults.empty()) {
        // The same colours on the selected row: a lamp's colour is its meaning.
        const QPixmap picture = faultMarksPicture(row.faults, devicePixelRatio());
        icon.addPixmap(picture, QIcon::Normal);
        icon.addPixmap(picture, QIcon::Selected);
    }
    marks->setIcon(icon);
    table_->setIconSize(QSize(6 * markPitch, markSize));
}

void ConverterList::showJob(int index, const QString& state, const QString& detail) {
    if (index < 0 || index >= rowCount()) return;
    if (table_->isColumnHidden(Job)) {
        // The other columns keep their widths: the panel, and with it the window, widens.
        table_->setColumnWidth(Faults, table_->columnWidth(Faults));
        table_->setColumnHidden(Job, false);
        setFixedWidth(panelWidth + jobColumnWidth);
    }
    QTableWidgetItem* item = table_->item(index, Job);
    item->setText(state);
    item->setToolTip(detail.isEmpty() ? state : detail);
    const bool failed = state == qm03engine::benchStateText(qm03engine::BenchRow::State::Failed);
    item->setData(Qt::ForegroundRole, failed ? QVariant(QColor(200, 0, 0)) : QVariant());
}

void ConverterList::setJobsEnabled(bool enabled) {
    applyToAll_->setEnabled(enabled);
    flashAll_->setEnabled(enabled);
}

QStringList ConverterList::jobTexts(int index) const {
    const QTableWidgetItem* item = table_->item(index, Job);
    return {item->text(), item->text().isEmpty() ? QString() : item->toolTip()};
}

void ConverterList::select(int index) {
    const QSignalBlocker quiet(table_);
    table_->selectRow(index);
}

int ConverterList::rowCount() const { return table_->rowCount(); }

int ConverterList::selectedRow() const {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

QStringList ConverterList::rowTexts(int index) const {
    QStringList texts;
    for (int c = 0; c < Faults; ++c) texts << table_->item(index, c)->text();
    return texts;
}

QList<QColor> ConverterList::faultMarks(int index) const {
    QList<QColor> colours;
    const auto& row = rows_.at(static_cast<std::size_t>(index));
    if (!row) return colours;
    for (const qm03::IndicatorState& lamp : row->faults) {
        colours << QColor(lamp.colour.red, lamp.colour.green, lamp.colour.blue);
    }
    return colours;
}

bool ConverterList::clashMarked(int index) const {
    return table_->item(index, Serial)->text().startsWith(QStringLiteral("⚠"));
}

}  // namespace qm03app
