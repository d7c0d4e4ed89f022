// The window's link against the simulated converter on a pseudo-terminal, in real
// time: connect, frames decoded into the record, and the fall back to 9600 baud.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "e2e_session.h"
#include "link/requests.h"
#include "window_driver.h"

using namespace qm03app;
using namespace qm03app::test;


class LinkE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void framesAreDecodedAt57600();
    void everyFrameIsDecodedAt450PerSecondAndRequestsStillGoOut();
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

// The port is read on the reception tick, not on every arrival: at the highest rate a
// converter streams, every frame must still be decoded, none left waiting, and a request
// must still go out after a frame and be answered.
void LinkE2eTest::everyFrameIsDecodedAt450PerSecondAndRequestsStillGoOut() {
    // A busy machine may fall a few hundred bytes behind; the simulator keeps them for it.
    Simulator sim({"--steady", "--silent", "--rate", "450", "--backlog", "65536"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    WindowOnSimulator e2e(sim.port());
    QVERIFY(e2e.connect());
    Session& session = e2e.session();
    QSignalSpy frames(&session, &Session::dataFrameReceived);
    QSignalSpy settings(&session, &Session::settingReceived);

    sim.command("talk");
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 100, 5000);
    session.request(&session, qm03::ConverterRequest::read(29));
    QTRY_COMPARE_WITH_TIMEOUT(settings.count(), 1, 2000);
    QCOMPARE(settings.first(), QVariantList({29, qint64{42}}));
    QTest::qWait(1500);
    // Keeping up: a reader that fell behind would be hundreds of frames back by now; a
    // quarter of a second's worth allows for a busy machine.
    sim.command("silent");
    const qint64 sent = sim.stats().value("frames", -1);
    QVERIFY2(frames.count() >= sent - 113, qPrintable(QStringLiteral("%1 of %2").arg(frames.count()).arg(sent)));
    QTRY_VERIFY_WITH_TIMEOUT(!timer(session, "receptionTimer").isActive(), 2000);
    QCOMPARE(qint64(frames.count()), sent);
    QCOMPARE(session.port().bytesAvailable(), 0u);
    QList<int> perType(9, 0);
    for (const QList<QVariant>& frame : frames) ++perType[frame.first().toInt()];
    for (int type = 0; type < 9; ++type) QVERIFY2(perType[type] >= sent / 9, qPrintable(QString::number(type)));
    QCOMPARE(session.record().CHA_VChargeBatt1US, qm03::i64{12500});
    QCOMPARE(ui(e2e.window).baudRateText(), QStringLiteral("BaudRate : 57600bps"));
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
    e2e.session().recordForTesting().CHA_VChargeBatt1US = 0;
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
