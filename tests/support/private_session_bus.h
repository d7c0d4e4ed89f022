// A session bus of the test's own: a dbus-daemon with no service files, so nothing it
// could start (a keyring, a notification server) is there unless the test puts it there.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qm03app::test {

class PrivateSessionBus {
public:
    PrivateSessionBus() {
        QFile config(dir_.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly)) return;
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                         .arg(dir_.path())
                         .toUtf8());
        config.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--print-address=1"),
                       QStringLiteral("--nofork")});
        // The address is the daemon's first line, written once it listens.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10'000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    // Empty when the daemon did not start.
    const QString& address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// The desktop a window test gives the program: settings in a folder of the test's own, and
// a private session bus as the one it finds, with no keyring.
class TestDesktop {
public:
    // In initTestCase(); false when the bus did not start.
    bool setUp() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        QCoreApplication::setApplicationName(QStringLiteral("qm03-diagnostic-test"));
        bus_ = std::make_unique<PrivateSessionBus>();
        if (bus_->address().isEmpty()) return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
        return true;
    }
    const QString& busAddress() const { return bus_->address(); }

private:
    QTemporaryDir settings_;
    std::unique_ptr<PrivateSessionBus> bus_;
};

}  // namespace qm03app::test
