// The window with fakes around it, and the far end of a serial line on a
// pseudo-terminal that a test writes to as the converter would.
#pragma once

#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QPushButton>

#include "app/window_main.h"
#include "app_fakes.h"

namespace qm03app::test {

// A clock that moves a little each time it is read, so waiting loops end.
class CreepingClock : public qm03::Clock {
public:
    std::int64_t microseconds() const override { return now_ += 100; }

private:
    mutable std::int64_t now_ = 0;
};

// The window with fakes around it.
struct Harness {
    explicit Harness(QStringList extraDevices = {}, std::string resourcesPath = "/nonexistent-resources")
        : resources([resourcesPath] { return resourcesPath; }),
          window(WindowEnvironment{clock, ports, messages, urls, resources, calendar, std::move(extraDevices)}) {}

    qm03::ManualClock clock{5'000'000'000};
    FakePorts ports;
    FakeMessages messages;
    FakeUrls urls;
    FakeCalendar calendar;
    qm03::ResourcesFolder resources;
    WindowMain window;
};

// Lists the ports and connects to the selected one; the settling timer is stopped so
// that no settings read starts behind the test's back.
inline void connectSilently(Harness& h) {
    h.window.PortListUpdater_Action();
    h.window.ConnectButton->click();
    QVERIFY(h.window.isConnected());
    h.window.TempoSettings.stop();
}

// The far end of a serial line: the test writes what the converter would send.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        path_ = QString::fromLocal8Bit(ptsname(master_));
    }
    ~PseudoTerminal() {
        if (master_ >= 0) ::close(master_);
    }
    bool ok() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    void send(const QByteArray& bytes) { QCOMPARE_GE(::write(master_, bytes.constData(), bytes.size()), 0); }
    // Everything the window has written so far.
    QByteArray received() {
        char buffer[256];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            received_.append(buffer, n);
        }
        return received_;
    }

private:
    int master_ = -1;
    QString path_;
    QByteArray received_;
};

}  // namespace qm03app::test
