// The CSV status log and the watch that marks silent telemetry: the window gathers
// what the tick needs and the core's StatusLog does the rest.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>

#include "app/window_main.h"

namespace qm03app {

// The text is converted from std::string as UTF-8 and shown with no detail text.
void LogMessages::show(const std::string& text) { messages_.showMessage(QString::fromStdString(text)); }

std::vector<std::string> WindowMain::rawTableColumn(int column) const {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(Listbox1->rowCount()));
    // There is one text per row, top to bottom, so entry i of column 0 and entry i of column 2
    // describe the same row.
    for (int row = 0; row < Listbox1->rowCount(); ++row) texts.push_back(Listbox1->item(row, column)->text().toStdString());
    return texts;
}

void WindowMain::TimerLog_Action() {
    const QDateTime now = env_.calendar.now();
    const QString documents = env_.calendar.documentsFolder();
    const std::vector<std::string> names = rawTableColumn(0);

    qm03::StatusLogInputs in;
    // The connection state is read from the button's caption, which ConnectButton_Action sets to
    // Disconnect only after the port has opened.
    in.connected = ConnectButton->text() == QStringLiteral("Disconnect");
    in.recordTicked = CheckBoxLog->isChecked();
    in.portPosition = SerialPortsPopupMenu->currentIndex();
    in.now = {now.date().year(), now.date().month(), now.date().day(),
              now.time().toString(QStringLiteral("HH:mm:ss")).toStdString()};
    // An empty documents folder stays empty instead of being converted.
    in.documentsFolder = documents.isEmpty() ? std::string() : QDir::toNativeSeparators(documents).toStdString();
    in.factoryMode = !Listbox1->isHidden();
    in.names = names;

    // The values column is passed as a function, so it is read only if and when tick calls it.
    statusLog_.tick(in, record, env_.clock, [this] { return rawTableColumn(2); });
}

}  // namespace qm03app
