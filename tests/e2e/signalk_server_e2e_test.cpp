// qm03 publish against a real Signal K server: signalk-server from npm, installed in
// tests/signalk-server by its install.sh, with a "Signal K, UDP" data connection and no
// security. What the server makes of the deltas is read back over its REST API.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include "publish_processes.h"

using namespace publishtest;

namespace {

// Built at compile time from QM03_SIGNALK_SERVER_DIR. The test skips when this script or node is
// missing, so start() never runs without them.
const QString serverScript =
    QStringLiteral(QM03_SIGNALK_SERVER_DIR "/node_modules/signalk-server/bin/signalk-server");

// The server on local ports of the test's, its configuration in `dir`.
class SignalKServer {
public:
    // Writes settings.json into dir before the process exists, and start() passes dir as the -c
    // argument. One piped provider, id "qm03", takes deltas on udpPort. The HTTP port is not in
    // the settings: start() hands it over through the PORT environment variable. If the file
    // cannot be opened, nothing is written and the server starts without this connection.
    SignalKServer(const QString& dir, quint16 httpPort, quint16 udpPort) : dir_(dir), httpPort_(httpPort) {
        // Only the REST API and the UDP input: nothing that announces itself on the network
        // or listens on fixed ports.
        const QJsonObject udp{{QStringLiteral("type"), QStringLiteral("udp")}, {QStringLiteral("port"), udpPort}};
        // The options of the single providers/simple pipe element: type SignalK with udp
        // subOptions is the UDP input for Signal K deltas.
        const QJsonObject options{{QStringLiteral("logging"), false},
                                  {QStringLiteral("type"), QStringLiteral("SignalK")},
                                  {QStringLiteral("subOptions"), udp}};
        const QJsonObject connection{
            {QStringLiteral("id"), QStringLiteral("qm03")},
            {QStringLiteral("enabled"), true},
            {QStringLiteral("pipeElements"),
             QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("providers/simple")},
                                    {QStringLiteral("options"), options}}}}};
        // Interfaces not named here keep the server's defaults. The REST API has to stay on,
        // because start() and every check poll it.
        QJsonObject interfaces;
        for (const char* name : {"appstore", "logfiles", "mfd_webapp", "n2k-discovery", "nmea-tcp", "playground",
                                 "plugins", "tcp", "wasm", "webapps", "ws"}) {
            interfaces[QLatin1String(name)] = false;
        }
        const QJsonObject settings{{QStringLiteral("mdns"), false},
                                   {QStringLiteral("ssl"), false},
                                   {QStringLiteral("interfaces"), interfaces},
                                   {QStringLiteral("pipedProviders"), QJsonArray{connection}}};
        QFile file(dir_ + QStringLiteral("/settings.json"));
        if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(settings).toJson());
    }
    // Nothing to do if start() was never called or the server already exited. Otherwise it asks
    // first, allows 5 s, then kills, and waits up to 3 s more for the exit.
    ~SignalKServer() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(3000);
    }
    // The server counts as ready at the first successful GET of /signalk, polled until deadlineMs.
    // On a timeout this returns false and the destructor still stops the process.
    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PORT"), QString::number(httpPort_));
        process_.setProcessEnvironment(env);
        // The server's stderr shows in the test output. Its stdout is never read.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStandardPaths::findExecutable(QStringLiteral("node")),
                       {serverScript, QStringLiteral("-c"), dir_, QStringLiteral("--no-plugins"), QStringLiteral("--no-webapps")});
        // Each poll is itself a blocking get() of up to 5 s.
        return QTest::qWaitFor([this] { return get(QStringLiteral("/signalk")).has_value(); }, deadlineMs);
    }
    // GET of a path on the server, parsed; nothing on an error or a 404.
    std::optional<QJsonValue> get(const QString& path) {
        // Blocks by spinning the event loop in qWaitFor for up to 5 s. A reply still unfinished
        // then yields nothing and is deleted later all the same.
        QNetworkReply* reply = network_.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(httpPort_).arg(path))));
        (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
        std::optional<QJsonValue> value;
        if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
            const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
            // Any body that is not a JSON object, even one that does not parse, still counts as
            // found and comes back as an empty array.
            value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        }
        reply->deleteLater();
        return value;
    }
    // A leaf of vessels.self, as "electrical.chargers.qm030042out1.voltage".
    QJsonObject self(const QString& path) {
        QString slashes = path;
        slashes.replace(u'.', u'/');
        // Example: "electrical.chargers.qm030042out1.voltage" becomes GET
        // /signalk/v1/api/vessels/self/electrical/chargers/qm030042out1/voltage. A missing path,
        // or a reply that is not an object, gives an empty object, whose "value" is undefined.
        return get(QStringLiteral("/signalk/v1/api/vessels/self/") + slashes).value_or(QJsonValue()).toObject();
    }

private:
    QString dir_;
    quint16 httpPort_;
    QProcess process_;
    QNetworkAccessManager network_;
};

}  // namespace

class SignalKServerEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void valuesNotificationsAndGoodbye();
};

// The data flows from the simulator on the link, through the publisher reading it, into UDP deltas
// sent to the server's input. The server's REST view is then checked while publishing, and again
// after the publisher stops.
void SignalKServerEndToEnd::valuesNotificationsAndGoodbye() {
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || !QFileInfo::exists(serverScript)) {
        QSKIP("no node or no signalk-server: tests/signalk-server/install.sh installs it");
    }
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("server")));
    // The UDP port is kept because both the server and the publisher need it. The HTTP port goes
    // to the server alone.
    const quint16 udpPort = freePort();
    SignalKServer server(dir.filePath(QStringLiteral("server")), freePort(), udpPort);
    QVERIFY(server.start());
    const QString link = dir.filePath(QStringLiteral("link"));
    // These are declared after the server, so they are destroyed before it, and the temporary
    // directory outlives all three.
    Sim sim(link);
    Publish publish({QStringLiteral("--port"), link, QStringLiteral("--signalk-udp"), QStringLiteral("127.0.0.1:%1").arg(udpPort)});

    const QString charger = QStringLiteral("electrical.chargers.qm030042");
    // A string in out2.chargingMode is taken as the sign that deltas have arrived and been
    // applied.
    QVERIFY(QTest::qWaitFor([&] { return server.self(charger + "out2.chargingMode")[QLatin1String("value")].isString(); },
                            deadlineMs));
    // Each value as the server holds it: from the converter's own source.
    const QList<std::pair<QString, QJsonValue>> values = {
        {charger + "out1.voltage", 12.5},         {charger + "out1.current", 2},
        {charger + "out1.power", 25},             {charger + "out1.temperature", 298.45},
        {charger + "out1.chargingMode", QStringLiteral("acceptance")},
        {charger + "out2.voltage", 12},           {charger + "out2.current", 0.1},
        {charger + "out2.power", 1.2},            {charger + "out2.temperature", 298.45},
        {charger + "out2.chargingMode", QStringLiteral("acceptance")},
        {QStringLiteral("electrical.solar.qm030042.panelVoltage"), 18},
    };
    for (const auto& [path, value] : values) {
        const QJsonObject leaf = server.self(path);
        // Value and $source are compared as one object, so a failure shows both. "qm03.0042" is
        // the connection id "qm03" and the label "0042", the same source that is checked under
        // /sources/qm03/0042.
        QCOMPARE(QJsonObject({{QStringLiteral("value"), leaf[QLatin1String("value")]},
                              {QStringLiteral("$source"), leaf[QLatin1String("$source")]}}),
                 QJsonObject({{QStringLiteral("value"), value}, {QStringLiteral("$source"), QStringLiteral("qm03.0042")}}));
    }
    // Signal K has no power for a charger: the units and name came with the meta delta.
    const QJsonObject powerMeta = server.self(charger + "out1.power.meta");
    // The meta lives under the leaf's path plus "/meta".
    QCOMPARE(powerMeta[QLatin1String("units")].toString(), QStringLiteral("W"));
    QCOMPARE(powerMeta[QLatin1String("displayName")].toString(), QStringLiteral("QM-03-0042 output 1 power"));
    QVERIFY(server.get(QStringLiteral("/signalk/v1/api/sources/qm03/0042")).has_value());

    // A fault on when publishing started (the simulator's no batt#1) was announced.
    const QString notifications = QStringLiteral("notifications.electrical.chargers.qm030042.");
    // Copies only the fields under test. Missing ones stay undefined and make the comparison fail
    // visibly.
    const auto notified = [&](const char* key) {
        const QJsonObject leaf = server.self(notifications + QLatin1String(key));
        const QJsonObject value = leaf[QLatin1String("value")].toObject();
        return QJsonObject{{QStringLiteral("state"), value[QLatin1String("state")]},
                           {QStringLiteral("method"), value[QLatin1String("method")]},
                           {QStringLiteral("message"), value[QLatin1String("message")]},
                           {QStringLiteral("$source"), leaf[QLatin1String("$source")]}};
    };
    // Builds the notification expected from source qm03.0042. Passing "normal" with an empty
    // method array and an empty message matches a cleared one.
    const auto expected = [](const char* state, const QJsonArray& method, const char* message) {
        return QJsonObject{{QStringLiteral("state"), QLatin1String(state)},
                           {QStringLiteral("method"), method},
                           {QStringLiteral("message"), QLatin1String(message)},
                           {QStringLiteral("$source"), QStringLiteral("qm03.0042")}};
    };
    QCOMPARE(notified("noBatt1"), expected("warn", {QStringLiteral("visual")}, "QM-03-0042: NO BATT#1"));
    QCOMPARE(notified("chargeToMin"), expected("warn", {QStringLiteral("visual")}, "QM-03-0042: CHARGE TO MIN"));

    // Stopped: the server shows that nobody watches, and no longer a value or a fault.
    QCOMPARE(publish.terminate(), 0);
    // Polls the state alone until it turns warn, then compares the whole notification.
    QVERIFY(QTest::qWaitFor([&] { return notified("silent")[QLatin1String("state")] == QLatin1String("warn"); }, deadlineMs));
    QCOMPARE(notified("silent"), expected("warn", {QStringLiteral("visual")}, "QM-03-0042: NO DATA, publishing stopped"));
    // The server keeps a cleared notification as "normal".
    QCOMPARE(notified("noBatt1"), expected("normal", {}, ""));
    // After the goodbye, every value checked earlier must read null. The failing path is printed.
    for (const auto& [path, value] : values) QVERIFY2(server.self(path)[QLatin1String("value")].isNull(), qPrintable(path));
}

// No GUI application is created; the QCoreApplication event loop is enough for QProcess and
// QNetworkAccessManager.
QTEST_GUILESS_MAIN(SignalKServerEndToEnd)
#include "signalk_server_e2e_test.moc"
