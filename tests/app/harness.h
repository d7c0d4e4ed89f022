// The session and the window with fakes around them, and the far end of a serial
// line on a pseudo-terminal that a test writes to as the converter would.
#pragma once

#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "app/main_window.h"
#include "engine/session.h"
#include "app_fakes.h"
#include "window_driver.h"

namespace qm03app::test {

// The fakes the session and the window are given. No plugins unless a test names their
// folder: a window test that loads them must be a plugin host (cmake/plugins.cmake).
struct Fakes {
    explicit Fakes(std::string resourcesPath = "/nonexistent-resources",
                   QString plugins = QStringLiteral("/nonexistent-plugins"))
        : resources([resourcesPath] { return resourcesPath; }), pluginsFolder(std::move(plugins)) {}
    Environment environment(QStringList extraDevices = {}) {
        return Environment{clock, ports, messages, urls, resources, calendar, std::move(extraDevices), pluginsFolder};
    }

    qm03::ManualClock clock{5'000'000'000};
    FakePorts ports;
    FakeMessages messages;
    FakeUrls urls;
    FakeCalendar calendar;
    qm03::ResourcesFolder resources;
    QString pluginsFolder;
};

// A session alone, no window; what it reports goes to the fake message boxes, as the
// window sends it to real ones.
struct SessionHarness : Fakes {
    explicit SessionHarness(QStringList extraDevices = {}, bool factoryMode = false)
        : session(environment(std::move(extraDevices)).services(), factoryMode) {
        QObject::connect(&session, &Session::noticed, [this](const qm03engine::Notice& n) { messages.show(n); });
    }
    Session session;
};

// The whole window.
struct WindowHarness : Fakes {
    explicit WindowHarness(QStringList extraDevices = {}, std::string resourcesPath = "/nonexistent-resources",
                           QString plugins = QStringLiteral("/nonexistent-plugins"))
        : Fakes(std::move(resourcesPath), std::move(plugins)), window(environment(std::move(extraDevices))) {}
    MainWindow window;
};

// Lists the ports and connects to the selected one; the settling timer is stopped so
// that no settings read starts behind the test's back.
inline void connectSilently(Session& session) {
    session.refreshPortList();
    session.toggleConnection();
    QVERIFY(session.isConnected());
    timer(session, "settlingTimer").stop();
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
    void send(const QByteArray& bytes) { QCOMPARE_GE(::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())), 0); }
    // The line as the program set it (both ends of a pseudo-terminal share it).
    bool line(termios& settings) const { return tcgetattr(master_, &settings) == 0; }
    // The far end goes away, as a converter that is switched off or unplugged.
    void hangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    // Everything the program has written so far.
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
