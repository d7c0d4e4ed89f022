// The link on the window's side: the reception timer that runs link steps while
// bytes wait, the settling timer, the refresh tick, the frame log shown in the
// "Raw Data" page, and the window-alive wait.
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/window_main.h"

namespace qm03app {

namespace {
// Link steps per reception tick: enough to drain a backlog, bounded so one tick
// cannot hold the window.
constexpr int maxStepsPerTick = 64;
}  // namespace

qm03::LinkContext WindowMain::linkContext() {
    return qm03::LinkContext{SerialConnection1, env_.clock, *this, *this};
}

void WindowMain::SerialConnection1_DataReceived() {
    // Restarting a running timer would push its tick back on every arrival.
    if (!TimerReceptionRS232.isActive()) TimerReceptionRS232.start();
}

void WindowMain::TimerReceptionRS232_Action() {
    // After a disconnect nothing is left to receive, and a step could reopen the port.
    if (!SerialConnection1.isOpen()) {
        TimerReceptionRS232.stop();
        return;
    }
    qm03::LinkContext link = linkContext();
    qm03::runReceptionTick(record, link, maxStepsPerTick);
    if (SerialConnection1.bytesAvailable() == 0) TimerReceptionRS232.stop();
    showFrameLog();
}

void WindowMain::TempoSettings_Action() {
    TabPanel1->setEnabled(true);
    TempoSettings.stop();
    PushButton_Read_EEPROM->click();
}

void WindowMain::Timer_Refresh_Data_Action() { refreshData(); }

void WindowMain::Wait(int milliseconds) {
    const std::int64_t start = env_.clock.microseconds();
    const std::int64_t span = std::int64_t{milliseconds} * 1000;
    for (std::int64_t i = 0; i < span; ++i) {
        QCoreApplication::processEvents();
        repaint();
        if (env_.clock.microseconds() - start >= span) break;
    }
}

bool WindowMain::rawDataTabSelected() const { return TabPanel1->currentIndex() == rawDataPage; }

void WindowMain::restartSettlingTimer() { TempoSettings.start(); }

void WindowMain::setBaudRateLabel(const std::string& text) { LabelUSBBaudRate->setText(QString::fromStdString(text)); }

void WindowMain::putAtTop(std::string_view entry) {
    frameLog.putAtTop(entry);
    frameLogChanged_ = true;
}

void WindowMain::putReceivedAtTop(std::string_view entry) {
    frameLog.putReceivedAtTop(entry);
    frameLogChanged_ = true;
}

void WindowMain::showFrameLog() {
    if (!frameLogChanged_) return;
    frameLogChanged_ = false;
    TextArea1->setPlainText(QString::fromStdString(frameLog.text()));
}

}  // namespace qm03app
