// qm03 publish's Signal K deltas over a real UDP socket, against the simulated converter:
// the whole state at start and every 10 s, clears repeated, silence, the goodbye, and the
// server's address: given as one of either family, or a name with both IPv4 and IPv6 ones
// or IPv6 ones alone.
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "common/clock.h"
#include "engine/services.h"
#include "publish_processes.h"
#include "network_link/signalk_sender.h"

using namespace publishtest;

namespace {

// One datagram: its single update's source, timestamp and path-value pairs.
struct Delta {
    QString member;  // "values" or "meta"
    QJsonObject source;
    QDateTime timestamp;
    QJsonObject entries;
    qsizetype updates = 0;
    qsizetype at = -1;  // its place among all received
};

Delta parse(const QByteArray& datagram) {
    const QJsonObject delta = QJsonDocument::fromJson(datagram).object();
    const QJsonArray updates = delta[QLatin1String("updates")].toArray();
    const QJsonObject update = updates.first().toObject();
    Delta d;
    d.updates = updates.size();
    d.member = update.contains(QLatin1String("meta")) ? QStringLiteral("meta") : QStringLiteral("values");
    d.source = update[QLatin1String("source")].toObject();
    d.timestamp = QDateTime::fromString(update[QLatin1String("timestamp")].toString(), Qt::ISODateWithMs);
    for (const QJsonValue v : update[d.member].toArray()) d.entries[v[QLatin1String("path")].toString()] = v[QLatin1String("value")];
    return d;
}

// A UDP socket standing in for the Signal K server's input.
class Receiver {
public:
    explicit Receiver(const QHostAddress& address, quint16 port = 0) { bound_ = socket_.bind(address, port); }
    bool bound() const { return bound_; }
    quint16 port() const { return socket_.localPort(); }
    // The next delta `wanted` accepts, reading on from the last one returned.
    std::optional<Delta> next(const std::function<bool(const Delta&)>& wanted, int deadline = deadlineMs) {
        std::optional<Delta> found;
        (void)QTest::qWaitFor(
            [&] {
                while (socket_.hasPendingDatagrams()) {
                    all.append(parse(socket_.receiveDatagram().data()));
                    all.last().at = all.size() - 1;
                    if (wanted(all.last())) {
                        found = all.last();
                        return true;
                    }
                }
                return false;
            },
            deadline);
        return found;
    }
    bool hasPending() const { return socket_.hasPendingDatagrams(); }
    QList<Delta> all;  // every delta received, in order

private:
    QUdpSocket socket_;
    bool bound_ = false;
};

const auto any = [](const Delta&) { return true; };

const QString charger = QStringLiteral("electrical.chargers.qm030042");
const QString solar = QStringLiteral("electrical.solar.qm030042.panelVoltage");
QString notification(const char* key) {
    return QStringLiteral("notifications.electrical.chargers.qm030042.") + QLatin1String(key);
}

QJsonObject alert(const char* state, const char* message) {
    QJsonArray method{QStringLiteral("visual")};
    if (QByteArray(state) == "alarm") method.append(QStringLiteral("sound"));
    return {{QStringLiteral("state"), QLatin1String(state)},
            {QStringLiteral("method"), method},
            {QStringLiteral("message"), QLatin1String(message)}};
}

// The simulator's steady values; its fault byte 3 holds 5 (charge to min, no batt#1) and
// its info byte lights "ABS volt. reached".
QJsonObject steadyValues() {
    return {
        {charger + "out1.voltage", steady("CHA_VChargeBatt1US") / 1000},
        {charger + "out1.current", steady("CHA_IChargeBatt1US") / 1000},
        {charger + "out1.power", 25.0},
        {charger + "out1.temperature", 298.45},
        {charger + "out1.chargingMode", QStringLiteral("acceptance")},
        {charger + "out2.voltage", steady("CHA_VChargeBatt2US") / 1000},
        {charger + "out2.current", steady("CHA_IChargeBatt2US") / 1000},
        {charger + "out2.power", 1.2},
        {charger + "out2.temperature", 298.45},
        {charger + "out2.chargingMode", QStringLiteral("acceptance")},
        {solar, steady("SOU_VPanneauUL") / 1000},
    };
}

QJsonObject nullValues() {
    QJsonObject nulls;
    for (const QString& path : steadyValues().keys()) nulls[path] = QJsonValue::Null;
    return nulls;
}

const QJsonObject chargeToMin = alert("warn", "QM-03-0042: CHARGE TO MIN");
const QJsonObject noBatt1 = alert("warn", "QM-03-0042: NO BATT#1");
const QJsonObject battShorted = alert("alarm", "QM-03-0042: BATT SHORTED");

QJsonObject merged(QJsonObject a, const QJsonObject& b) {
    for (auto it = b.begin(); it != b.end(); ++it) a[it.key()] = it.value();
    return a;
}

// The schedule ticks once a second on the monotonic clock, but a timestamp is the wall
// clock read a moment later, which a slow run (the sanitizers) can delay at either end;
// far less than a tick, so a tick too many or too few still shows.
constexpr qint64 wallClockSlackMs = 250;

// Milliseconds from one delta's timestamp to another's, and the pair, for a message.
qint64 apartMs(const Delta& from, const Delta& to) { return from.timestamp.msecsTo(to.timestamp); }
QByteArray stamps(const Delta& from, const Delta& to) {
    return (from.timestamp.toString(Qt::ISODateWithMs) + QStringLiteral(" to ") + to.timestamp.toString(Qt::ISODateWithMs))
        .toUtf8();
}

bool isOn(const Delta& d, const QString& path) { return d.entries[path].isObject(); }
bool isCleared(const Delta& d, const QString& path) { return d.entries.contains(path) && d.entries[path].isNull(); }

// A full state repeated on the same tick may add the faults known on; they must read as on.
QJsonObject withoutRepeats(QJsonObject entries, const QList<std::pair<QString, QJsonObject>>& knownOn) {
    for (const auto& [path, on] : knownOn) {
        if (entries.contains(path) && entries[path] == on) entries.remove(path);
    }
    return entries;
}

// Arguments of qm03 publish for the simulator at `link` and a server at `address`.
QStringList publishArgs(const QString& link, const QString& address) {
    return {QStringLiteral("--port"), link, QStringLiteral("--signalk-udp"), address};
}

// The simulated converter published by qm03 to a UDP socket of the test's on 127.0.0.1.
struct LocalRun {
    QTemporaryDir dir;
    Receiver server{QHostAddress::LocalHost};
    QString link = dir.filePath(QStringLiteral("link"));
    Sim sim{link};
    Publish publish{publishArgs(link, QStringLiteral("127.0.0.1:%1").arg(server.port()))};
};

// unshare's arguments that run `command` seeing `hosts` as /etc/hosts, in a mount namespace
// of its own.
QStringList withHosts(const QString& hosts, const QString& command) {
    return {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind '%1' /etc/hosts && exec %2").arg(hosts, command)};
}

// A hosts file of the test's own in `dir`; empty when it cannot be written.
QString hostsFile(const QTemporaryDir& dir, const QByteArray& lines) {
    const QString hosts = dir.filePath(QStringLiteral("hosts"));
    QFile file(hosts);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size()) return {};
    return hosts;
}

// What `command` prints seeing `hosts` as /etc/hosts; nothing where that cannot be done
// (unshare -m with a bind mount needs root).
std::optional<QByteArray> printedWithHosts(const QString& hosts, const QString& command) {
    QProcess process;
    process.start(QStringLiteral("unshare"), withHosts(hosts, command));
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

// Starts qm03 publish seeing `hosts` as /etc/hosts, for the simulator at `link` and a
// server at `address`.
void startPublishWithHosts(QProcess& publish, const QString& hosts, const QString& link, const QString& address) {
    publish.start(QStringLiteral("unshare"),
                  withHosts(hosts, QStringLiteral(QM03_CLI_PATH " publish ") + publishArgs(link, address).join(u' ')));
}

class FixedCalendar : public qm03engine::Calendar {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC); }
    QString documentsFolder() const override { return {}; }
};

}  // namespace

class SignalKEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void startRepeatAndClear();
    void silentBackAndStop();
    void ipv4ForANameOfBothFamilies();
    void anUnresolvableNameIsSaid();
    void anAddressOfEitherFamilyIsUsedAsItIs_data();
    void anAddressOfEitherFamilyIsUsedAsItIs();
    void aNameWithOnlyIpv6AddressesIsSaid();
    void aLookupThatHangsDoesNotHoldUpTheStop();
};

void SignalKEndToEnd::startRepeatAndClear() {
    LocalRun run;
    QVERIFY(run.server.bound());
    Receiver& server = run.server;
    Sim& sim = run.sim;
    Publish& publish = run.publish;

    // The units first, so that the values after them are shown right; a fault already on is announced.
    const std::optional<Delta> meta = server.next(any);
    QVERIFY(meta);
    QCOMPARE(meta->member, QStringLiteral("meta"));
    QCOMPARE(meta->updates, 1);
    QCOMPARE(meta->source, (QJsonObject{{QStringLiteral("label"), QStringLiteral("qm03")}, {QStringLiteral("src"), QStringLiteral("0042")}}));
    QCOMPARE(meta->timestamp.timeSpec(), Qt::UTC);
    QVERIFY2(qAbs(meta->timestamp.secsTo(QDateTime::currentDateTimeUtc())) < 60, qPrintable(meta->timestamp.toString()));
    const auto units = [](const char* name) {
        return QJsonObject{{QStringLiteral("units"), QStringLiteral("W")}, {QStringLiteral("displayName"), QLatin1String(name)}};
    };
    QCOMPARE(meta->entries, (QJsonObject{{charger + "out1.power", units("QM-03-0042 output 1 power")},
                                         {charger + "out2.power", units("QM-03-0042 output 2 power")}}));
    const std::optional<Delta> start = server.next(any);
    QVERIFY(start);
    QCOMPARE(start->member, QStringLiteral("values"));
    QCOMPARE(start->source, meta->source);
    QCOMPARE(start->timestamp, meta->timestamp);
    QCOMPARE(start->entries, merged(steadyValues(), {{notification("chargeToMin"), chargeToMin},
                                                     {notification("noBatt1"), noBatt1},
                                                     {notification("silent"), QJsonValue::Null}}));

    // An alarm comes and goes; its clear goes with every delta for the next 10 s, across
    // the repeat of the whole state.
    const QString alarm = notification("battShorted");
    sim.command("fault 3 21");
    const std::optional<Delta> on = server.next([&](const Delta& d) { return isOn(d, alarm); });
    QVERIFY(on);
    QCOMPARE(on->entries[alarm].toObject(), battShorted);
    sim.command("fault 3 off");
    const std::optional<Delta> off = server.next([&](const Delta& d) { return isCleared(d, alarm); });
    QVERIFY(off);
    const std::optional<Delta> over =
        server.next([&](const Delta& d) { return d.member == QLatin1String("values") && !d.entries.contains(alarm); });
    QVERIFY(over);
    const Delta& lastClear = server.all[over->at - 1];
    QVERIFY2(apartMs(*off, lastClear) >= 9000 - wallClockSlackMs, stamps(*off, lastClear).constData());
    QVERIFY2(apartMs(*off, *over) > 10000 - wallClockSlackMs, stamps(*off, *over).constData());
    for (qsizetype i = off->at; i < over->at; ++i) {
        const Delta& d = server.all[i];
        QVERIFY2(d.member == QLatin1String("meta") || isCleared(d, alarm), qPrintable(d.timestamp.toString(Qt::ISODateWithMs)));
    }

    // The repeat: units and faults again, 10 s on, with nothing changed in between.
    qsizetype repeatAt = -1;
    for (qsizetype i = 1; i < server.all.size() && repeatAt < 0; ++i) {
        if (server.all[i].member == QLatin1String("meta")) repeatAt = i;
    }
    QVERIFY(repeatAt > 1 && repeatAt + 1 < server.all.size());
    QCOMPARE(server.all[repeatAt].entries, meta->entries);
    QVERIFY2(apartMs(*start, server.all[repeatAt]) >= 10000 - wallClockSlackMs,
             stamps(*start, server.all[repeatAt]).constData());
    const Delta& repeat = server.all[repeatAt + 1];
    QCOMPARE(repeat.timestamp, server.all[repeatAt].timestamp);
    QCOMPARE(repeat.entries[notification("chargeToMin")].toObject(), chargeToMin);
    QCOMPARE(repeat.entries[notification("noBatt1")].toObject(), noBatt1);
    for (qsizetype i = 2; i < repeatAt; ++i) QVERIFY(!server.all[i].entries.contains(notification("chargeToMin")));
    QCOMPARE(publish.terminate(), 0);
}

void SignalKEndToEnd::silentBackAndStop() {
    LocalRun run;
    QVERIFY(run.server.bound());
    Receiver& server = run.server;
    Sim& sim = run.sim;
    Publish& publish = run.publish;
    QVERIFY(server.next([](const Delta& d) { return d.entries.contains(charger + "out1.voltage"); }));
    const QList<std::pair<QString, QJsonObject>> knownOn = {{notification("chargeToMin"), chargeToMin},
                                                          {notification("noBatt1"), noBatt1}};

    // Silent: the values withdrawn once, "silent" on, the faults not cleared as they are unknown.
    sim.command("silent");
    const QString silent = notification("silent");
    const std::optional<Delta> fell = server.next([&](const Delta& d) { return isOn(d, silent); });
    QVERIFY(fell);
    QCOMPARE(withoutRepeats(fell->entries, knownOn),
             merged(nullValues(), {{silent, alert("warn", "QM-03-0042: NO DATA")}}));

    // While silent the faults change: no batt#1 goes, batt shorted comes.
    sim.command("fault 3 17");
    sim.command("talk");
    const std::optional<Delta> back = server.next([&](const Delta& d) { return isCleared(d, silent); });
    QVERIFY(back);
    for (qsizetype i = fell->at + 1; i < back->at; ++i) {
        if (server.all[i].member == QLatin1String("meta")) continue;
        QCOMPARE(withoutRepeats(server.all[i].entries, knownOn), (QJsonObject{{silent, alert("warn", "QM-03-0042: NO DATA")}}));
    }
    // Compared with the last known: only what changed, besides the values.
    QCOMPARE(withoutRepeats(back->entries, {{notification("chargeToMin"), chargeToMin}}),
             merged(steadyValues(), {{silent, QJsonValue::Null},
                                     {notification("noBatt1"), QJsonValue::Null},
                                     {notification("battShorted"), battShorted}}));

    // Stopped: silent for good, every fault known on cleared, no values.
    QCOMPARE(publish.terminate(), 0);
    const std::optional<Delta> goodbye = server.next([&](const Delta& d) {
        return isOn(d, silent) && d.entries[silent][QLatin1String("message")].toString().contains(QLatin1String("stopped"));
    });
    QVERIFY(goodbye);
    QCOMPARE(goodbye->entries, merged(nullValues(), {{silent, alert("warn", "QM-03-0042: NO DATA, publishing stopped")},
                                                    {notification("chargeToMin"), QJsonValue::Null},
                                                    {notification("battShorted"), QJsonValue::Null}}));
    QVERIFY(!server.next(any, 500));
}

void SignalKEndToEnd::ipv4ForANameOfBothFamilies() {
    // The name in a hosts file of the test's own, seen by qm03 alone in a mount namespace.
    QTemporaryDir dir;
    const QString hosts = hostsFile(dir, "::1 qm03-signalk\n127.0.0.1 qm03-signalk\n127.0.0.1 localhost\n");
    QVERIFY(!hosts.isEmpty());
    const std::optional<QByteArray> resolved =
        printedWithHosts(hosts, QStringLiteral("getent ahostsv6 qm03-signalk; getent ahosts qm03-signalk"));
    if (!resolved) QSKIP("unshare -m with a bind mount needs root: the choice of IPv4 goes untested");
    QVERIFY2(resolved->startsWith("::1"), resolved->constData());

    Receiver v4(QHostAddress::LocalHost);
    QVERIFY(v4.bound());
    Receiver v6(QHostAddress::LocalHostIPv6, v4.port());
    QVERIFY(v6.bound());
    const QString link = dir.filePath(QStringLiteral("link"));
    Sim sim(link);
    QProcess publish;
    startPublishWithHosts(publish, hosts, link, QStringLiteral("qm03-signalk:%1").arg(v4.port()));
    QVERIFY(v4.next([](const Delta& d) { return d.member == QLatin1String("values"); }));
    QVERIFY(v4.next(any));
    QVERIFY(!v6.hasPending());
    ::kill(static_cast<pid_t>(publish.processId()), SIGTERM);
    QVERIFY(publish.waitForFinished(deadlineMs));
    QCOMPARE(publish.exitCode(), 0);
    QVERIFY(!v6.next(any, 500));
}

void SignalKEndToEnd::anUnresolvableNameIsSaid() {
    qm03::ManualClock clock;
    const FixedCalendar calendar;
    qm03publisher::SignalKSender nowhere({"qm03-nowhere.invalid", 9}, {}, clock, calendar);
    QSignalSpy said(&nowhere, &qm03publisher::SignalKSender::said);
    QVERIFY(said.wait(deadlineMs));
    const QString line = said.first().first().toString();
    QVERIFY2(line.startsWith(QLatin1String("Signal K: qm03-nowhere.invalid does not resolve (")), qPrintable(line));
    QVERIFY2(line.endsWith(QLatin1String("); nothing is sent, looking again in a minute")), qPrintable(line));

    // An address is used as it is, and nothing needs saying.
    Receiver server(QHostAddress::LocalHost);
    QVERIFY(server.bound());
    qm03publisher::SignalKSender literal({"127.0.0.1", server.port()}, {}, clock, calendar);
    QSignalSpy quiet(&literal, &qm03publisher::SignalKSender::said);
    qm03::ConverterStatus status;
    status.serialNumber = 42;
    literal.tick(status, {qm03::LinkState::Live, {}});
    const std::optional<Delta> meta = server.next(any);
    QVERIFY(meta);
    QCOMPARE(meta->timestamp, calendar.now());
    QVERIFY(quiet.isEmpty());
}

void SignalKEndToEnd::anAddressOfEitherFamilyIsUsedAsItIs_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("ipv6");  // where the server listens: ::1, else 127.0.0.1

    QTest::newRow("IPv4") << "127.0.0.1" << false;
    QTest::newRow("IPv6") << "::1" << true;
    QTest::newRow("IPv4 written as IPv6") << "::ffff:127.0.0.1" << false;
}

void SignalKEndToEnd::anAddressOfEitherFamilyIsUsedAsItIs() {
    QFETCH(QString, address);
    QFETCH(bool, ipv6);
    Receiver server(ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
    if (!server.bound()) QSKIP("no loopback of that family here");
    qm03::ManualClock clock;
    const FixedCalendar calendar;
    qm03publisher::SignalKSender sender({address.toStdString(), server.port()}, {}, clock, calendar);
    QSignalSpy said(&sender, &qm03publisher::SignalKSender::said);
    qm03::ConverterStatus status;
    status.serialNumber = 42;
    sender.tick(status, {qm03::LinkState::Live, {}});
    const std::optional<Delta> first = server.next(any);
    QVERIFY(first);
    QCOMPARE(first->source[QLatin1String("src")].toString(), QStringLiteral("0042"));
    QVERIFY(server.next([](const Delta& d) { return d.member == QLatin1String("values"); }));
    QVERIFY2(said.isEmpty(), qPrintable(said.value(0).value(0).toString()));
}

void SignalKEndToEnd::aNameWithOnlyIpv6AddressesIsSaid() {
    QTemporaryDir dir;
    const QString hosts = hostsFile(dir, "::1 qm03-signalk6\n127.0.0.1 localhost\n");
    QVERIFY(!hosts.isEmpty());
    if (!printedWithHosts(hosts, QStringLiteral("getent ahosts qm03-signalk6"))) {
        QSKIP("unshare -m with a bind mount needs root: a name of IPv6 alone goes untested");
    }
    Receiver v6(QHostAddress::LocalHostIPv6);
    if (!v6.bound()) QSKIP("no IPv6 loopback here");
    const QString link = dir.filePath(QStringLiteral("link"));
    Sim sim(link);
    QProcess publish;
    startPublishWithHosts(publish, hosts, link, QStringLiteral("qm03-signalk6:%1").arg(v6.port()));
    // Sent all the same, since the user may know better; and said once.
    QVERIFY(v6.next([](const Delta& d) { return d.member == QLatin1String("values"); }));
    ::kill(static_cast<pid_t>(publish.processId()), SIGTERM);
    QVERIFY(publish.waitForFinished(deadlineMs));
    QCOMPARE(publish.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(publish.readAllStandardError()),
             QStringLiteral("qm03: Signal K: qm03-signalk6 has only IPv6 addresses (::1), but a Signal K server's UDP "
                            "input listens on IPv4; give its IPv4 address if nothing arrives\n"));
}

// A name server that does not answer: the sender goes at once, and the answer that comes
// after it has gone reaches nothing.
void SignalKEndToEnd::aLookupThatHangsDoesNotHoldUpTheStop() {
    struct NameServer {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> asked = false;
        std::atomic<bool> answered = false;
    };
    const auto nameServer = std::make_shared<NameServer>();
    const auto hanging = [nameServer](const qm03::Endpoint&) {
        nameServer->asked = true;
        // Bounded, so that a sender that waits for it fails the test instead of hanging it.
        nameServer->released.wait_for(std::chrono::milliseconds(deadlineMs));
        nameServer->answered = true;
        return qm03publisher::SignalKSender::Answer{{}, QStringLiteral("timed out")};
    };
    qm03::ManualClock clock;
    const FixedCalendar calendar;
    {
        qm03publisher::SignalKSender sender({"qm03-signalk.example", 9}, {}, clock, calendar, nullptr, hanging);
        qm03::ConverterStatus status;
        status.serialNumber = 42;
        sender.tick(status, {qm03::LinkState::Live, {}});
        sender.stop();
        QVERIFY(QTest::qWaitFor([&] { return nameServer->asked.load(); }, deadlineMs));
    }
    QVERIFY2(!nameServer->answered, "the sender waited for the name server");
    nameServer->release.set_value();
    QVERIFY(QTest::qWaitFor([&] { return nameServer->answered.load(); }, deadlineMs));
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(SignalKEndToEnd)
#include "signalk_e2e_test.moc"
