// Port discovery and connection: the port popup while disconnected, and the
// Connect / Disconnect button with every control and timer it switches.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "app/progress_wheel.h"
#include "app/window_main.h"
#include "link/port_list.h"

namespace qm03app {

namespace {

// The system's devices, then those named on the command line (shown by their path).
QList<PortDevice> presentDevices(const WindowEnvironment& env) {
    QList<PortDevice> devices = env.ports.ports();
    for (const QString& path : env.extraDevices) devices.append({path, path});
    return devices;
}

const QString openFailedText = QStringLiteral("The serial connection could not be opened.");

}  // namespace

void WindowMain::PortListUpdater_Action() {
    const QList<PortDevice> devices = presentDevices(env_);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(devices.size()));
    for (const PortDevice& device : devices) names.push_back(device.name.toStdString());

    const qm03::PortListUpdate update =
        qm03::updatePortList(static_cast<std::size_t>(SerialPortsPopupMenu->count()), names);
    if (!update.rebuild) return;
    {
        // One selection change for the whole rebuild, not one per row added or removed.
        const QSignalBlocker quiet(SerialPortsPopupMenu);
        SerialPortsPopupMenu->clear();
        for (const std::string& row : update.rows) SerialPortsPopupMenu->addItem(QString::fromStdString(row));
        SerialPortsPopupMenu->setCurrentIndex(update.selectedRow);
    }
    SerialPortsPopupMenu_Change();
}

void WindowMain::SerialPortsPopupMenu_Change() { ConnectButton->setEnabled(SerialPortsPopupMenu->currentIndex() >= 0); }

void WindowMain::ConnectButton_Action() {
    if (isConnected()) {
        SerialConnection1.close();
        ConnectButton->setText(QStringLiteral("Connect"));
        CheckBoxLog->setEnabled(false);
        SerialPortsPopupMenu->setEnabled(true);
        PortListUpdater.start();
        Timer_Refresh_Data.stop();
        TabPanel1->setEnabled(false);
        ProgressWheel1->hide();
        return;
    }

    // The row stands for the device now at that index in the system's order.
    const QList<PortDevice> devices = presentDevices(env_);
    const int row = SerialPortsPopupMenu->currentIndex();
    if (row < 0 || row >= devices.size()) {
        env_.messages.showMessage(openFailedText, QStringLiteral("The selected serial device is no longer present."));
        return;
    }
    SerialConnection1.setDevice(devices[row].path);
    record.connectionTime = env_.clock.milliseconds();

    SerialConnection1.setBaudRate(57600);
    if (!SerialConnection1.open()) {
        env_.messages.showMessage(openFailedText, SerialConnection1.errorString());
        return;
    }
    ConnectButton->setText(QStringLiteral("Disconnect"));
    SerialPortsPopupMenu->setEnabled(false);
    CheckBoxLog->setEnabled(true);
    PortListUpdater.stop();
    Timer_Refresh_Data.start();
    record.timeLastDataQM = env_.clock.milliseconds() - 1000;
    ProgressWheel1->show();
    TempoSettings.start();
}

void WindowMain::SerialConnection1_Error(QSerialPort::SerialPortError) {
    // Port errors are ignored: an unplugged adapter shows as silence.
}

}  // namespace qm03app
