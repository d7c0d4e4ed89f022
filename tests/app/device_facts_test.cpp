// What the system says about a device after a failed open: the device file, its group,
// and the lock file's holder, read from files the test makes in a temporary folder.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/device_facts.h"

using namespace qm03engine;

namespace {

QString describe(const qm03::DeviceFacts& f) {
    QString text = QStringLiteral("device %1 error %2 exists %3 rw %4 group '%5' account-in %6 session-in %7")
                       .arg(QString::fromStdString(f.device))
                       .arg(static_cast<int>(f.error))
                       .arg(f.exists)
                       .arg(f.readWriteAllowed)
                       .arg(QString::fromStdString(f.group))
                       .arg(f.accountInGroup)
                       .arg(f.sessionInGroup);
    if (f.lockHolder) {
        text += QStringLiteral(" holder %1 '%2' '%3'")
                    .arg(f.lockHolder->pid)
                    .arg(QString::fromStdString(f.lockHolder->program), QString::fromStdString(f.lockHolder->account));
    }
    if (f.staleLock) {
        text += QStringLiteral(" stale %1 '%2'").arg(f.staleLock->pid).arg(QString::fromStdString(f.staleLock->path));
    }
    return text;
}

// A process that has ended: forked, exited, reaped.
long endedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

class DeviceFactsTest : public QObject {
    Q_OBJECT
private slots:
    void factsOfTheDeviceAndItsLock();
};

void DeviceFactsTest::factsOfTheDeviceAndItsLock() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A file stands in for the device: created by this process, so of its group.
    const QString device = root.filePath(QStringLiteral("ttyTest"));
    QFile deviceFile(device);
    QVERIFY(deviceFile.open(QIODevice::WriteOnly));
    deviceFile.close();
    const QString locks = root.filePath(QStringLiteral("lock"));
    QVERIFY(QDir().mkpath(locks));
    // Named after the device itself, as other serial programs name it, whichever link leads there.
    const QString lockPath = QDir(locks).filePath(
        QString::fromStdString(qm03::lockFileName(QFileInfo(device).canonicalFilePath().toStdString())));
    const QString byId = root.filePath(QStringLiteral("usb-QM03-if00-port0"));
    QVERIFY(QFile::link(device, byId));

    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(sleeper.waitForStarted());
    const long sleeperPid = sleeper.processId();
    const long endedPid = endedProcess();

    const group* ownGroup = getgrgid(getegid());
    const passwd* account = getpwuid(getuid());
    QVERIFY(ownGroup && account);
    const std::string me = account->pw_name;
    const qm03::DeviceFacts present{device.toStdString(), qm03::PortOpenError::PermissionRefused, true, true,
                                    ownGroup->gr_name, true, true, std::nullopt, std::nullopt};
    const auto held = [&](qm03::LockHolder holder) {
        qm03::DeviceFacts f = present;
        f.lockHolder = std::move(holder);
        return f;
    };

    struct Row {
        const char* name;
        QString device;
        qm03::PortOpenError error;
        QByteArray lock;  // null: no lock file
        qm03::DeviceFacts expected;
    };
    const Row rows[] = {
        {"device gone", QStringLiteral("/nonexistent/ttyGone"), qm03::PortOpenError::NotFound, {},
         qm03::DeviceFacts{"/nonexistent/ttyGone", qm03::PortOpenError::NotFound, false, false, "", false, false,
                           std::nullopt, std::nullopt}},
        {"no device chosen", QString(), qm03::PortOpenError::NotFound, {},
         qm03::DeviceFacts{"", qm03::PortOpenError::NotFound, false, false, "", false, false, std::nullopt, std::nullopt}},
        {"present, no lock", device, qm03::PortOpenError::PermissionRefused, {}, present},
        {"locked by a running program that the lock names",
         device, qm03::PortOpenError::PermissionRefused, QByteArray::number(qlonglong(sleeperPid)) + "\nminicom\nbench-pc\n",
         held({sleeperPid, "minicom", me})},
        {"locked by a running process that the lock does not name: the system names it", device,
         qm03::PortOpenError::PermissionRefused, QByteArray::number(qlonglong(sleeperPid)).rightJustified(10, ' ') + "\n",
         held({sleeperPid, "sleep", me})},
        {"locked, asked through a link to the device", byId, qm03::PortOpenError::PermissionRefused,
         QByteArray::number(qlonglong(sleeperPid)) + "\nminicom\n",
         [&] {
             qm03::DeviceFacts f = held({sleeperPid, "minicom", me});
             f.device = byId.toStdString();
             return f;
         }()},
        {"lock of an ended process holds nothing, yet is told as left behind", device,
         qm03::PortOpenError::PermissionRefused, QByteArray::number(qlonglong(endedPid)) + "\nminicom\n",
         [&] {
             qm03::DeviceFacts f = present;
             f.staleLock = qm03::StaleLock{lockPath.toStdString(), endedPid};
             return f;
         }()},
        {"unreadable lock holds nothing", device, qm03::PortOpenError::PermissionRefused, QByteArray("\x2a\x03\x00\x00", 4),
         present},
        {"other port error passes through", device, qm03::PortOpenError::Other, {},
         [&] {
             qm03::DeviceFacts f = present;
             f.error = qm03::PortOpenError::Other;
             return f;
         }()},
    };
    for (const Row& row : rows) {
        QFile::remove(lockPath);
        if (!row.lock.isNull()) {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(row.lock);
        }
        const qm03::DeviceFacts facts = readDeviceFacts(row.device, row.error, {root.filePath("missing"), locks});
        QVERIFY2(facts == row.expected,
                 qPrintable(QStringLiteral("%1\n   got: %2\nwanted: %3")
                                .arg(QString::fromLatin1(row.name), describe(facts), describe(row.expected))));
    }
    sleeper.kill();
    sleeper.waitForFinished();
}

QTEST_GUILESS_MAIN(DeviceFactsTest)
#include "device_facts_test.moc"
