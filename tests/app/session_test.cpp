// The session without a window: port list, connection state and timers, the link
// over a pseudo-terminal driven by the test, the status refresh and the log tick.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

#include "display/raw_table.h"
#include "file_reading.h"
#include "harness.h"
#include "window_driver.h"
#include "link/requests.h"

#include <memory>

using namespace qm03app;
using namespace qm03app::test;

namespace {

// Drives a Session through a harness with a settable port list, clock, calendar and message sink.
// It checks the connection states (Disconnected, Connected, WaitingForDevice), which named timers
// run in each state, and what reaches the record, the frame log and the day log file.
// Pseudo-terminals stand in for serial adapters: the test writes frames into one end and reads
// back what the session sent. StableLink plays a device path that can vanish and come back. Timers
// are either fired by hand through tick or awaited with QTRY, and the clock is moved forward to
// cross the session's time limits. The tests expect type5Frame to set CHA_VChargeBatt1US to 12345
// and CHA_IChargeBatt2US to 100.
const QByteArray type5Frame = QByteArray::fromHex("050830392EE003E800640A0D");

// A session whose only port is a pseudo-terminal that the test writes to.
struct SessionOnLine {
    // Declared before harness so the pseudo-terminal exists, and has a path, when the harness is
    // built from that path; members are constructed in declaration order.
    PseudoTerminal line;
    SessionHarness harness{{line.path()}};
    // A reference into harness, which lets the tests bind line, h and s with one structured
    // binding.
    Session& session = harness.session;
};

// A device path that can be pointed at one pseudo-terminal after another, as a
// udev link (/dev/serial/by-id/...) to a USB adapter is when it is unplugged and
// plugged in again.
class StableLink {
public:
    // dir_ is declared before path_, so the temporary folder exists when the link path is built
    // inside it.
    StableLink() : path_(dir_.filePath(QStringLiteral("ttyQM03"))) {}
    void pointAt(const QString& target) {
        // QFile::link does not replace an existing file, so the old link is removed first;
        // otherwise a second pointAt would fail the QVERIFY.
        QFile::remove(path_);
        QVERIFY(QFile::link(target, path_));
    }
    // Leaves the pseudo-terminal itself open: only the name disappears, as when an adapter's udev
    // link goes away.
    void remove() { QFile::remove(path_); }
    const QString& path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void startsDisconnectedListingPortsAndLogging();
    void portListFollowsTheDeviceCount();
    void commandLineDevicesComeAfterTheSystemsByPath();
    void failedOpenGivesOneMessageAndStaysDisconnected();
    void portHeldByAnotherSessionNamesTheHolder();
    void connectAndDisconnectSwitchStateAndTimers();
    void receivedFrameReachesRecordAndPendingRequestGoesOut();
    void receivedFramesAreLoggedOnlyWhileTheLogIsShown();
    void silentRateFallsBackTo9600AndSettlesAgain();
    void aFallBackThatCannotReopenWaitsForTheDevice();
    void aLineThatFallsSilentNeverFallsBack();
    void settlingTimerFiresOnce();
    void refreshReportsTheSnapshotOfTheRecord();
    void logTickWritesTheDayFileOnceASecond();
    void logFailureIsReportedOnEveryFailingTick();
    void logTickMarksSilentTelemetryWithOrWithoutRecord();
    void unpluggedDeviceIsWaitedForAndTheLinkComesBack();
    void disconnectWhileWaitingStopsWaiting();
    void shutDownClosesThePort();
};

void SessionTest::startsDisconnectedListingPortsAndLogging() {
    // A harness built with no device list; the second harness below is built with the factory flag
    // set, to check that flag reaches factoryMode.
    SessionHarness h;
    QCOMPARE(h.session.state(), ConnectionState::Disconnected);
    QVERIFY(timer(h.session, "portListTimer").isActive());
    QVERIFY(!timer(h.session, "refreshTimer").isActive());
    QVERIFY(!timer(h.session, "settlingTimer").isActive());
    QVERIFY(!timer(h.session, "receptionTimer").isActive());
    // -1 means no row is selected while the port list is empty.
    QCOMPARE(h.session.selectedPort(), -1);
    QVERIFY(!h.session.factoryMode());
    QVERIFY(SessionHarness({}, true).session.factoryMode());
}

void SessionTest::portListFollowsTheDeviceCount() {
    SessionHarness h;
    Session& s = h.session;
    QSignalSpy changes(&s, &Session::portListChanged);

    // Each step replaces the device list, refreshes, and states the rows and selection expected
    // after it.
    struct Step {
        const char* name;
        QList<PortDevice> devices;
        QStringList rows;
        int selected;
    };
    // Selection rules as the steps show them: growing the list selects its last row, shrinking it
    // selects the first, an equal count keeps the old rows, and an empty list selects -1.
    const Step steps[] = {
        {"two ports: the last one is selected", {{"ttyUSB0", "a"}, {"ttyUSB1", "b"}}, {"ttyUSB0", "ttyUSB1"}, 1},
        {"a third plugged in: selected", {{"ttyUSB0", "a"}, {"ttyUSB1", "b"}, {"ttyUSB2", "c"}},
         {"ttyUSB0", "ttyUSB1", "ttyUSB2"}, 2},
        {"one unplugged: the first is selected", {{"ttyUSB0", "a"}, {"ttyUSB2", "c"}}, {"ttyUSB0", "ttyUSB2"}, 0},
        {"two swapped for two others: the old names stay", {{"ttyACM0", "d"}, {"ttyACM1", "e"}},
         {"ttyUSB0", "ttyUSB2"}, 0},
        {"all unplugged: nothing selected", {}, {}, -1},
    };
    // The steps run in order and each builds on the rows left by the one before, so reordering
    // them changes what is expected.
    for (const Step& step : steps) {
        h.ports.devices = step.devices;
        s.refreshPortList();
        QVERIFY2(s.portRows() == step.rows, step.name);
        QVERIFY2(s.selectedPort() == step.selected, step.name);
    }
    // Five steps give four portListChanged signals because the fourth step keeps the same count of
    // two and the list is not rebuilt.
    QCOMPARE(changes.count(), 4);  // the swap rebuilt nothing

    // The timer does the same on its own.
    h.ports.devices = {{"ttyUSB0", "a"}};
    // No refreshPortList call here: the waiting only passes if portListTimer picks up the new
    // device within two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(s.portRows().size(), 1, 2000);
}

void SessionTest::commandLineDevicesComeAfterTheSystemsByPath() {
    // The harness is given a device path as from the command line; it is listed by its full path
    // after the system ports, which are listed by name.
    SessionHarness h({"/tmp/sim-port"});
    h.ports.devices = {{"ttyUSB0", "/dev/ttyUSB0"}};
    h.session.refreshPortList();
    QCOMPARE(h.session.portRows(), QStringList({"ttyUSB0", "/tmp/sim-port"}));
}

void SessionTest::failedOpenGivesOneMessageAndStaysDisconnected() {
    SessionHarness h;
    Session& s = h.session;
    // A port whose device path does not exist, so opening it fails.
    h.ports.devices = {{"ttyGone", "/nonexistent/ttyGone"}};
    s.refreshPortList();
    QSignalSpy states(&s, &Session::stateChanged);
    s.toggleConnection();

    QCOMPARE(h.messages.texts, QStringList({"The serial connection could not be opened."}));
    // Beside the short text, the message carries a non-empty detail and a remedy naming the
    // missing device path.
    QVERIFY(!h.messages.details.first().isEmpty());
    QCOMPARE(h.messages.remedies,
             QStringList({"The device /nonexistent/ttyGone is no longer there: its adapter was unplugged. Plug it in "
                          "again, choose its port in the list and press Connect."}));
    QCOMPARE(s.state(), ConnectionState::Disconnected);
    // A failed open emits no stateChanged at all, and the timers stay as they were while
    // disconnected.
    QCOMPARE(states.count(), 0);
    QVERIFY(timer(s, "portListTimer").isActive());
    QVERIFY(!timer(s, "refreshTimer").isActive());
    QVERIFY(!timer(s, "settlingTimer").isActive());
    QVERIFY(!timer(s, "receptionTimer").isActive());
}

// The lock is the device's whatever name opened it, so a by-id link and the device's
// own name are one port; the second session reads the lock and names the holder.
void SessionTest::portHeldByAnotherSessionNamesTheHolder() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    StableLink byId;
    byId.pointAt(line.path());
    // The account of the running process; both sessions live in this process, so the holder named
    // in the remedy is this program, this pid and this account.
    const passwd* account = getpwuid(getuid());
    QVERIFY(account);

    const struct {
        const char* name;
        QString held;
        QString wanted;
    } rows[] = {
        {"one name", line.path(), line.path()},
        {"held through a link, wanted by the device's name", byId.path(), line.path()},
        {"held by the device's name, wanted through a link", line.path(), byId.path()},
    };
    // Each row builds a fresh holder and second session; the holder goes out of scope at the end
    // of the iteration and releases the port before the next row.
    for (const auto& row : rows) {
        SessionHarness holder({row.held});
        // The holder connects first and holds the port for the rest of the iteration.
        connectSilently(holder.session);
        SessionHarness second({row.wanted});
        second.session.refreshPortList();
        second.session.toggleConnection();

        QVERIFY2(second.messages.texts == QStringList({"The serial connection could not be opened."}), row.name);
        // arg(row.wanted, applicationName) fills %1 and %2 in one call; %1 is the path the second
        // session asked for, not the holder's path.
        QCOMPARE(second.messages.remedies,
                 QStringList({QStringLiteral("Another program is using %1: %2 (process %3, account %4). Close it, "
                                             "then press Connect again.")
                                  .arg(row.wanted, QCoreApplication::applicationName())
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QString::fromLocal8Bit(account->pw_name))}));
        QVERIFY2(second.session.state() == ConnectionState::Disconnected, row.name);
        // The refused second open leaves the holder's connection untouched.
        QVERIFY2(holder.session.isConnected(), row.name);
    }
}

void SessionTest::connectAndDisconnectSwitchStateAndTimers() {
    SessionOnLine t;
    QVERIFY(t.line.ok());
    // Binds line, h and s to the three members of t; s is the Session that the harness owns.
    auto& [line, h, s] = t;
    QSignalSpy states(&s, &Session::stateChanged);
    s.refreshPortList();
    // With the clock at 100000 ms, connecting stamps connectionTime 100000 and timeLastDataQM
    // 99000, one second earlier.
    h.clock.setMilliseconds(100000);
    s.toggleConnection();

    QVERIFY(h.messages.texts.isEmpty());
    QCOMPARE(s.state(), ConnectionState::Connected);
    QCOMPARE(states.count(), 1);
    // While connected the port list stops refreshing, and the status refresh and settling timers
    // start.
    QVERIFY(!timer(s, "portListTimer").isActive());
    QVERIFY(timer(s, "refreshTimer").isActive());
    QVERIFY(timer(s, "settlingTimer").isActive());
    QCOMPARE(s.record().connectionTime, 100000);
    QCOMPARE(s.record().timeLastDataQM, 99000);
    // A connection opens at 57600 baud.
    QCOMPARE(s.port().baudRate(), 57600);
    QVERIFY(s.port().isOpen());

    s.toggleConnection();
    QCOMPARE(s.state(), ConnectionState::Disconnected);
    QCOMPARE(states.count(), 2);
    QVERIFY(!s.port().isOpen());
    QVERIFY(timer(s, "portListTimer").isActive());
    QVERIFY(!timer(s, "refreshTimer").isActive());
    QVERIFY(timer(s, "settlingTimer").isActive());  // left running by a disconnect
}

void SessionTest::receivedFrameReachesRecordAndPendingRequestGoesOut() {
    SessionOnLine t;
    QVERIFY(t.line.ok());
    auto& [line, h, s] = t;
    QSignalSpy baud(&s, &Session::baudRateChanged);
    connectSilently(s);

    QObject owner;
    // A read of address 29 is queued before any frame has come in; owner is the QObject given with
    // the request and lives until the test ends.
    s.request(&owner, qm03::ConverterRequest::read(29));
    line.send(type5Frame);
    // The first frame fills the record, stamps timeLastDataQM with the current clock, and reports
    // the rate once through baudRateChanged.
    QTRY_COMPARE_WITH_TIMEOUT(s.record().CHA_VChargeBatt1US, 12345, 3000);
    QCOMPARE(s.record().CHA_IChargeBatt2US, 100);
    QCOMPARE(s.record().timeLastDataQM, h.clock.milliseconds());
    QCOMPARE(baud.count(), 1);
    QCOMPARE(baud.first().first().toString(), QStringLiteral("BaudRate : 57600bps"));
    // Once the line goes quiet, the reception timer stops.
    QTRY_VERIFY_WITH_TIMEOUT(!timer(s, "receptionTimer").isActive(), 1000);

    // The queued request has been taken out of the transmit slot, and the bytes expected at 236
    // are what the test end of the line reads.
    QVERIFY(!s.record().emissionRequest);
    QTRY_COMPARE_WITH_TIMEOUT(line.received(), QByteArray::fromHex("1D000A0D"), 1000);
    // The frame log holds the sent request even though the log is not shown; received frames are
    // not logged then (see the next test).
    QCOMPARE(s.frameLog().text(), " sending  : 029  000  010  013  \n");

    // A backlog of frames is taken in within one tick.
    line.send(type5Frame + type5Frame + QByteArray::fromHex("050800010002000300040A0D"));
    QTRY_COMPARE_WITH_TIMEOUT(s.record().CHA_VChargeBatt1US, 1, 3000);
}

void SessionTest::receivedFramesAreLoggedOnlyWhileTheLogIsShown() {
    SessionOnLine t;
    QVERIFY(t.line.ok());
    auto& [line, h, s] = t;
    connectSilently(s);

    line.send(QByteArray::fromHex("06080102012C03E804000A0D"));
    QTRY_COMPARE_WITH_TIMEOUT(s.record().SYS_TBoitierUS, 300, 3000);
    // While the frame log is hidden, a received frame leaves it empty.
    QCOMPARE(s.frameLog().text(), "");

    s.setFrameLogShown(true);
    line.send(QByteArray::fromHex("06080102012D03E804000A0D"));
    // Once shown, each received frame is logged as its bytes in decimal followed by a time field.
    QTRY_COMPARE_WITH_TIMEOUT(s.frameLog().text(), "006  008  001  002  001  045  003  232  004  000  010  013  __000 ms\n",
                              3000);
}

void SessionTest::silentRateFallsBackTo9600AndSettlesAgain() {
    SessionOnLine t;
    QVERIFY(t.line.ok());
    auto& [line, h, s] = t;
    // Created before connecting so the spy also counts the report made by the first bytes.
    QSignalSpy baud(&s, &Session::baudRateChanged);
    connectSilently(s);

    // Bytes but no frame: they wait for more, and link steps keep running.
    h.clock.advanceMilliseconds(2500);
    line.send(QByteArray(8, '\x55'));
    // Eight bytes that form no frame are held as a partial frame; they still trigger the first
    // rate report.
    QTRY_COMPARE_WITH_TIMEOUT(baud.count(), 1, 2000);
    // A few link steps later, still at 57600 baud.
    QSignalSpy steps(&timer(s, "receptionTimer"), &QTimer::timeout);
    // At least three reception ticks run with the bytes pending, and the rate stays at 57600.
    QTRY_VERIFY_WITH_TIMEOUT(steps.count() >= 3, 2000);
    QCOMPARE(s.port().baudRate(), 57600);
    QVERIFY(!timer(s, "settlingTimer").isActive());

    // Another 600 ms, 3100 ms in all since connecting, crosses the limit and the port is reopened
    // at 9600 baud.
    h.clock.advanceMilliseconds(600);
    QTRY_COMPARE_WITH_TIMEOUT(baud.count(), 2, 2000);
    QCOMPARE(baud.last().first().toString(), QStringLiteral("BaudRate : 9600bps"));
    QCOMPARE(s.port().baudRate(), 9600);
    QVERIFY(s.port().isOpen());
    // A change of rate starts the settling period again.
    QVERIFY(timer(s, "settlingTimer").isActive());
    QCOMPARE(s.port().bytesAvailable(), 8u);  // the reopen kept the bytes that were waiting

    // The reopened port still receives; the kept bytes are worked through first.
    // A frame at each look until one is decoded.
    QTRY_VERIFY_WITH_TIMEOUT((line.send(type5Frame), s.record().CHA_VChargeBatt1US == 12345), 3000);
}

// The fall-back to 9600 baud finds the device gone: the session waits for it as for any
// unplugged device, never "Connected" on a closed port, and comes back when it is there.
void SessionTest::aFallBackThatCannotReopenWaitsForTheDevice() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    StableLink device;
    // The session is given the link path, not the pseudo-terminal's path, so removing the link
    // hides the device from a reopen.
    device.pointAt(line.path());
    SessionHarness h({device.path()});
    Session& s = h.session;
    QSignalSpy baud(&s, &Session::baudRateChanged);
    connectSilently(s);

    device.remove();  // the line still talks: only the reopen finds the device gone
    // 3100 ms is past the fall-back limit seen in the previous test, so the next bytes trigger the
    // reopen at 9600 baud.
    h.clock.advanceMilliseconds(3100);
    line.send(QByteArray(8, '\x55'));
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), ConnectionState::WaitingForDevice, 3000);
    // Waiting means the port is closed, the retry timer runs, and neither reception nor settling
    // is timed.
    QVERIFY(!s.port().isOpen());
    QVERIFY(timer(s, "retryTimer").isActive());
    QVERIFY(!timer(s, "receptionTimer").isActive());
    QVERIFY(!timer(s, "settlingTimer").isActive());
    QCOMPARE(baud.last().first().toString(), QString::fromUtf8("unplugged, waiting\u2026"));
    // Losing the device this way shows no message box; only the rate label shows it.
    QVERIFY(h.messages.texts.isEmpty());

    device.pointAt(line.path());
    // The retry finds the link again and reconnects at the starting rate of 57600, not at the 9600
    // it was falling back to.
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), ConnectionState::Connected, 3000);
    QCOMPARE(s.port().baudRate(), 57600);
}

// The reception timer outlives the last bytes by a tick; that tick must run no link step,
// or a line that fell silent would fall back to 9600 baud.
void SessionTest::aLineThatFallsSilentNeverFallsBack() {
    SessionOnLine t;
    QVERIFY(t.line.ok());
    auto& [line, h, s] = t;
    connectSilently(s);
    line.send(type5Frame);
    // The reception tick is fired by hand here, so the test controls which tick sees data and
    // which sees none.
    QTRY_VERIFY_WITH_TIMEOUT((tick(s, "receptionTick"), s.record().CHA_VChargeBatt1US == 12345), 3000);

    // The clock moves 4500 ms with no further bytes, so the data is overdue when the next tick
    // runs.
    h.clock.advanceMilliseconds(4500);  // data overdue, still inside the fall-back window
    tick(s, "receptionTick");           // nothing came since the last tick
    QCOMPARE(s.port().baudRate(), 57600);
    // The settling timer did not start and the rate is unchanged, so no fall-back took place; the
    // reception timer stops.
    QVERIFY(!timer(s, "settlingTimer").isActive());
    QVERIFY(!timer(s, "receptionTimer").isActive());
}

void SessionTest::settlingTimerFiresOnce() {
    SessionOnLine t;
    QVERIFY(t.line.ok());
    auto& [line, h, s] = t;
    QSignalSpy settled(&s, &Session::settled);
    s.refreshPortList();
    s.toggleConnection();
    // A connection starts the settling timer; one tick emits settled once and stops the timer, so
    // it does not fire again.
    tick(s, "settlingTick");
    QCOMPARE(settled.count(), 1);
    QVERIFY(!timer(s, "settlingTimer").isActive());
}

void SessionTest::refreshReportsTheSnapshotOfTheRecord() {
    SessionHarness h;
    Session& s = h.session;
    QSignalSpy refreshed(&s, &Session::statusRefreshed);
    // Values are set in the record directly, with no connection, and one refresh tick turns them
    // into a snapshot.
    s.recordForTesting().CHA_VChargeBatt1US = 12500;
    s.recordForTesting().SYS_NoEnsembleUS = 42;
    tick(s, "refreshTick");
    QCOMPARE(refreshed.count(), 1);
    const auto snapshot = refreshed.first().first().value<qm03::StatusSnapshot>();
    // 12500 in the record is shown as "12.50" for Uout_1, and SYS_NoEnsembleUS 42 becomes the
    // zero-padded serial QM-03-0042.
    QCOMPARE(snapshot.value(qm03::StatusValue::Uout_1), std::string("12.50"));
    QCOMPARE(snapshot.serial, std::string("Serial number : QM-03-0042"));
    // The refresh also stores the derived value in the record: 12500 gives 12.5.
    QCOMPARE(s.record().U_out_1, 12.5);  // the derived values live in the record
}

void SessionTest::logTickWritesTheDayFileOnceASecond() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    SessionHarness h({line.path()});
    Session& s = h.session;
    h.calendar.documents = documents.filePath(QStringLiteral("Documents"));
    h.calendar.fixedNow = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9));
    connectSilently(s);
    // Data stamped as just received, so the log tick treats the record as fresh.
    s.recordForTesting().timeLastDataQM = h.clock.milliseconds();
    s.recordForTesting().CHA_VChargeBatt1US = 12345;
    s.setRecording(true);

    tick(s, "logTick");
    tick(s, "logTick");
    // The file name is built from the calendar date, 2024-03-07, and is written under the
    // documents folder set above.
    const QString path = h.calendar.documents + QStringLiteral("/2024_03_07_LogNorvane_COM0.csv");
    QStringList lines = fileLines(path);
    // Two ticks in the same calendar second give the header and one data row; the second tick
    // writes nothing.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("  time  ; RPM hydro; data 1; data 2;")));
    QVERIFY(lines[1].startsWith(QStringLiteral("14:05:09;0.0 ;0.000 ;0;0.0 ;")));
    // Field 21 is CHA_VChargeBatt1US written in volts: 12345 becomes "12.345 " with three decimals
    // and a trailing space.
    QCOMPARE(lines[1].split(';').at(21), QStringLiteral("12.345 "));
    QVERIFY(lines[1].endsWith(';'));

    h.calendar.fixedNow = h.calendar.fixedNow.addSecs(1);
    // A new second on the calendar lets the next tick add one row, three lines in all.
    tick(s, "logTick");
    QCOMPARE(fileLines(path).size(), 3);
    QVERIFY(h.messages.texts.isEmpty());

    // Disconnected, still recording: nothing more is written.
    s.toggleConnection();
    h.calendar.fixedNow = h.calendar.fixedNow.addSecs(1);
    tick(s, "logTick");
    // After a disconnect, ticks write no rows even though recording is still on.
    QCOMPARE(fileLines(path).size(), 3);
}

void SessionTest::logFailureIsReportedOnEveryFailingTick() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // A file where the Documents folder should be: nothing can be written there,
    // even by root.
    QFile blocker(temp.filePath(QStringLiteral("Documents")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SessionHarness h({line.path()});
    Session& s = h.session;
    h.calendar.documents = blocker.fileName();
    connectSilently(s);
    s.recordForTesting().timeLastDataQM = h.clock.milliseconds();
    s.setRecording(true);

    QSignalSpy noticed(&s, &Session::noticed);
    tick(s, "logTick");
    tick(s, "logTick");
    // Both ticks fall in the same second and each failure raises its own notice; repeats are not
    // held back.
    QCOMPARE(noticed.size(), 2);
    const auto notice = noticed.first().first().value<qm03engine::Notice>();
    QCOMPARE(notice.text, QStringLiteral("Unable to write to Log file"));
    QCOMPARE(notice.kind, qm03engine::Notice::Kind::LogWriteFailed);
}

void SessionTest::logTickMarksSilentTelemetryWithOrWithoutRecord() {
    // The same checks run with recording off and on: clearing stale values does not depend on the
    // log being written.
    for (bool recording : {false, true}) {
        PseudoTerminal line;
        QVERIFY(line.ok());
        QTemporaryDir documents;
        SessionHarness h({line.path()});
        Session& s = h.session;
        h.calendar.documents = documents.path();
        connectSilently(s);
        s.setRecording(recording);
        s.recordForTesting().timeLastDataQM = h.clock.milliseconds();
        s.recordForTesting().CHA_VChargeBatt1US = 12500;

        // 2000 ms after the last data the values are still kept.
        h.clock.advanceMilliseconds(2000);
        tick(s, "logTick");
        QCOMPARE(s.record().CHA_VChargeBatt1US, 12500);
        // One more millisecond, 2001 ms in all, and the tick clears the record: the measured value
        // and the first fault byte both become -1.
        h.clock.advanceMilliseconds(1);
        tick(s, "logTick");
        QCOMPARE(s.record().CHA_VChargeBatt1US, -1);
        QCOMPARE(s.record().DEF_DefautUC[0], -1);
    }
}

void SessionTest::unpluggedDeviceIsWaitedForAndTheLinkComesBack() {
    StableLink device;
    // Held in a unique_ptr so the test can destroy this pseudo-terminal part-way through, as an
    // unplugged adapter.
    auto first = std::make_unique<PseudoTerminal>();
    QVERIFY(first->ok());
    device.pointAt(first->path());
    SessionHarness h({device.path()});
    Session& s = h.session;
    QSignalSpy states(&s, &Session::stateChanged);
    QSignalSpy baud(&s, &Session::baudRateChanged);
    connectSilently(s);
    first->send(type5Frame);
    QTRY_COMPARE_WITH_TIMEOUT(s.record().CHA_VChargeBatt1US, 12345, 3000);

    // Unplugged: the port closes at once and the session waits for the device.
    first.reset();
    device.remove();
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), ConnectionState::WaitingForDevice, 3000);
    QVERIFY(!s.port().isOpen());
    QVERIFY(timer(s, "retryTimer").isActive());
    // Unlike a disconnect, waiting keeps the status refresh running on the last known record.
    QVERIFY(timer(s, "refreshTimer").isActive());  // the lamps and values go on showing the record
    QCOMPARE(baud.last().first().toString(), QString::fromUtf8("unplugged, waiting\u2026"));
    // Spies on the retry timer itself, so the count shows retries really ran while the state
    // stayed the same.
    QSignalSpy retries(&timer(s, "retryTimer"), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(retries.count() >= 3, 3000);
    QCOMPARE(s.state(), ConnectionState::WaitingForDevice);  // the path is gone: nothing to open
    QTRY_VERIFY_WITH_TIMEOUT(!timer(s, "receptionTimer").isActive(), 1000);

    // Plugged in again: the link starts as after Connect.
    PseudoTerminal second;
    QVERIFY(second.ok());
    // Cleared so the later 12345 can only come from the new line, not from the earlier frame.
    s.recordForTesting().CHA_VChargeBatt1US = 0;
    // Moving the clock one minute makes connectionTime tell a fresh connection from the first one.
    h.clock.advanceMilliseconds(60000);
    device.pointAt(second.path());
    QTRY_COMPARE_WITH_TIMEOUT(s.state(), ConnectionState::Connected, 3000);
    QVERIFY(!timer(s, "retryTimer").isActive());
    QVERIFY(timer(s, "settlingTimer").isActive());
    QCOMPARE(s.port().baudRate(), 57600);
    QCOMPARE(s.record().connectionTime, h.clock.milliseconds());
    // As after Connect: timeLastDataQM is set one second before the moment of reconnection.
    QCOMPARE(s.record().timeLastDataQM, h.clock.milliseconds() - 1000);
    second.send(type5Frame);
    QTRY_COMPARE_WITH_TIMEOUT(s.record().CHA_VChargeBatt1US, 12345, 3000);
    QCOMPARE(baud.last().first().toString(), QStringLiteral("BaudRate : 57600bps"));
    // Three state changes in all: connected, waiting for the device, connected again; no message
    // was shown.
    QCOMPARE(states.count(), 3);  // connected, waiting, connected
    QVERIFY(h.messages.texts.isEmpty());
}

void SessionTest::disconnectWhileWaitingStopsWaiting() {
    SessionOnLine t;
    QVERIFY(t.line.ok());
    Session& s = t.session;
    connectSilently(s);
    // Runs the session's deviceLost slot directly, with no unplug, to enter WaitingForDevice.
    tick(s, "deviceLost");
    QCOMPARE(s.state(), ConnectionState::WaitingForDevice);
    // While waiting, the connect button acts as a disconnect: it stops retries and returns to
    // listing ports.
    s.toggleConnection();
    QCOMPARE(s.state(), ConnectionState::Disconnected);
    QVERIFY(!timer(s, "retryTimer").isActive());
    QVERIFY(timer(s, "portListTimer").isActive());
    QVERIFY(!timer(s, "refreshTimer").isActive());
}

void SessionTest::shutDownClosesThePort() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    SessionHarness h({line.path()});
    // Connects without connectSilently, so the test sees the port opened by the plain toggle.
    h.session.refreshPortList();
    h.session.toggleConnection();
    QVERIFY(h.session.port().isOpen());
    // shutDown closes the open port.
    h.session.shutDown();
    QVERIFY(!h.session.port().isOpen());
}

QTEST_MAIN(SessionTest)
#include "session_test.moc"
