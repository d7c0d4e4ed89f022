// qm03 publish against a real mosquitto broker and the simulated converter: discovery,
// state, faults, a converter and a broker that go and come back, TLS that is refused or
// cannot be set up, the command lines it refuses or survives, and its plugin: missing,
// broken or of another kind, and loaded by publish alone.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QNetworkDatagram>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <functional>

#include "publish_processes.h"

using namespace publishtest;

namespace {

// Parses the state payload as a JSON object and looks for `name` as a string in the array under
// `list`, such as "alarms". A missing key gives an empty array, so the answer is false.
bool listsFault(const QByteArray& state, const char* list, const char* name) {
    return object(state)[QLatin1String(list)].toArray().contains(QJsonValue(QLatin1String(name)));
}

// The status log of --record DIR: its size once it exists.
qint64 csvSize(const QString& dir) {
    // Only `*.csv` files directly in `dir` count, and only the first one found is measured. -1
    // means no log exists yet, which differs from 0, a log that exists but is empty.
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.csv")}, QDir::Files);
    return files.isEmpty() ? -1 : files.first().size();
}

// An EEPROM file whose serial number (address 29) is `serial`.
QString eepromWithSerial(const QTemporaryDir& dir, const QString& name, int serial) {
    // Returns an empty string when the file cannot be opened. Otherwise it writes one line such as
    // "29 7" for serial 7 and returns the path. The QFile is closed, and so flushed, when it goes
    // out of scope after `fileName()` has been taken.
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(QByteArray("29 ") + QByteArray::number(serial) + '\n');
    return file.fileName();
}

// A message on `topic` that `wanted` accepts, among those read already or those to come.
std::optional<QByteArray> seen(Subscriber& sub, const QByteArray& topic,
                               const std::function<bool(const QByteArray&)>& wanted) {
    // Messages that arrived while waiting for some other topic are checked first, in arrival
    // order, so a retained or early message is not missed.
    for (const auto& [t, payload] : sub.messages) {
        if (t == topic && wanted(payload)) return payload;
    }
    // Only when nothing already read matches does it wait for a new message on `topic`.
    return sub.next(topic, wanted);
}

// The Signal K sources ("src") of the deltas that came to `socket`.
QSet<QString> signalKSources(QUdpSocket& socket) {
    QSet<QString> sources;
    while (socket.hasPendingDatagrams()) {
        const QJsonObject delta = object(socket.receiveDatagram().data());
        for (const QJsonValue update : delta[QLatin1String("updates")].toArray()) {
            // An update without a source object adds an empty string to the set.
            sources.insert(update[QLatin1String("source")][QLatin1String("src")].toString());
        }
    }
    return sources;
}

// qm03 copied to `dir`/bin, where it finds its plugins in bin/plugins.
QString copyOfQm03(const QTemporaryDir& dir) {
    const QString program = dir.filePath(QStringLiteral("bin/qm03"));
    // `QFile::copy` fails if the target already exists, so each call needs a fresh `dir`. Any
    // failure gives an empty path, which the callers check.
    if (!QDir().mkpath(dir.filePath(QStringLiteral("bin"))) || !QFile::copy(QStringLiteral(QM03_CLI_PATH), program)) return {};
    return program;
}

// The network's libraries and plugins that process `pid` has mapped, by name without ".so".
QStringList networkFiles(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    // `/proc/<pid>/maps` exists only on Linux. If it cannot be read, the single entry "(no maps)"
    // makes a comparison with an expected list fail visibly instead of passing as empty.
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("(no maps)")};
    // The match requires ".so" right after the name, so versioned files such as libssl.so.3 match
    // too. libQt6Network is included so that its absence can be asserted.
    static const QRegularExpression network(QStringLiteral("/(qm03-publish|libmosquitto|libQt6Network|libssl|libcrypto)\\.so"));
    QStringList files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = network.match(QString::fromUtf8(line));
        // A library usually appears in several mappings, one per segment, so each name is kept
        // only once.
        if (match.hasMatch() && !files.contains(match.captured(1))) files.append(match.captured(1));
    }
    // Sorting makes the result independent of mapping order, so it can be compared with a fixed
    // list.
    files.sort();
    return files;
}

bool csvGrows(const QString& dir) {
    // Measures once, then waits for the log to grow past that size. When the log did not exist yet
    // (-1), the first wait cannot succeed and runs out its deadline before the second wait asks
    // only that a non-empty log appear.
    const qint64 before = csvSize(dir);
    return QTest::qWaitFor([&] { return csvSize(dir) > before && before >= 0; }, deadlineMs) ||
           (before < 0 && QTest::qWaitFor([&] { return csvSize(dir) > 0; }, deadlineMs));
}

}  // namespace

// QtTest runs the private slots in declaration order. Each `_data` slot supplies the rows for the
// slot of the same name without the suffix.
class PublishEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void mqttDiscoveryStateFaultsAndComebacks();
    void homeAssistantDiscoveryUnderAChosenPrefixComesAgainOnBirth();
    void tls_data();
    void tls();
    void aCaFileGoneBeforeTheConverterAnswersNeverMeansPlainText();
    void badInput_data();
    void badInput();
    void twoConvertersOnOneConnection();
    void clonesOfOneImageAreKeptApart();
    void aPluginThatCannotServeIsSaidBeforeAnyPort_data();
    void aPluginThatCannotServeIsSaidBeforeAnyPort();
    void onlyPublishMapsTheNetworksLibraries();
};

void PublishEndToEnd::mqttDiscoveryStateFaultsAndComebacks() {
    QTemporaryDir dir;
    // The broker keeps its files in the temporary directory and listens on a port found free just
    // before.
    Broker broker(dir.path(), freePort());
    QVERIFY(broker.start());
    const QString link = dir.filePath(QStringLiteral("link"));
    const QString logDir = dir.filePath(QStringLiteral("log"));
    QDir().mkpath(logDir);
    // Held by pointer so the converter can be switched off and a new one started at the same link
    // path later.
    auto sim = std::make_unique<Sim>(link);
    Publish publish({QStringLiteral("--port"), link, QStringLiteral("--mqtt"),
                     QStringLiteral("127.0.0.1:%1").arg(broker.port()), QStringLiteral("--record"), logDir});
    // `--record` makes the publisher also write the status log. That log is what shows the link
    // keeps running while the broker is down.
    QVERIFY(publish.stderrHas(QStringLiteral("qm03: MQTT: publishing to 127.0.0.1:%1").arg(broker.port())));

    // The "0042" in these topics is the simulator's default serial number.
    // `clonesOfOneImageAreKeptApart` relies on the same default.
    const QByteArray state = "qm03/qm03_0042/state";
    const QByteArray availability = "qm03/qm03_0042/availability";
    const auto any = [](const QByteArray&) { return true; };
    // Builds a predicate that matches a payload exactly. The captured pointer stays valid because
    // only string literals are passed.
    const auto is = [](const char* text) { return [text](const QByteArray& p) { return p == text; }; };
    {
        // A subscriber that comes later gets the retained configs.
        Subscriber late(broker.port());
        // Waiting for a first state makes sure the discovery configs have already been published
        // and retained.
        QVERIFY(late.next(state, any));
        QMap<QByteArray, QByteArray> configs;
        // Each pass waits up to 200 ms on a topic that never comes, only to let more messages pile
        // up. It then rebuilds the map. Keying by topic counts a config that arrives twice only
        // once.
        QVERIFY(QTest::qWaitFor(
            [&] {
                (void)late.next("none", any, 200);
                for (const auto& [topic, payload] : late.messages) {
                    if (topic.startsWith("homeassistant/")) configs[topic] = payload;
                }
                return configs.size() >= 40;
            },
            deadlineMs));
        // The wait stops at 40 or more, so this exact comparison catches any extra config.
        QCOMPARE(configs.size(), 40);
        // Compared byte for byte, so key order, the value template and the device block all
        // matter. QM03_VERSION is joined in by string-literal concatenation.
        QCOMPARE(configs.value("homeassistant/sensor/qm03_0042_output1_voltage/config"),
                 QByteArray(R"({"name":"Output 1 voltage","unique_id":"qm03_0042_output1_voltage",)"
                            R"("state_topic":"qm03/qm03_0042/state",)"
                            R"("value_template":"{{ value_json.output1_voltage if value_json.output1_voltage is not none else 'None' }}",)"
                            R"("availability_topic":"qm03/qm03_0042/availability","device_class":"voltage",)"
                            R"("state_class":"measurement","unit_of_measurement":"V",)"
                            R"("device":{"identifiers":["qm03_0042"],"name":"QM-03-0042","manufacturer":"Norvane",)"
                            R"("model":"QM-03","serial_number":"QM-03-0042","sw_version":"1.23"},)"
                            R"("origin":{"name":"qm03","sw_version":")" QM03_VERSION R"("}})"));
        // Binary sensors take their ON/OFF value from whether the alarm's key is in the state's
        // `alarms` list.
        QCOMPARE(configs.value("homeassistant/binary_sensor/qm03_0042_batt_shorted/config"), QByteArray(R"({"name":"Batt shorted","unique_id":"qm03_0042_batt_shorted",)"
                            R"("state_topic":"qm03/qm03_0042/state",)"
                            R"("value_template":"{{ 'ON' if 'batt_shorted' in value_json.alarms else 'OFF' }}",)"
                            R"("availability_topic":"qm03/qm03_0042/availability","device_class":"problem",)"
                            R"("device":{"identifiers":["qm03_0042"],"name":"QM-03-0042","manufacturer":"Norvane",)"
                            R"("model":"QM-03","serial_number":"QM-03-0042","sw_version":"1.23"},)"
                            R"("origin":{"name":"qm03","sw_version":")" QM03_VERSION R"("}})"));
    }

    Subscriber sub(broker.port());
    const auto live = sub.next(state, any);
    QVERIFY(live);
    // The state gives the steady simulator values scaled down by 1000 from the record's integers.
    QCOMPARE(object(*live)[QLatin1String("output1_voltage")].toDouble(), steady("CHA_VChargeBatt1US") / 1000);
    QCOMPARE(object(*live)[QLatin1String("output2_current")].toDouble(), steady("CHA_IChargeBatt2US") / 1000);

    // Batt shorted: bit 4 of fault byte 3, an alarm; the steady warnings stay.
    sim->command("fault 3 21");
    // Waits for the first state whose alarms list names batt_shorted after the fault was raised.
    QVERIFY(sub.next(state, [](const QByteArray& p) { return listsFault(p, "alarms", "batt_shorted"); }));
    sim->command("fault 3 off");
    const auto cleared = sub.next(state, [](const QByteArray& p) { return !listsFault(p, "alarms", "batt_shorted"); });
    QVERIFY(cleared);
    // Once the fault is cleared, the alarms list must be empty, not merely missing batt_shorted.
    QCOMPARE(object(*cleared)[QLatin1String("alarms")].toArray(), QJsonArray());

    // The converter switched off, then on again at the same port.
    sim->quit();
    // Losing the converter must show as "offline" on its availability topic, and the publisher
    // must say on stderr that it is waiting.
    QVERIFY(sub.next(availability, is("offline")));
    QVERIFY(publish.stderrHas(QStringLiteral("waiting for it to come back")));
    sim = std::make_unique<Sim>(link);
    QVERIFY(sub.next(availability, is("online")));
    QVERIFY(sub.next(state, any));

    // The broker ended: the link goes on and the log grows; then it is back.
    broker.stop();
    QVERIFY(publish.stderrHas(QStringLiteral("broker unreachable")));
    QVERIFY(csvGrows(logDir));
    QVERIFY(broker.start());
    // A new subscriber, made after the broker is back on the same port. The longer reconnect
    // deadline leaves room for the publisher's retries.
    Subscriber again(broker.port());
    QVERIFY(again.next(availability, is("online"), reconnectDeadlineMs));
    QVERIFY(again.next(state, any));
    QVERIFY(csvGrows(logDir));

    // SIGTERM must end the run with exit code 0. The clean shutdown then publishes "offline".
    QCOMPARE(publish.terminate(), 0);
    QVERIFY(again.next(availability, is("offline")));
}

void PublishEndToEnd::homeAssistantDiscoveryUnderAChosenPrefixComesAgainOnBirth() {
    QTemporaryDir dir;
    Broker broker(dir.path(), freePort());
    QVERIFY(broker.start());
    const QString link = dir.filePath(QStringLiteral("link"));
    Sim sim(link);
    Subscriber sub(broker.port());
    Publish publish({QStringLiteral("--port"), link, QStringLiteral("--mqtt"),
                     QStringLiteral("127.0.0.1:%1").arg(broker.port()), QStringLiteral("--mqtt-discovery-prefix"),
                     QStringLiteral("ha/boat")});
    // The config topic takes the chosen prefix, "ha/boat", in place of "homeassistant".
    const QByteArray topic = "ha/boat/sensor/qm03_0042_box_temperature/config";
    const auto config = sub.next(topic, [](const QByteArray&) { return true; });
    QVERIFY(config);
    const QJsonObject o = object(*config);
    QCOMPARE(o[QLatin1String("entity_category")].toString(), QStringLiteral("diagnostic"));
    QCOMPARE(o[QLatin1String("device")][QLatin1String("serial_number")].toString(), QStringLiteral("QM-03-0042"));
    QCOMPARE(o[QLatin1String("origin")][QLatin1String("name")].toString(), QStringLiteral("qm03"));
    // Counts the messages seen so far whose topic starts with `prefix`.
    const auto seen = [&sub](const QByteArray& prefix) {
        return std::count_if(sub.messages.begin(), sub.messages.end(),
                             [&](const auto& m) { return m.first.startsWith(prefix); });
    };
    // No config may also go out under the default prefix.
    QCOMPARE(seen("homeassistant/"), 0);

    // Home Assistant starting again says so on its status topic: every config comes again.
    (void)sub.next("none", [](const QByteArray&) { return false; }, 1500);
    const auto before = std::count_if(sub.messages.begin(), sub.messages.end(),
                                      [&](const auto& m) { return m.first == topic; });
    // Plays Home Assistant's birth message with the mosquitto client: "online" on
    // `<prefix>/status`. Exit code 0 shows the publish went through.
    QCOMPARE(QProcess::execute(QStringLiteral("mosquitto_pub"),
                               {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                QString::number(broker.port()), QStringLiteral("-t"), QStringLiteral("ha/boat/status"),
                                QStringLiteral("-m"), QStringLiteral("online")}),
             0);
    QVERIFY(sub.next(topic, [](const QByteArray&) { return true; }));
    // A further copy of the same config shows the publisher answered the birth message by sending
    // its configs again.
    QVERIFY(std::count_if(sub.messages.begin(), sub.messages.end(), [&](const auto& m) { return m.first == topic; }) >
            before);
    QCOMPARE(publish.terminate(), 0);
}

void PublishEndToEnd::tls_data() {
    // Lets one case give the broker a certificate for a name other than the address connected to.
    QTest::addColumn<QString>("certificateNames");  // the server certificate's subjectAltName
    QTest::addColumn<bool>("rightCa");
    QTest::addColumn<QString>("line");  // what qm03 says on stderr; it publishes only after "publishing to"

    QTest::newRow("right CA") << "IP:127.0.0.1" << true << "qm03: MQTT: publishing to 127.0.0.1:%TLS%\n";
    QTest::newRow("wrong CA") << "IP:127.0.0.1" << false
                              << "qm03: MQTT: TLS refused (certificate verify failed): check the CA file and that the "
                                 "broker's certificate names 127.0.0.1, retrying in 1 s\n";
    // The right authority but a certificate naming only a DNS name, while the client connects to
    // 127.0.0.1. The error text is the same as for a wrong CA.
    QTest::newRow("another name") << "DNS:broker.invalid" << true
                                  << "qm03: MQTT: TLS refused (certificate verify failed): check the CA file and that "
                                     "the broker's certificate names 127.0.0.1, retrying in 1 s\n";
}

void PublishEndToEnd::tls() {
    QFETCH(QString, certificateNames);
    QFETCH(bool, rightCa);
    QFETCH(QString, line);
    QTemporaryDir dir;
    // Creates the authority and broker certificate in `dir`. ca.pem from there is the right CA.
    QVERIFY(makeCertificates(dir.path(), certificateNames));
    // A second authority that signed nothing the broker shows.
    QTemporaryDir other;
    // A separate authority whose file is other.pem. The broker's certificate was not signed by it.
    QVERIFY(makeCertificates(other.path(), certificateNames, QStringLiteral("other")));
    const quint16 tlsPort = freePort();
    // A plain listener, no password file ({}) and a TLS listener. The subscriber uses the plain
    // port, so it sees whatever the publisher manages to publish over TLS.
    Broker broker(dir.path(), freePort(), {}, tlsPort);
    QVERIFY(broker.start());
    Subscriber sub(broker.port());
    const QString link = dir.filePath(QStringLiteral("link"));
    Sim sim(link);
    const QString ca = rightCa ? dir.filePath(QStringLiteral("ca.pem")) : other.filePath(QStringLiteral("other.pem"));
    Publish publish({QStringLiteral("--port"), link, QStringLiteral("--mqtt"), QStringLiteral("127.0.0.1:%1").arg(tlsPort),
                     QStringLiteral("--mqtt-tls-ca"), ca});
    line.replace(QStringLiteral("%TLS%"), QString::number(tlsPort));
    // The stderr text is shown on failure to tell which refusal, if any, happened.
    QVERIFY2(publish.stderrHas(line), qPrintable(publish.err()));
    if (line.contains(QStringLiteral("publishing to"))) {
        QVERIFY(sub.next("qm03/qm03_0042/state", [](const QByteArray&) { return true; }));
    } else {
        (void)sub.next("none", [](const QByteArray&) { return false; }, 2000);
        QVERIFY2(sub.messages.isEmpty(), sub.messages.value(0).first.constData());
    }
    QCOMPARE(publish.terminate(), 0);
}

void PublishEndToEnd::aCaFileGoneBeforeTheConverterAnswersNeverMeansPlainText() {
    QTemporaryDir dir;
    QVERIFY(makeCertificates(dir.path(), QStringLiteral("IP:127.0.0.1")));
    // A plain listener that keeps every byte it is sent: a password must never be among them.
    QTcpServer plain;
    QVERIFY(plain.listen(QHostAddress::LocalHost));
    QByteArray received;
    QList<QTcpSocket*> clients;
    connect(&plain, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = plain.nextPendingConnection()) {
            clients.append(socket);
            // `received` lives until the end of the test, so capturing it by reference is enough
            // for every client socket.
            connect(socket, &QTcpSocket::readyRead, this, [&received, socket] { received += socket->readAll(); });
        }
    });
    QFile password(dir.filePath(QStringLiteral("password")));
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write("s3cret-on-the-boat\n");
    password.close();
    const QString ca = dir.filePath(QStringLiteral("ca.pem"));
    const QString link = dir.filePath(QStringLiteral("link"));
    Sim sim(link);
    Publish publish({QStringLiteral("--port"), link, QStringLiteral("--mqtt"),
                     QStringLiteral("127.0.0.1:%1").arg(plain.serverPort()), QStringLiteral("--mqtt-tls-ca"), ca,
                     QStringLiteral("--mqtt-user"), QStringLiteral("boat"), QStringLiteral("--mqtt-password-file"),
                     password.fileName()});
    // MQTT starts once the serial number is known, seconds from now; the CA goes first.
    QTest::qWait(300);
    QVERIFY(QFile::remove(ca));
    QVERIFY2(publish.stderrHas(QStringLiteral("qm03: MQTT: TLS cannot be set up: the CA file %1 cannot be read, retrying "
                                              "in 1 s\n")
                                   .arg(ca)),
             qPrintable(publish.err()));
    QVERIFY(publish.stderrHas(QStringLiteral("cannot be read, retrying in 2 s")));
    QVERIFY2(!received.contains("s3cret"), received.constData());
    // Every MQTT CONNECT packet carries the protocol name "MQTT", so its absence shows no plain
    // connection was attempted at all, not just that the password was held back.
    QVERIFY(!received.contains("MQTT"));
    QCOMPARE(publish.terminate(), 0);
    // Deletes the accepted client sockets before the server goes out of scope.
    qDeleteAll(clients);
}

void PublishEndToEnd::badInput_data() {
    // %WRONG% is a password file holding the wrong password, %SLAM% a listener that drops every
    // connection, and %LOG% a directory for `--record`.
    QTest::addColumn<QStringList>("args");  // %BROKER% the broker's port, %LINK% the converter's
    QTest::addColumn<int>("code");          // -1: it runs until SIGTERM, then ends with 0
    QTest::addColumn<QString>("message");

    const QString link = QStringLiteral("%LINK%");
    // A name under .invalid never resolves. The run must keep going and keep logging, as shown by
    // `csvGrows`.
    QTest::newRow("name that does not resolve")
        << QStringList{"--port", link, "--mqtt", "no-such-broker.invalid", "--record", "%LOG%"} << -1
        << "qm03: MQTT: broker unreachable";
    QTest::newRow("credentials refused")
        << QStringList{"--port", link, "--mqtt", "127.0.0.1:%BROKER%", "--mqtt-user", "boat", "--mqtt-password-file",
                       "%WRONG%"}
        << -1 << "qm03: MQTT: credentials refused, retrying in 1 s";
    // Code 2 rows are refused at parse time. They must print exactly the message and nothing more.
    QTest::newRow("TLS CA file missing")
        << QStringList{"--port", link, "--mqtt", "127.0.0.1", "--mqtt-tls-ca", "/nonexistent/ca.pem"} << 2
        << "qm03: publish: --mqtt-tls-ca: The file /nonexistent/ca.pem does not exist.";
    QTest::newRow("UDP port 0") << QStringList{"--port", link, "--signalk-udp", "127.0.0.1:0"} << 2
                                << "qm03: publish: --signalk-udp \"127.0.0.1:0\": the port 0 is outside 1 to 65535";
    QTest::newRow("UDP port 70000") << QStringList{"--port", link, "--signalk-udp", "127.0.0.1:70000"} << 2
                                    << "qm03: publish: --signalk-udp \"127.0.0.1:70000\": the port 70000 is outside 1 "
                                       "to 65535";
    QTest::newRow("discovery prefix with a wildcard")
        << QStringList{"--port", link, "--mqtt", "127.0.0.1", "--mqtt-discovery-prefix", "ha/#"} << 2
        << "qm03: publish: --mqtt-discovery-prefix \"ha/#\": the discovery prefix holds the wildcard '#'";
    QTest::newRow("discovery prefix with a leading slash")
        << QStringList{"--port", link, "--mqtt", "127.0.0.1", "--mqtt-discovery-prefix", "/ha"} << 2
        << "qm03: publish: --mqtt-discovery-prefix \"/ha\": the discovery prefix starts with '/'";
    QTest::newRow("broker that closes every connection")
        << QStringList{"--port", link, "--mqtt", "127.0.0.1:%SLAM%", "--record", "%LOG%"} << -1
        << "qm03: MQTT: the broker closed the connection before accepting it, retrying in 1 s";
    QTest::newRow("Signal K name that does not resolve")
        << QStringList{"--port", link, "--signalk-udp", "no-such-server.invalid:4123", "--record", "%LOG%"} << -1
        << "qm03: Signal K: no-such-server.invalid does not resolve";
    QTest::newRow("host with spaces") << QStringList{"--port", link, "--mqtt", "boat server"} << 2
                                      << "qm03: publish: --mqtt \"boat server\": the host holds a space";
}

void PublishEndToEnd::badInput() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString passwords = dir.filePath(QStringLiteral("passwords"));
    // Builds a broker password file whose only user is "boat", with the password "right".
    QCOMPARE(QProcess::execute(QStringLiteral(QM03_MOSQUITTO_PASSWD_PATH),
                               {QStringLiteral("-b"), QStringLiteral("-c"), passwords, QStringLiteral("boat"),
                                QStringLiteral("right")}),
             0);
    QFile wrong(dir.filePath(QStringLiteral("wrong")));
    QVERIFY(wrong.open(QIODevice::WriteOnly));
    wrong.write("wrong\n");
    wrong.close();
    const QString logDir = dir.filePath(QStringLiteral("log"));
    QDir().mkpath(logDir);
    Broker broker(dir.path(), freePort(), passwords);
    // The broker is started only for rows that point at it. Other rows still get its unused port
    // number in the replacements below.
    if (std::any_of(args.begin(), args.end(), [](const QString& a) { return a.contains(QStringLiteral("%BROKER%")); })) {
        QVERIFY(broker.start());
    }
    // Refusals come before the port is opened: no converter there.
    const QString link = code == -1 ? dir.filePath(QStringLiteral("link")) : QStringLiteral("/nonexistent/tty");
    std::optional<Sim> sim;
    if (code == -1) sim.emplace(link);
    // Accepts every connection and closes it at once.
    QTcpServer slamming;
    QVERIFY(slamming.listen(QHostAddress::LocalHost));
    connect(&slamming, &QTcpServer::newConnection, this, [&slamming] {
        while (QTcpSocket* socket = slamming.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    for (QString& arg : args) {
        // Every placeholder is replaced in every argument. One argument may hold several.
        arg.replace(QStringLiteral("%SLAM%"), QString::number(slamming.serverPort()))
            .replace(QStringLiteral("%LINK%"), link)
            .replace(QStringLiteral("%BROKER%"), QString::number(broker.port()))
            .replace(QStringLiteral("%WRONG%"), wrong.fileName())
            .replace(QStringLiteral("%LOG%"), logDir);
    }
    Publish publish(args);
    if (code != -1) {
        // For refusing rows the process must end by itself with the given code and print exactly
        // one line.
        QCOMPARE(publish.finished(), code);
        QCOMPARE(publish.err(), message + QLatin1Char('\n'));
        return;
    }
    QVERIFY2(publish.stderrHas(message), qPrintable(publish.err()));
    // Rows that record must also show the serial link still working despite the failing network
    // side.
    if (args.contains(QStringLiteral("--record"))) QVERIFY(csvGrows(logDir));
    QCOMPARE(publish.terminate(), 0);
}

// One connection for both: each its own device, state and availability, and the run's
// availability that every entity also needs; losing one converter marks only that one.
void PublishEndToEnd::twoConvertersOnOneConnection() {
    QTemporaryDir dir;
    Broker broker(dir.path(), freePort());
    QVERIFY(broker.start());
    // Binding to port 0 lets the system pick a free port, which is then passed in `--signalk-udp`.
    QUdpSocket signalK;
    QVERIFY(signalK.bind(QHostAddress::LocalHost, 0));
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    // Serial 7 makes the second converter appear as qm03_0007, apart from the first's default
    // qm03_0042.
    const QStringList secondOptions{QStringLiteral("--eeprom"), eepromWithSerial(dir, QStringLiteral("e.txt"), 7)};
    Sim one(first);
    auto two = std::make_unique<Sim>(second, secondOptions);
    Subscriber sub(broker.port());
    Publish publish({QStringLiteral("--port"), first, QStringLiteral("--port"), second, QStringLiteral("--mqtt"),
                     QStringLiteral("127.0.0.1:%1").arg(broker.port()), QStringLiteral("--signalk-udp"),
                     QStringLiteral("127.0.0.1:%1").arg(signalK.localPort())});

    const auto any = [](const QByteArray&) { return true; };
    const auto is = [](const char* text) { return [text](const QByteArray& p) { return p == text; }; };
    // The run's own availability topic. It is shared by every entity of this run, unlike the
    // per-converter ones.
    const QByteArray run = "qm03/publisher/first/availability";
    QVERIFY(seen(sub, run, is("online")));
    for (const char* id : {"qm03_0042", "qm03_0007"}) {
        const QByteArray topic = "homeassistant/sensor/" + QByteArray(id) + "_output1_voltage/config";
        const auto config = seen(sub, topic, any);
        QVERIFY2(config, topic.constData());
        const QJsonObject o = object(*config);
        // Each converter is its own device. The config asks for both the converter's and the run's
        // availability, with mode "all", and not the single-topic form.
        QCOMPARE(o[QLatin1String("device")][QLatin1String("identifiers")].toArray(), QJsonArray{QLatin1String(id)});
        QCOMPARE(o[QLatin1String("availability")].toArray(),
                 (QJsonArray{QJsonObject{{"topic", "qm03/" + QString::fromLatin1(id) + "/availability"}},
                             QJsonObject{{"topic", QString::fromLatin1(run)}}}));
        QCOMPARE(o[QLatin1String("availability_mode")].toString(), QStringLiteral("all"));
        QVERIFY(!o.contains(QLatin1String("availability_topic")));
    }
    for (const auto& [id, serial] : {std::pair{"qm03_0042", "QM-03-0042"}, std::pair{"qm03_0007", "QM-03-0007"}}) {
        const QByteArray topic = "qm03/" + QByteArray(id);
        QVERIFY(seen(sub, topic + "/availability", is("online")));
        const auto state = seen(sub, topic + "/state", any);
        QVERIFY(state);
        QCOMPARE(object(*state)[QLatin1String("serial")].toString(), QString::fromLatin1(serial));
        QCOMPARE(object(*state)[QLatin1String("output1_voltage")].toDouble(), steady("CHA_VChargeBatt1US") / 1000);
    }
    // Signal K sources carry the serial's digits: "0007" for the second converter, "0042" for the
    // first.
    QVERIFY(QTest::qWaitFor([&] { return signalKSources(signalK).contains(QStringLiteral("0007")); }, deadlineMs));
    QVERIFY(QTest::qWaitFor([&] { return signalKSources(signalK).contains(QStringLiteral("0042")); }, deadlineMs));

    // The second switched off: it goes offline, the first goes on.
    two.reset();
    QVERIFY(sub.next("qm03/qm03_0007/availability", is("offline")));
    // Marks where the messages after the loss begin. Three further states from the first converter
    // must follow with no "offline" among them.
    const qsizetype lost = sub.messages.size();
    for (int i = 0; i < 3; ++i) QVERIFY(sub.next("qm03/qm03_0042/state", any));
    for (qsizetype i = lost; i < sub.messages.size(); ++i) {
        QVERIFY2(sub.messages[i].second != "offline", sub.messages[i].first.constData());
    }
    two = std::make_unique<Sim>(second, secondOptions);
    QVERIFY(sub.next("qm03/qm03_0007/availability", is("online")));
    // "published as" belongs to the cloned-serial warning. A converter that comes back with its
    // own serial must not trigger it.
    QVERIFY2(!publish.err().contains(QStringLiteral("published as")), qPrintable(publish.err()));

    // The program dies: its will takes every entity offline.
    publish.kill();
    QVERIFY(sub.next(run, is("offline")));
    // The next run does not hear the second: it marks it offline, as the dead run could not.
    two.reset();
    Publish again({QStringLiteral("--port"), first, QStringLiteral("--port"), second, QStringLiteral("--mqtt"),
                   QStringLiteral("127.0.0.1:%1").arg(broker.port())});
    QVERIFY(sub.next(run, is("online")));
    QVERIFY(sub.next("qm03/qm03_0007/availability", is("offline")));
    QCOMPARE(again.terminate(), 0);
    // A clean SIGTERM takes the remaining converter and then the run itself offline.
    QVERIFY(sub.next("qm03/qm03_0042/availability", is("offline")));
    QVERIFY(sub.next(run, is("offline")));
}

// Two converters with one serial number: the second is published under its port's name too.
void PublishEndToEnd::clonesOfOneImageAreKeptApart() {
    QTemporaryDir dir;
    Broker broker(dir.path(), freePort());
    QVERIFY(broker.start());
    QUdpSocket signalK;
    QVERIFY(signalK.bind(QHostAddress::LocalHost, 0));
    const QString first = dir.filePath(QStringLiteral("first"));
    // The second path's last component, ttyUSB1, becomes the suffix that tells the clone apart:
    // qm03_0042_ttyUSB1.
    const QString second = dir.filePath(QStringLiteral("ttyUSB1"));
    Sim one(first);
    // Both simulators keep the default serial, so the two converters answer alike.
    Sim two(second);
    Subscriber sub(broker.port());
    Publish publish({QStringLiteral("--port"), first, QStringLiteral("--port"), second, QStringLiteral("--mqtt"),
                     QStringLiteral("127.0.0.1:%1").arg(broker.port()), QStringLiteral("--signalk-udp"),
                     QStringLiteral("127.0.0.1:%1").arg(signalK.localPort())});
    const QString why = QStringLiteral("qm03: %1 answers with serial number QM-03-0042, as %2 does (converters cloned "
                                       "from one image?): it is published as qm03_0042_ttyUSB1 so that the two do not "
                                       "mix. Give each converter a serial number of its own (setting 29).\n")
                            .arg(second, first);
    QVERIFY2(publish.stderrHas(why), qPrintable(publish.err()));

    const auto any = [](const QByteArray&) { return true; };
    QVERIFY(seen(sub, "qm03/qm03_0042/state", any));
    QVERIFY(seen(sub, "qm03/qm03_0042_ttyUSB1/state", any));
    const auto config = seen(sub, "homeassistant/sensor/qm03_0042_ttyUSB1_power/config", any);
    QVERIFY(config);
    // The clone keeps the real serial_number but gets its own identifier and a name that includes
    // the port's name.
    QCOMPARE(object(*config)[QLatin1String("device")].toObject(),
             (QJsonObject{{"identifiers", QJsonArray{"qm03_0042_ttyUSB1"}},
                          {"name", "QM-03-0042 ttyUSB1"},
                          {"manufacturer", "Norvane"},
                          {"model", "QM-03"},
                          {"serial_number", "QM-03-0042"},
                          {"sw_version", "1.23"}}));
    QSet<QString> sources;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Gathered across passes because each call drains the pending datagrams.
            sources += signalKSources(signalK);
            return sources.contains(QStringLiteral("0042")) && sources.contains(QStringLiteral("0042_ttyUSB1"));
        },
        deadlineMs));
    QCOMPARE(publish.terminate(), 0);
    // The clone is reported once per run, however long it runs.
    QCOMPARE(publish.err().count(QStringLiteral("answers with serial number")), 1);
}

void PublishEndToEnd::aPluginThatCannotServeIsSaidBeforeAnyPort_data() {
    QTest::addColumn<QString>("plugin");  // what stands as plugins/qm03-publish.so: nothing, bytes or a file's copy
    QTest::addColumn<QString>("line");    // %PLUGIN% its path, %WHY% Qt's reason

    // An empty value: no plugins directory is made at all.
    QTest::newRow("missing") << QString()
                             << "qm03: Publishing is unavailable: its plugin %PLUGIN% is missing. Reinstall qm03 to get "
                                "it back.";
    QTest::newRow("not a library") << "bytes:not a plugin\n"
                                   << "qm03: Publishing is unavailable: its plugin %PLUGIN% could not be loaded (%WHY%). "
                                      "Reinstall qm03 to repair it.";
    // The test plugin built with another interface ID. It loads as a Qt plugin but is not the
    // publisher.
    QTest::newRow("another interface's") << "file:" QM03_OTHER_KIND_PLUGIN_PATH
                                         << "qm03: Publishing is unavailable: %PLUGIN% is not this version's plugin for "
                                            "it. Reinstall qm03 to repair it.";
}

// Exit 7 with one line that names the file and what to reinstall; 7, not 3, shows it came
// before the port (which does not exist) was opened.
void PublishEndToEnd::aPluginThatCannotServeIsSaidBeforeAnyPort() {
    QFETCH(QString, plugin);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString program = copyOfQm03(dir);
    QVERIFY(!program.isEmpty());
    const QString path = dir.filePath(QStringLiteral("bin/plugins/qm03-publish.so"));
    // The directory is created only when something is to be placed in it, so the "missing" row has
    // no plugins directory.
    if (!plugin.isEmpty()) QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin/plugins"))));
    if (plugin.startsWith(QStringLiteral("bytes:"))) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Drops the "bytes:" prefix and writes the rest as the plugin file.
        file.write(plugin.mid(6).toUtf8());
    } else if (plugin.startsWith(QStringLiteral("file:"))) {
        // Drops the "file:" prefix and copies that file into place.
        QVERIFY(QFile::copy(plugin.mid(5), path));
    }
    QPluginLoader loader(path);
    // Loading the same file in this process gives the reason text qm03 should quote. It is checked
    // only for rows that quote it.
    if (line.contains(QStringLiteral("%WHY%"))) QVERIFY(!loader.load());
    line.replace(QStringLiteral("%PLUGIN%"), path).replace(QStringLiteral("%WHY%"), loader.errorString());

    Publish publish({QStringLiteral("--port"), QStringLiteral("/nonexistent/tty"), QStringLiteral("--mqtt"),
                     QStringLiteral("127.0.0.1")},
                    program);
    // 7 and not 3: the plugin check fails before the nonexistent port is tried.
    QCOMPARE(publish.finished(), 7);
    QCOMPARE(publish.err(), line + QLatin1Char('\n'));
}

// A copy of qm03 with its plugin beside it: monitor maps none of the network's libraries,
// publish finds the plugin and maps the MQTT client's, and Qt Network never.
void PublishEndToEnd::onlyPublishMapsTheNetworksLibraries() {
    QTemporaryDir dir;
    const QString program = copyOfQm03(dir);
    QVERIFY(!program.isEmpty());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin/plugins"))));
    QVERIFY(QFile::copy(QStringLiteral(QM03_PUBLISH_PLUGIN_PATH), dir.filePath(QStringLiteral("bin/plugins/qm03-publish.so"))));
    const QString link = dir.filePath(QStringLiteral("link"));
    Sim sim(link);

    QProcess monitor;
    // The copied binary's monitor mode on the same simulated link.
    monitor.start(program, {QStringLiteral("monitor"), QStringLiteral("--port"), link});
    // A first line of output shows monitor is running and talking to the converter before its
    // mappings are read.
    QVERIFY(QTest::qWaitFor([&] { return monitor.canReadLine(); }, deadlineMs));
    // Monitor must map none of the network files, not even the plugin.
    QCOMPARE(networkFiles(monitor.processId()), QStringList());
    monitor.terminate();
    QVERIFY(monitor.waitForFinished(deadlineMs));
    QCOMPARE(monitor.exitCode(), 0);

    Broker broker(dir.path(), freePort());
    QVERIFY(broker.start());
    Publish publish({QStringLiteral("--port"), link, QStringLiteral("--mqtt"),
                     QStringLiteral("127.0.0.1:%1").arg(broker.port())},
                    program);
    QVERIFY2(publish.stderrHas(QStringLiteral("qm03: MQTT: publishing to")), qPrintable(publish.err()));
    // Sorted as `networkFiles` returns them. The plugin and the MQTT client's libraries are there,
    // and libQt6Network is not.
    QCOMPARE(networkFiles(publish.processId()),
             (QStringList{"libcrypto", "libmosquitto", "libssl", "qm03-publish"}));
    QCOMPARE(publish.terminate(), 0);
}

// A QCoreApplication main without GUI: these tests drive only processes and sockets.
QTEST_GUILESS_MAIN(PublishEndToEnd)
#include "publish_e2e_test.moc"
