/*
 * Lists the serial devices that freePorts_ reports and lets the user pick one; the chosen device's
 * path goes out through chosen(). refresh() asks freePorts_ again at construction, on each show
 * and every refreshPeriod ms while shown, and rebuilds the list only when the devices differ.
 * offered_ keeps the devices in list-row order, so a row number indexes it.
 */
#include "app/port_chooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qm03app {

PortChooser::PortChooser(FreePorts freePorts, QWidget* parent) : QDialog(parent), freePorts_(std::move(freePorts)) {
    setObjectName(QStringLiteral("portChooser"));
    setWindowTitle(tr("Connect another converter"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("Serial port of the converter to add:"), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("freePortList"));
    column->addWidget(list_);
    none_ = new QLabel(tr("Every serial port is in use: plug in the converter's adapter."), this);
    none_->setObjectName(QStringLiteral("noFreePortNote"));
    none_->setWordWrap(true);
    column->addWidget(none_);
    // Plain buttons: a standard one's icon would load the icon theme for this alone.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect_ = buttons->addButton(tr("Connect"), QDialogButtonBox::AcceptRole);
    connect_->setObjectName(QStringLiteral("connectChosenButton"));
    connect_->setDefault(true);
    column->addWidget(buttons);
    resize(360, 260);

    // The path is copied before accept(), so chosen() carries its own value and is emitted once
    // the dialog has closed; a row outside offered_ sends nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const int row = list_->currentRow();
        if (row < 0 || row >= offered_.size()) return;
        const QString path = offered_[row].path;
        accept();
        emit chosen(path);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click goes through the Connect button, so it takes the same checked path as
    // pressing it.
    connect(list_, &QListWidget::itemDoubleClicked, connect_, &QPushButton::click);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { connect_->setEnabled(row >= 0); });

    refresh_.setParent(this);
    refresh_.setInterval(refreshPeriod);
    connect(&refresh_, &QTimer::timeout, this, &PortChooser::refresh);
    // Filled now, so offered() answers before the dialog is first shown.
    refresh();
}

void PortChooser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refresh();
    refresh_.start();
}

void PortChooser::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Polling stops while the dialog is hidden, because the dialog is kept for the next time.
    refresh_.stop();
}

QStringList PortChooser::offered() const {
    QStringList names;
    for (const qm03engine::PortDevice& device : offered_) names << device.name;
    return names;
}

void PortChooser::choose(int row) {
    list_->setCurrentRow(row);
    // A disabled Connect ignores the click, so with no row current nothing is chosen.
    connect_->click();
}

void PortChooser::refresh() {
    const QList<qm03engine::PortDevice> free = freePorts_();
    const bool same = free.size() == offered_.size() &&
                      std::equal(free.begin(), free.end(), offered_.begin(), [](const auto& a, const auto& b) {
                          return a.name == b.name && a.path == b.path;
                      });
    // When the devices are unchanged the widget is left alone, so the selection and scroll
    // position stand.
    if (same) return;
    // Read before offered_ is replaced, while the rows still mirror it.
    const QString chosenPath = list_->currentRow() >= 0 ? offered_[list_->currentRow()].path : QString();
    offered_ = free;
    list_->clear();
    // The last is most often the adapter just plugged in, as in the port list.
    int keep = static_cast<int>(offered_.size()) - 1;
    for (int i = 0; i < offered_.size(); ++i) {
        auto* item = new QListWidgetItem(offered_[i].name, list_);
        item->setToolTip(offered_[i].path);
        // With rows A and B, A chosen, and C plugged in, A stays at row 0 of A, B, C; had A gone,
        // the last row becomes current. With no device, keep stays -1 and Connect is off.
        if (offered_[i].path == chosenPath) keep = i;
    }
    list_->setCurrentRow(keep);
    connect_->setEnabled(keep >= 0);
    none_->setVisible(offered_.isEmpty());
}

}  // namespace qm03app
