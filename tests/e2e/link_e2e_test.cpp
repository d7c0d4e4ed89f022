// The window's link against the simulated converter on a pseudo-terminal, in real
// time: connect, frames decoded into the record, and the fall back to 9600 baud.
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "e2e_session.h"
#include "window_driver.h"

using namespace qm03app;
using namespace qm03app::test;


class LinkE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void framesAreDecodedAt57600();
    void silenceAt57600FallsBackTo9600();
    void unpluggedConverterComesBackWithoutAClick();
};

void LinkE2eTest::initTestCase() {
    if (!QFileInfo::exists(QStringLiteral(QM03_SIM_PATH))) QSKIP("the simulator is not built");
}

void LinkE2eTest::framesAreDecodedAt57600() {
    Simulator sim({"--steady"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    WindowOnSimulator e2e(sim.port());
    MainWindow& w = e2e.window;
    QVERIFY(ui(w).portRows().isEmpty());
    QVERIFY(e2e.connect());
    QVERIFY(e2e.messages.texts.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(e2e.session().record().CHA_VChargeBatt1US, qm03::i64{12500}, 5000);
    QCOMPARE(ui(w).baudRateText(), QStringLiteral("BaudRate : 57600bps"));
    QCOMPARE(e2e.session().record().StatutRS232, qm03::i64{0});

    ui(w).pressConnect();
    QVERIFY(!e2e.session().isConnected());
    QVERIFY(!e2e.session().port().isOpen());
}

void LinkE2eTest::silenceAt57600FallsBackTo9600() {
    Simulator sim({"--steady", "--only-9600"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    WindowOnSimulator e2e(sim.port());
    QVERIFY(e2e.connect());

    // The fallback is due 3 s after connecting; allow for a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(ui(e2e.window).baudRateText(), QStringLiteral("BaudRate : 9600bps"), 8000);
    QCOMPARE(e2e.session().port().baudRate(), 9600);
    QVERIFY(timer(e2e.session(), "settlingTimer").isActive());
    e2e.session().record().CHA_VChargeBatt1US = 0;
    QTRY_COMPARE_WITH_TIMEOUT(e2e.session().record().CHA_VChargeBatt1US, qm03::i64{12500}, 5000);
}

void LinkE2eTest::unpluggedConverterComesBackWithoutAClick() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString link = folder.filePath(QStringLiteral("ttyQM03"));
    auto sim = std::make_unique<Simulator>(QStringList{"--steady", "--link", link});
    QVERIFY2(!sim->port().isEmpty(), "the simulator named no port");
    WindowOnSimulator e2e(link);
    QVERIFY(e2e.connect());
    Session& session = e2e.session();
    QTRY_COMPARE_WITH_TIMEOUT(session.record().CHA_VChargeBatt1US, qm03::i64{12500}, 5000);

    // Unplugged: the port is closed at once, so nothing keeps waking the program.
    sim.reset();
    QTRY_COMPARE_WITH_TIMEOUT(session.state(), ConnectionState::WaitingForDevice, 5000);
    QVERIFY(!session.port().isOpen());
    QCOMPARE(ui(e2e.window).connectCaption(), QStringLiteral("Disconnect"));
    QTRY_COMPARE_WITH_TIMEOUT(session.record().CHA_VChargeBatt1US, qm03::i64{-1}, 5000);  // the data watch

    // A new converter on the same device path: frames come in again without a click.
    sim = std::make_unique<Simulator>(QStringList{"--steady", "--link", link});
    QVERIFY2(!sim->port().isEmpty(), "the second simulator named no port");
    QTRY_COMPARE_WITH_TIMEOUT(session.state(), ConnectionState::Connected, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(session.record().CHA_VChargeBatt1US, qm03::i64{12500}, 5000);
    QCOMPARE(ui(e2e.window).baudRateText(), QStringLiteral("BaudRate : 57600bps"));
    QVERIFY(e2e.messages.texts.isEmpty());
}

QTEST_MAIN(LinkE2eTest)
#include "link_e2e_test.moc"
