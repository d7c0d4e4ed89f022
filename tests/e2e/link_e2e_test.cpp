// The window's link against the simulated converter on a pseudo-terminal, in real
// time: connect, frames decoded into the record, and the fall back to 9600 baud.
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "app/window_main.h"

using namespace qm03app;

namespace {

class NoSystemPorts : public PortEnumerator {
public:
    QList<PortDevice> ports() const override { return {}; }
};

class RecordedMessages : public MessageBoxes {
public:
    QStringList texts;
    void showMessage(const QString& text, const QString&) override { texts << text; }
};

class NoBrowser : public UrlOpener {
public:
    void open(const QUrl&) override {}
};

// The simulator as a child process; its first line names its port.
class Simulator {
public:
    explicit Simulator(const QStringList& options) {
        process_.setProgram(QStringLiteral(QM03_SIM_PATH));
        process_.setArguments(options);
        process_.start();
        if (!process_.waitForStarted(5000)) return;
        QByteArray line;
        while (!line.contains('\n') && process_.waitForReadyRead(5000)) line += process_.readLine();
        line = line.trimmed();
        if (line.startsWith("PORT ")) port_ = QString::fromLocal8Bit(line.mid(5));
    }
    ~Simulator() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.write("quit\n");
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    QString port() const { return port_; }

private:
    QProcess process_;
    QString port_;
};

// A window whose only port is the simulator's, given as on the command line.
struct Session {
    explicit Session(const QString& port)
        : resources([] { return std::string("/nonexistent-resources"); }),
          window(WindowEnvironment{clock, ports, messages, browser, resources, {port}}) {}

    bool connect() {
        window.PortListUpdater_Action();
        if (window.SerialPortsPopupMenu->count() != 1) return false;
        window.ConnectButton->click();
        return window.isConnected();
    }

    qm03::SteadyClock clock;
    NoSystemPorts ports;
    RecordedMessages messages;
    NoBrowser browser;
    qm03::ResourcesFolder resources;
    WindowMain window;
};

}  // namespace

class LinkE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void framesAreDecodedAt57600();
    void silenceAt57600FallsBackTo9600();
};

void LinkE2eTest::initTestCase() {
    if (!QFileInfo::exists(QStringLiteral(QM03_SIM_PATH))) QSKIP("the simulator is not built");
}

void LinkE2eTest::framesAreDecodedAt57600() {
    Simulator sim({"--steady"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    Session session(sim.port());
    WindowMain& w = session.window;
    QCOMPARE(w.SerialPortsPopupMenu->count(), 0);
    QVERIFY(session.connect());
    QVERIFY(session.messages.texts.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(w.record.CHA_VChargeBatt1US, qm03::i64{12500}, 5000);
    QCOMPARE(w.LabelUSBBaudRate->text(), QStringLiteral("BaudRate : 57600bps"));
    QCOMPARE(w.record.StatutRS232, qm03::i64{0});

    w.ConnectButton->click();
    QVERIFY(!w.isConnected());
    QVERIFY(!w.SerialConnection1.isOpen());
}

void LinkE2eTest::silenceAt57600FallsBackTo9600() {
    Simulator sim({"--steady", "--only-9600"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    Session session(sim.port());
    WindowMain& w = session.window;
    QVERIFY(session.connect());

    // The fallback is due 3 s after connecting; allow for a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(w.LabelUSBBaudRate->text(), QStringLiteral("BaudRate : 9600bps"), 8000);
    QCOMPARE(w.SerialConnection1.baudRate(), 9600);
    QVERIFY(w.TempoSettings.isActive());
    w.record.CHA_VChargeBatt1US = 0;
    QTRY_COMPARE_WITH_TIMEOUT(w.record.CHA_VChargeBatt1US, qm03::i64{12500}, 5000);
}

QTEST_MAIN(LinkE2eTest)
#include "link_e2e_test.moc"
