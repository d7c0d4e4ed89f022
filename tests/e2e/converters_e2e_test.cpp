// Several simulated converters in one window, in real time: two streaming at the highest
// rate a converter sends, every frame of both decoded into its own converter's record
// while one has its settings read; one unplugged while the other streams; the whole hub
// unplugged. Each comes back by itself.
#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/converter_list.h"
#include "e2e_session.h"
#include "window_driver.h"

using namespace qm03app;
using namespace qm03app::test;

namespace {

// A window whose ports are the simulators', the first connected with Connect, the others
// through File › Connect another converter…; no settings read starts by itself.
struct WindowOnSimulators {
    explicit WindowOnSimulators(const QStringList& ports)
        : resources([] { return std::string("/nonexistent-resources"); }),
          window(Environment{clock, devices, messages, browser, resources, calendar, ports,
                             QStringLiteral(QM03_PLUGINS_DIR)}),
          ports_(ports) {}

    bool connectAll() {
        window.session().refreshPortList();
        window.findChild<QComboBox*>(QStringLiteral("portPopup"))->setCurrentIndex(0);
        ui(window).pressConnect();
        for (qsizetype i = 1; i < ports_.size(); ++i) {
            if (!window.converters().connectAnother(ports_[i])) return false;
        }
        for (std::size_t i = 0; i < window.converters().size(); ++i) {
            timer(session(i), "settlingTimer").stop();
            if (!session(i).isConnected()) return false;
        }
        return window.converters().size() == static_cast<std::size_t>(ports_.size());
    }
    Session& session(std::size_t i) { return window.converters().unit(i).session(); }

    qm03::SteadyClock clock;
    FakePorts devices;
    FakeMessages messages;
    FakeUrls browser;
    FakeCalendar calendar;
    qm03::ResourcesFolder resources;
    MainWindow window;

private:
    QStringList ports_;
};

// Every data frame the simulator sent has been decoded, and nothing waits unread.
void verifyEveryFrameDecoded(Simulator& sim, Session& session, const QSignalSpy& frames) {
    const qint64 sent = sim.stats().value("frames", -1);
    QTRY_VERIFY_WITH_TIMEOUT(!timer(session, "receptionTimer").isActive(), 2000);
    QCOMPARE(qint64(frames.count()), sent);
    QCOMPARE(session.port().bytesAvailable(), 0u);
}

}  // namespace

class ConvertersE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void twoConvertersAt450FramesPerSecondEachDecodedIntoItsOwn();
    void oneUnpluggedWhileTheOtherStreamsComesBackByItself();
    void aWholeHubUnpluggedComesBackConverterByConverter();
};

void ConvertersE2eTest::initTestCase() {
    if (!QFileInfo::exists(QStringLiteral(QM03_SIM_PATH))) QSKIP("the simulator is not built");
}

void ConvertersE2eTest::twoConvertersAt450FramesPerSecondEachDecodedIntoItsOwn() {
    // Told apart by their serial numbers and by the protocol version's bus voltage.
    // A busy machine may fall a few hundred bytes behind; the simulators keep them for it.
    Simulator simA({"--steady", "--silent", "--rate", "450", "--backlog", "65536"});
    Simulator simB({"--steady", "--silent", "--rate", "450", "--backlog", "65536", "--protocol", "1"});
    QVERIFY2(!simA.port().isEmpty() && !simB.port().isEmpty(), "a simulator named no port");
    simB.command("set 29 43");
    WindowOnSimulators e2e({simA.port(), simB.port()});
    QVERIFY(e2e.connectAll());
    Session& a = e2e.session(0);
    Session& b = e2e.session(1);
    QSignalSpy framesA(&a, &Session::dataFrameReceived);
    QSignalSpy framesB(&b, &Session::dataFrameReceived);

    simA.command("talk");
    simB.command("talk");
    QTRY_VERIFY_WITH_TIMEOUT(framesA.count() > 100 && framesB.count() > 100, 5000);

    // A's whole settings read, one request at a time, while both stream.
    SettingsEditor& editorA = e2e.window.converters().unit(0).settingsEditor();
    editorA.startRead();
    QTRY_VERIFY_WITH_TIMEOUT(editorA.readCompleted(), 30000);
    // Keeping up: a reader that fell behind would be hundreds of frames back by now; a
    // quarter of a second's worth allows for a busy machine.
    simA.command("silent");
    simB.command("silent");
    for (auto [sim, frames] : {std::pair{&simA, &framesA}, std::pair{&simB, &framesB}}) {
        const qint64 sent = sim->stats().value("frames", -1);
        QVERIFY2(frames->count() >= sent - 113, qPrintable(QStringLiteral("%1 of %2").arg(frames->count()).arg(sent)));
    }
    verifyEveryFrameDecoded(simA, a, framesA);
    verifyEveryFrameDecoded(simB, b, framesB);

    QCOMPARE(a.record().SOU_VBusUL, qm03::i64{70536});
    QCOMPARE(b.record().SOU_VBusUL, qm03::i64{13000});
    QCOMPARE(a.status().serialNumber, std::optional<qm03::i64>{42});
    QCOMPARE(b.status().serialNumber, std::optional<qm03::i64>{43});
    QCOMPARE(qm03::settingValue(a.record(), 41), std::optional<qm03::i64>{14300});
    // Only A was asked for its settings; B was asked only who it is.
    QVERIFY(!e2e.window.converters().unit(1).settingsEditor().readCompleted());
    QVERIFY(simB.stats().value("reads") <= 4);
    QCOMPARE(e2e.window.converterList()->rowTexts(0).at(1), QStringLiteral("QM-03-0042"));
    QCOMPARE(e2e.window.converterList()->rowTexts(1).at(1), QStringLiteral("QM-03-0043"));
    QVERIFY(e2e.messages.texts.isEmpty());
}

void ConvertersE2eTest::oneUnpluggedWhileTheOtherStreamsComesBackByItself() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString linkA = folder.filePath(QStringLiteral("ttyQM03A"));
    auto simA = std::make_unique<Simulator>(QStringList{"--steady", "--link", linkA});
    Simulator simB({"--steady", "--silent", "--rate", "450"});
    QVERIFY2(!simA->port().isEmpty() && !simB.port().isEmpty(), "a simulator named no port");
    WindowOnSimulators e2e({linkA, simB.port()});
    QVERIFY(e2e.connectAll());
    Session& a = e2e.session(0);
    Session& b = e2e.session(1);
    QSignalSpy framesB(&b, &Session::dataFrameReceived);
    simB.command("talk");
    QTRY_COMPARE_WITH_TIMEOUT(a.record().CHA_VChargeBatt1US, qm03::i64{12500}, 5000);

    simA.reset();
    QTRY_COMPARE_WITH_TIMEOUT(a.state(), ConnectionState::WaitingForDevice, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(a.record().CHA_VChargeBatt1US, qm03::i64{-1}, 5000);  // A's data watch
    QCOMPARE(e2e.window.converterList()->rowTexts(0).at(3), QStringLiteral("unplugged"));
    const int beforeReplug = static_cast<int>(framesB.count());

    simA = std::make_unique<Simulator>(QStringList{"--steady", "--link", linkA});
    QVERIFY2(!simA->port().isEmpty(), "the new simulator named no port");
    QTRY_COMPARE_WITH_TIMEOUT(a.state(), ConnectionState::Connected, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(a.record().CHA_VChargeBatt1US, qm03::i64{12500}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(e2e.window.converterList()->rowTexts(0).at(3), QStringLiteral("live"), 3000);

    // B never stopped: every frame it sent through A's absence and return was decoded.
    simB.command("silent");
    verifyEveryFrameDecoded(simB, b, framesB);
    QVERIFY(framesB.count() > beforeReplug);
    QVERIFY(b.isConnected());
    QVERIFY(e2e.messages.texts.isEmpty());
}

void ConvertersE2eTest::aWholeHubUnpluggedComesBackConverterByConverter() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList links{folder.filePath(QStringLiteral("ttyQM03A")), folder.filePath(QStringLiteral("ttyQM03B"))};
    std::vector<std::unique_ptr<Simulator>> sims;
    const auto plugIn = [&sims](const QString& link) {
        sims.push_back(std::make_unique<Simulator>(QStringList{"--steady", "--link", link}));
    };
    for (const QString& link : links) plugIn(link);
    WindowOnSimulators e2e(links);
    QVERIFY(e2e.connectAll());

    sims.clear();
    for (std::size_t i = 0; i < 2; ++i) {
        QTRY_COMPARE_WITH_TIMEOUT(e2e.session(i).state(), ConnectionState::WaitingForDevice, 5000);
    }
    QCOMPARE(e2e.window.converters().size(), std::size_t{2});

    for (const QString& link : links) plugIn(link);
    for (std::size_t i = 0; i < 2; ++i) {
        QTRY_COMPARE_WITH_TIMEOUT(e2e.session(i).state(), ConnectionState::Connected, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(e2e.session(i).isLive(), 5000);
        QCOMPARE(e2e.session(i).devicePath(), links[static_cast<qsizetype>(i)]);
    }
    QVERIFY(e2e.messages.texts.isEmpty());
}

QTEST_MAIN(ConvertersE2eTest)
#include "converters_e2e_test.moc"
