// The Publishing dialog, its settings and password, and the desktop's fault alerts,
// on a private session bus that has no keyring and a notification server of the test's.
// The File menu that reaches them loads the plugin (plugins_test.cpp).
#include <QDBusConnection>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/fault_alerts.h"
#include "app/plugins/publishing_control.h"
#include "app/publishing_dialog.h"
#include "harness.h"
#include "private_session_bus.h"

namespace qm03app::test {

// Stands in for the desktop's notification server and remembers what it was asked to show.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString summary;
        QString body;
        uchar urgency = 0;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString& /*app*/, uint /*replaces*/, const QString& /*icon*/, const QString& summary,
                const QString& body, const QStringList& /*actions*/, const QVariantMap& hints, int /*timeout*/) {
        shown.append({summary, body, hints.value(QStringLiteral("urgency")).value<uchar>()});
        return static_cast<uint>(shown.size());
    }
};

}  // namespace qm03app::test

Q_DECLARE_METATYPE(qm03app::PublishingSettings)

namespace qm03app::test {

namespace {

const qm03::ActiveBit overTemperature{"over_temperature", qm03::BitSeverity::Alarm, "OVER TEMPERATURE"};
const qm03::ActiveBit lowInput{"low_input", qm03::BitSeverity::Warning, "LOW INPUT"};
const qm03::ActiveBit charging{"charging", qm03::BitSeverity::State, "CHARGING"};

qm03::ConverterStatus statusWith(std::vector<qm03::ActiveBit> bits) {
    qm03::ConverterStatus status;
    status.telemetryLive = true;
    status.serialNumber = 42;
    status.bits = std::move(bits);
    return status;
}

PublishingSettings mqttAt(const QString& address) {
    PublishingSettings s;
    s.mqttOn = true;
    s.mqttAddress = address;
    return s;
}

QString settingsFileText() {
    QFile file(QSettings().fileName());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

template <typename Control>
Control* field(QWidget& dialog, const char* name) {
    auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
    if (!control) qFatal("no field named %s", name);
    return control;
}

}  // namespace

class PublishingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void settingsAreCheckedByTheCore_data();
    void settingsAreCheckedByTheCore();
    void tlsWithoutAPortMeansMqttsOwnAndThePrefixIsPassedOn();
    void settingsComeBackAsSavedWithoutThePassword();
    void withoutAKeyringThePasswordIsAskedForEachRun();
    void theDialogRefusesWhatCannotBeUsedAndAppliesTheRest();
    void eachOnsetAndSilenceIsNotifiedOnce();
    void noAlertsWhileTurnedOffOrWithoutABus();
    void everyConverterIsWatchedAndNamed();

private:
    TestDesktop desktop_;
    std::unique_ptr<QDBusConnection> serverBus_;
    NotificationServer server_;
};

void PublishingTest::initTestCase() {
    QVERIFY(desktop_.setUp());
    serverBus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(desktop_.busAddress(), QStringLiteral("server")));
    QVERIFY(serverBus_->isConnected());
    QVERIFY(serverBus_->registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(serverBus_->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server_,
                                       QDBusConnection::ExportAllSlots));
}

void PublishingTest::init() {
    QSettings().clear();
    server_.shown.clear();
}

void PublishingTest::settingsAreCheckedByTheCore_data() {
    QTest::addColumn<PublishingSettings>("settings");
    QTest::addColumn<QString>("problem");
    PublishingSettings off;
    QTest::newRow("nothing on") << off << QString();
    QTest::newRow("MQTT host alone") << mqttAt("broker.local") << QString();
    QTest::newRow("MQTT with a port") << mqttAt("[::1]:1884") << QString();
    QTest::newRow("MQTT empty") << mqttAt("") << QStringLiteral("MQTT broker: the host is empty");
    QTest::newRow("MQTT scheme") << mqttAt("mqtt://broker")
                                 << QStringLiteral("MQTT broker: give the host without a scheme such as mqtt://");
    PublishingSettings noBase = mqttAt("broker");
    noBase.mqttBase.clear();
    QTest::newRow("empty base topic") << noBase << QStringLiteral("Base topic: the base topic is empty");
    PublishingSettings wildPrefix = mqttAt("broker");
    wildPrefix.discoveryPrefix = QStringLiteral("home/+");
    QTest::newRow("discovery prefix with a wildcard")
        << wildPrefix << QStringLiteral("Discovery prefix: the discovery prefix holds the wildcard '+'");
    PublishingSettings missingCa = mqttAt("broker");
    missingCa.mqttTls = true;
    missingCa.mqttCaFile = QStringLiteral("/nonexistent/ca.pem");
    QTest::newRow("unreadable CA file") << missingCa << QStringLiteral("CA file: cannot be read");
    PublishingSettings caWithoutTls = missingCa;
    caWithoutTls.mqttTls = false;
    QTest::newRow("CA file while TLS is off") << caWithoutTls << QString();
    PublishingSettings signalK;
    signalK.signalKOn = true;
    signalK.signalKAddress = QStringLiteral("10.0.0.5");
    QTest::newRow("Signal K without a port") << signalK << QStringLiteral("Signal K: the port is missing: give HOST:PORT");
    signalK.signalKAddress = QStringLiteral("10.0.0.5:55555");
    QTest::newRow("Signal K") << signalK << QString();
    PublishingSettings badButOff = mqttAt("");
    badButOff.mqttOn = false;
    QTest::newRow("bad address while off") << badButOff << QString();
}

void PublishingTest::settingsAreCheckedByTheCore() {
    QFETCH(PublishingSettings, settings);
    QFETCH(QString, problem);
    QCOMPARE(settings.problem(), problem);
}

void PublishingTest::tlsWithoutAPortMeansMqttsOwnAndThePrefixIsPassedOn() {
    PublishingSettings settings = mqttAt(QStringLiteral("broker.local"));
    settings.mqttTls = true;
    settings.discoveryPrefix = QStringLiteral("ha/boat");
    const qm03publisher::PublisherOptions options = publisherOptions(settings, std::nullopt);
    QCOMPARE(options.mqtt->port, quint16(8883));
    QVERIFY(options.mqtt->tls);
    QCOMPARE(options.discoveryPrefix, std::string("ha/boat"));
    settings.mqttTls = false;
    QCOMPARE(publisherOptions(settings, std::nullopt).mqtt->port, quint16(1883));
}

void PublishingTest::settingsComeBackAsSavedWithoutThePassword() {
    SessionHarness h;
    PublishingControl control(h.session);
    PublishingSettings s = mqttAt("broker.example:8883");
    s.mqttUser = QStringLiteral("skipper");
    s.mqttBase = QStringLiteral("boat/qm03");
    s.mqttTls = true;
    s.signalKOn = true;
    s.signalKAddress = QStringLiteral("10.0.0.5:55555");
    s.signalKBatteries = true;
    s.alertsOn = false;
    control.apply(s, QStringLiteral("hunter2-secret"));
    QCOMPARE(PublishingSettings::load(QSettings()), s);
    QSettings().sync();
    const QString text = settingsFileText();
    QVERIFY(text.contains(QLatin1String("skipper")));
    QVERIFY(!text.contains(QLatin1String("hunter2")));
    // The keyring is asked, finds none, and the password still is in no file.
    QTRY_COMPARE(control.keyring(), PublishingControl::Keyring::Missing);
    QVERIFY(!settingsFileText().contains(QLatin1String("hunter2")));
}

void PublishingTest::withoutAKeyringThePasswordIsAskedForEachRun() {
    {
        SessionHarness h;
        PublishingControl control(h.session);
        PublishingSettings s = mqttAt("127.0.0.1:1");
        s.mqttUser = QStringLiteral("skipper");
        control.apply(s, QStringLiteral("hunter2-secret"));
        // Given in this run: publishing waits only for the converter.
        QCOMPARE(control.statusLine(), QStringLiteral("waiting for the converter's serial number"));
        QVERIFY(control.publishing());
    }
    // The next run: the keyring has nothing, so the password is asked for again.
    SessionHarness h;
    PublishingControl control(h.session);
    control.startSaved();
    QTRY_COMPARE(control.statusLine(), QStringLiteral("waiting for the MQTT password (File › Publishing…)"));
    QCOMPARE(control.keyring(), PublishingControl::Keyring::Missing);
    QVERIFY(!control.publishing());

    PublishingDialog dialog(control);
    auto* note = field<QLabel>(dialog, "keyringNote");
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(), QStringLiteral("No keyring is running, so the password is not saved; it is asked for each time."));
    field<QLineEdit>(dialog, "mqttPassword")->setText(QStringLiteral("hunter2-secret"));
    dialog.accept();
    QCOMPARE(control.statusLine(), QStringLiteral("waiting for the converter's serial number"));
    QVERIFY(control.publishing());
}

void PublishingTest::theDialogRefusesWhatCannotBeUsedAndAppliesTheRest() {
    SessionHarness h;
    PublishingControl control(h.session);
    PublishingDialog dialog(control);
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    auto* problem = field<QLabel>(dialog, "problemLine");
    QVERIFY(ok->isEnabled());
    QCOMPARE(field<QLineEdit>(dialog, "mqttBaseTopic")->text(), QStringLiteral("qm03"));

    field<QCheckBox>(dialog, "signalKOn")->setChecked(true);
    field<QLineEdit>(dialog, "signalKAddress")->setText(QStringLiteral("10.0.0.5"));
    QVERIFY(!ok->isEnabled());
    QCOMPARE(problem->text(), QStringLiteral("Signal K: the port is missing: give HOST:PORT"));
    dialog.accept();
    QVERIFY(!control.publishing());

    field<QLineEdit>(dialog, "signalKAddress")->setText(QStringLiteral("10.0.0.5:55555"));
    field<QCheckBox>(dialog, "faultAlertsOn")->setChecked(false);
    QVERIFY(ok->isEnabled());
    QVERIFY(problem->isHidden());
    ok->click();
    PublishingSettings expected;
    expected.signalKOn = true;
    expected.signalKAddress = QStringLiteral("10.0.0.5:55555");
    expected.alertsOn = false;
    QCOMPARE(control.settings(), expected);
    QCOMPARE(PublishingSettings::load(QSettings()), expected);
    QCOMPARE(field<QLabel>(dialog, "publishingStatus")->text(), QStringLiteral("sending Signal K to 10.0.0.5:55555"));
}

void PublishingTest::eachOnsetAndSilenceIsNotifiedOnce() {
    SessionHarness h;
    FaultAlerts alerts(h.session, QDBusConnection::connectToBus(desktop_.busAddress(), QStringLiteral("alerts")));
    alerts.setEnabled(true);
    alerts.feed(statusWith({}), true);
    alerts.feed(statusWith({overTemperature, charging}), true);
    alerts.feed(statusWith({overTemperature, charging}), true);
    alerts.feed(statusWith({overTemperature, lowInput}), true);
    alerts.feed(statusWith({lowInput}), true);
    alerts.feed(statusWith({lowInput}), false);
    alerts.feed(statusWith({lowInput}), false);
    alerts.feed(statusWith({lowInput}), true);
    using Shown = NotificationServer::Shown;
    const QList<Shown> expected{
        {QStringLiteral("QM-03-0042: OVER TEMPERATURE"), QStringLiteral("Alarm on the converter"), 2},
        {QStringLiteral("QM-03-0042: LOW INPUT"), QStringLiteral("Warning on the converter"), 1},
        {QStringLiteral("QM-03-0042: fell silent"), QStringLiteral("No data from the converter."), 2},
        // Back after a silence: what is on is told again.
        {QStringLiteral("QM-03-0042: LOW INPUT"), QStringLiteral("Warning on the converter"), 1},
    };
    QTRY_COMPARE(server_.shown.size(), expected.size());
    QCOMPARE(server_.shown, expected);
}

void PublishingTest::noAlertsWhileTurnedOffOrWithoutABus() {
    SessionHarness h;
    FaultAlerts unconnected(h.session, QDBusConnection(QStringLiteral("no such bus")));
    unconnected.setEnabled(true);
    unconnected.feed(statusWith({overTemperature}), true);

    FaultAlerts alerts(h.session, QDBusConnection::connectToBus(desktop_.busAddress(), QStringLiteral("alerts")));
    alerts.setEnabled(false);
    alerts.feed(statusWith({}), true);
    alerts.feed(statusWith({overTemperature}), true);
    alerts.feed(statusWith({overTemperature}), false);
    alerts.setEnabled(true);
    alerts.feed(statusWith({lowInput}), true);
    // The last one shows that the ones before would have arrived by now.
    const QList<NotificationServer::Shown> expected{
        {QStringLiteral("QM-03-0042: LOW INPUT"), QStringLiteral("Warning on the converter"), 1}};
    QTRY_COMPARE(server_.shown.size(), expected.size());
    QCOMPARE(server_.shown, expected);
}

// Two converters on lines of the test's: each one's faults come from its own record,
// named by its serial number, or by its port while that is not known.
void PublishingTest::everyConverterIsWatchedAndNamed() {
    PseudoTerminal lineA, lineB;
    QVERIFY(lineA.ok() && lineB.ok());
    SessionHarness a({lineA.path()}), b({lineB.path()});
    FaultAlerts alerts(a.session, QDBusConnection::connectToBus(desktop_.busAddress(), QStringLiteral("alerts")));
    alerts.watch(b.session);
    alerts.setEnabled(true);
    connectSilently(a.session);
    connectSilently(b.session);
    // Fault byte 4 bit 1 on A (an alarm), byte 3 bit 0 on B (a warning); A tells its serial number.
    lineA.send(QByteArray::fromHex("08080000000002000100" "0A0D") + QByteArray::fromHex("1D02002A0A0D"));
    lineB.send(QByteArray::fromHex("08080000000100000100" "0A0D"));
    QTRY_VERIFY(a.session.isLive() && b.session.isLive() && a.session.status().serialNumber);

    alerts.tick();
    alerts.tick();
    using Shown = NotificationServer::Shown;
    const QList<Shown> expected{
        {QStringLiteral("QM-03-0042: OVER TEMPERATURE"), QStringLiteral("Alarm on the converter"), 2},
        {QStringLiteral("QM-03 on %1: CHARGE TO MIN").arg(lineB.path().mid(5)), QStringLiteral("Warning on the converter"), 1},
    };
    QTRY_COMPARE(server_.shown.size(), expected.size());
    QCOMPARE(server_.shown, expected);
}

}  // namespace qm03app::test

QTEST_MAIN(qm03app::test::PublishingTest)
#include "publishing_test.moc"
