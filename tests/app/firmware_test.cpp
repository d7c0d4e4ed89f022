// The Firmware page (the dialog, the drops, the read-only path) and the
// firmware run in the window with a scripted programmer: a broken file is refused
// before anything starts; the link lets go of the port, Connect stays disabled, the
// output and progress are shown, and the link comes back.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QtTest>

#include <csignal>

#include "app/firmware_page.h"
#include "engine/firmware_run.h"
#include "engine/signal_watch.h"
#include "harness.h"
#include "window_driver.h"

using namespace qm03app;
using namespace qm03app::test;

namespace {

// ---- Choosing the file ----

struct PageWithDialog {
    PageWithDialog() : page([] { return QStringLiteral("/home/ann/Documents"); }) {
        page.setChooser([this](const FirmwareDialogRequest& request, QWidget*) {
            requests << request;
            return answer;
        });
    }
    QLineEdit* field() { return page.findChild<QLineEdit*>(QStringLiteral("firmwarePathField")); }

    FirmwarePage page;
    QList<FirmwareDialogRequest> requests;
    QString answer;  // what the user picks; empty: cancelled
};

QMimeData* filesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Drags `data` over the field and drops it; returns whether the field took the drag.
bool dropOn(QLineEdit* field, QMimeData* data) {
    const QPoint centre = field->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    const bool accepted = enter.isAccepted();
    if (accepted) {
        QDropEvent drop(QPointF(centre), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &drop);
    }
    delete data;
    return accepted;
}

// A .hex file's path of exactly `length` characters, in folders of at most 100.
QString hexPathOfLength(int length) {
    QString path = QStringLiteral("/home/ann/qm03 v2");
    while (path.size() < length - 4) path += (path.size() % 101 == 100) ? QLatin1Char('/') : QLatin1Char('x');
    if (path.endsWith(QLatin1Char('/'))) path[path.size() - 1] = QLatin1Char('y');
    return path + QStringLiteral(".hex");
}

// ---- Flashing ----

// A programmer that prints one chunk per read and then exits, or keeps running.
class ScriptedProgrammer : public qm03::ChildProcess {
public:
    struct Log {
        QStringList calls;
        bool connectedAtStart = true;
        bool stoppedBeforeReconnection = false;
        qm03::ProgrammerCommand command;
    };
    ScriptedProgrammer(QStringList chunks, bool exitsAtEnd, Log& log, Session& session)
        : chunks_(std::move(chunks)), exitsAtEnd_(exitsAtEnd), log_(log), session_(session) {}

    void start(const qm03::ProgrammerCommand& command) override {
        log_.calls << QStringLiteral("start");
        log_.command = command;
        log_.connectedAtStart = session_.port().isOpen();
    }
    std::string readOutput() override {
        if (!log_.calls.endsWith(QStringLiteral("read"))) log_.calls << QStringLiteral("read");
        if (chunks_.isEmpty()) return {};
        const std::string chunk = chunks_.takeFirst().toStdString();
        if (chunks_.isEmpty() && exitsAtEnd_) running_ = false;
        return chunk;
    }
    bool isRunning() override { return running_; }
    void terminate() override {
        log_.calls << QStringLiteral("terminate");
        running_ = false;
        log_.stoppedBeforeReconnection = !session_.port().isOpen();
    }
    void kill() override { log_.calls << QStringLiteral("kill"); }
    qm03::ChildExit exitStatus() const override { return {false, !running_, 0}; }

private:
    QStringList chunks_;
    bool exitsAtEnd_;
    Log& log_;
    Session& session_;
    bool running_ = true;
};

// The window on a pseudo-terminal, on the real clock (the run waits 500 ms and 2 s).
struct FlashingWindow {
    FlashingWindow()
        : resources([] { return std::string("/nonexistent-resources"); }),
          window(Environment{clock, ports, messages, urls, resources, calendar, {line.path()},
                             QStringLiteral("/nonexistent-plugins")}) {}

    void connect() {
        window.session().refreshPortList();
        ui(window).pressConnect();
        QVERIFY(window.session().isConnected());
        timer(window.session(), "settlingTimer").stop();
    }
    void script(QStringList chunks, bool exitsAtEnd) {
        window.firmwareRun().setChildFactory([this, chunks, exitsAtEnd] {
            return std::make_unique<ScriptedProgrammer>(chunks, exitsAtEnd, log, window.session());
        });
    }
    FirmwarePage& page() { return window.firmwarePage(); }

    PseudoTerminal line;
    qm03::SteadyClock clock;
    FakePorts ports;
    FakeMessages messages;
    FakeUrls urls;
    FakeCalendar calendar;
    qm03::ResourcesFolder resources;
    MainWindow window;
    ScriptedProgrammer::Log log;
};

// 500 ms before the launch, 2 s before the reconnection, and a loaded machine.
constexpr int runTimeout = 15000;

const QStringList writtenOutput = {
    "avrdude: reading input file /home/ann/fw.hex for flash\navrdude: writing 1000 bytes flash ...\n\nWriting | ",
    "#########################",
    "#########################",
    " | 100% 0.20s\n\navrdude: 1000 bytes of flash written\n\navrdude done.  Thank you.\n",
};

}  // namespace

class FirmwareTest : public QObject {
    Q_OBJECT
private slots:
    // Choosing the file
    void theDialogIsAskedWithItsTextsFilterAndDocumentsFolder();
    void aChosenFileFillsTheFieldAndEnablesProgram();
    void cancellingEmptiesTheFieldAndLeavesProgramAsItWas();
    void aDroppedHexFileFillsTheFieldAndOthersAreRefused();
    void theLastActionWins();
    void aLongPathArrivesWholeInTheFieldAndInProgram_data();
    void aLongPathArrivesWholeInTheFieldAndInProgram();
    void theFieldTakesNoTypingAndKeepsItsLook();
    void theProgressBarSitsInTheFreeBandAndIsHiddenAtStart();
    // Flashing
    void aBrokenFileIsRefusedBeforeAnythingStarts_data();
    void aBrokenFileIsRefusedBeforeAnythingStarts();
    void theSessionHoldsThePortForTheProgrammer();
    void aRunLetsGoOfThePortShowsTheOutputAndReconnects();
    void connectStaysDisabledThroughoutTheRun();
    void noPollingStepBeforeTheProgrammerIsStarted();
    void aTimeoutEndsTheRunAndTheProgrammerIsStoppedBeforeTheReconnection();
    void aMissingProgrammerIsSaidInPlainWords();
    void anInterruptedRunStopsTheProgrammerAndGivesThePortBack();
    void closingDuringARunAsksFirst_data();
    void closingDuringARunAsksFirst();
    void theOutputGoesAtTheEndWhateverTheCaretAndIsScrolledTo();
};

void FirmwareTest::theDialogIsAskedWithItsTextsFilterAndDocumentsFolder() {
    PageWithDialog p;
    p.page.pressSelect();
    QCOMPARE(p.requests.size(), 1);
    const FirmwareDialogRequest& r = p.requests.first();
    QCOMPARE(r.acceptText, QStringLiteral("Select File"));
    QCOMPARE(r.cancelText, QStringLiteral("Cancel Button"));
    QCOMPARE(r.suggestedName, QStringLiteral("Suggested Filename"));
    QCOMPARE(r.title, QStringLiteral("Title bar text"));
    QCOMPARE(r.prompt, QStringLiteral("Select Firmware File"));
    QCOMPARE(r.position, QPoint(50, 50));
    QCOMPARE(r.filter, QStringLiteral("hexType (*.hex *.HEX)"));
    QCOMPARE(r.folder, QStringLiteral("/home/ann/Documents"));
}

void FirmwareTest::aChosenFileFillsTheFieldAndEnablesProgram() {
    PageWithDialog p;
    QVERIFY(!p.page.programEnabled());
    p.answer = QStringLiteral("/home/ann/Documents/qm03 v2.hex");
    p.page.pressSelect();
    QCOMPARE(p.page.firmwarePath(), p.answer);
    QVERIFY(p.page.programEnabled());
}

void FirmwareTest::cancellingEmptiesTheFieldAndLeavesProgramAsItWas() {
    PageWithDialog p;
    p.page.pressSelect();  // cancelled at start
    QCOMPARE(p.page.firmwarePath(), QString());
    QVERIFY(!p.page.programEnabled());

    p.answer = QStringLiteral("/home/ann/fw.hex");
    p.page.pressSelect();
    p.answer.clear();
    p.page.pressSelect();  // cancelled after a choice
    QCOMPARE(p.page.firmwarePath(), QString());
    QVERIFY(p.page.programEnabled());
}

void FirmwareTest::aDroppedHexFileFillsTheFieldAndOthersAreRefused() {
    PageWithDialog p;
    QVERIFY(p.field()->acceptDrops());
    QVERIFY(!dropOn(p.field(), filesData({"/home/ann/notes.txt"})));
    QVERIFY(!dropOn(p.field(), filesData({"/home/ann/picture.png"})));
    auto* text = new QMimeData;
    text->setText(QStringLiteral("/home/ann/fw.hex"));
    QVERIFY(!dropOn(p.field(), text));
    QCOMPARE(p.page.firmwarePath(), QString());
    QVERIFY(!p.page.programEnabled());

    QVERIFY(dropOn(p.field(), filesData({"/home/ann/one.hex", "/home/ann/two.hex", "/home/ann/three.hex"})));
    QCOMPARE(p.page.firmwarePath(), QStringLiteral("/home/ann/one.hex"));
    QVERIFY(p.page.programEnabled());

    // The first file decides: a drag led by a text file is refused whole.
    QVERIFY(!dropOn(p.field(), filesData({"/home/ann/notes.txt", "/home/ann/two.hex"})));
    QCOMPARE(p.page.firmwarePath(), QStringLiteral("/home/ann/one.hex"));
    QVERIFY(dropOn(p.field(), filesData({"/home/ann/CAPS.HEX"})));
    QCOMPARE(p.page.firmwarePath(), QStringLiteral("/home/ann/CAPS.HEX"));
}

void FirmwareTest::theLastActionWins() {
    PageWithDialog p;
    p.answer = QStringLiteral("/home/ann/chosen.hex");
    p.page.pressSelect();
    QVERIFY(dropOn(p.field(), filesData({"/home/ann/dropped.hex"})));
    QCOMPARE(p.page.firmwarePath(), QStringLiteral("/home/ann/dropped.hex"));
    p.page.pressSelect();
    QCOMPARE(p.page.firmwarePath(), QStringLiteral("/home/ann/chosen.hex"));
}

void FirmwareTest::aLongPathArrivesWholeInTheFieldAndInProgram_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("dropped");
    for (int length : {299, 300, 301, 1000, 4095}) {
        for (bool dropped : {false, true}) {
            QTest::addRow("%d %s", length, dropped ? "dropped" : "chosen") << length << dropped;
        }
    }
}

void FirmwareTest::aLongPathArrivesWholeInTheFieldAndInProgram() {
    QFETCH(int, length);
    QFETCH(bool, dropped);
    const QString path = hexPathOfLength(length);
    QCOMPARE(path.size(), length);

    PageWithDialog p;
    if (dropped) {
        QVERIFY(dropOn(p.field(), filesData({path})));
    } else {
        p.answer = path;
        p.page.pressSelect();
    }
    QCOMPARE(p.field()->text(), path);

    // What the window hands to the run when Program is pressed.
    QStringList flashed;
    QObject::connect(&p.page, &FirmwarePage::programPressed, [&] { flashed << p.page.firmwarePath(); });
    p.page.pressProgram();
    QCOMPARE(flashed, QStringList({path}));
}

void FirmwareTest::theFieldTakesNoTypingAndKeepsItsLook() {
    PageWithDialog p;
    p.page.show();
    QLineEdit* field = p.field();
    QVERIFY(field->isReadOnly());
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("/typed.hex"));
    QCOMPARE(p.page.firmwarePath(), QString());
    QVERIFY(!p.page.programEnabled());
    QVERIFY(field->alignment() & Qt::AlignRight);
    QCOMPARE(field->placeholderText(), QStringLiteral("drop .hex file here"));
}

void FirmwareTest::theProgressBarSitsInTheFreeBandAndIsHiddenAtStart() {
    WindowHarness h;
    MainWindow& w = h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* bar = w.findChild<QProgressBar*>(QStringLiteral("programmerProgress"));
    QVERIFY(bar);
    QVERIFY(!w.firmwarePage().progressShown());
    const auto inContent = [&w](const QWidget* control) {
        return QRect(control->mapTo(w.centralWidget(), QPoint(0, 0)), control->size());
    };
    const QRect program = inContent(w.findChild<QWidget*>(QStringLiteral("programButton")));
    const QRect output = inContent(w.findChild<QWidget*>(QStringLiteral("programmerOutput")));
    const QRect band = inContent(bar);
    QCOMPARE(program, QRect(337, 246, 80, 20));
    QCOMPARE(output, QRect(4, 309, 714, 406));
    QVERIFY(band.top() > program.bottom());
    QVERIFY(band.bottom() < output.top());
}

void FirmwareTest::aBrokenFileIsRefusedBeforeAnythingStarts_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("dropped on the field") << true;
    QTest::newRow("chosen in the dialog") << false;
}

void FirmwareTest::aBrokenFileIsRefusedBeforeAnythingStarts() {
    QFETCH(bool, dropped);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A copy that stopped within its third line.
    const QString path = folder.filePath(QStringLiteral("qm03 v2.hex"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(":100000000C9472000C9497000C9497000C94970039\n"
                   ":100010000C9497000C9497000C9497000C94970004\n"
                   ":10002000");
    }
    FlashingWindow f;
    f.calendar.documents = folder.filePath(QStringLiteral("Documents"));
    f.connect();
    f.script(writtenOutput, true);
    // The pages open, and a completed read gives the run something to back up.
    tick(f.window.session(), "settlingTick");
    while (f.window.settingsEditor().isReading()) tick(f.window.settingsEditor(), "readStep");
    QVERIFY(f.window.settingsEditor().readCompleted());
    f.page().appendOutput(QStringLiteral("the last run's output\n"));

    if (dropped) {
        QVERIFY(dropOn(f.page().findChild<QLineEdit*>(QStringLiteral("firmwarePathField")), filesData({path})));
    } else {
        f.page().setChooser([&path](const FirmwareDialogRequest&, QWidget*) { return path; });
        f.page().pressSelect();
    }
    QVERIFY(f.page().programEnabled());
    QVERIFY(ui(f.window).pagesEnabled());
    f.page().pressProgram();

    QCOMPARE(f.page().outputText(),
             QStringLiteral("The file %1 is not an Intel HEX file: line 3 is not a HEX record.\n").arg(path));
    QVERIFY(!f.window.firmwareRun().isRunning());
    QVERIFY(f.log.calls.isEmpty());
    QVERIFY(f.window.session().isConnected());
    QVERIFY(f.window.session().port().isOpen());
    QVERIFY(ui(f.window).connectEnabled());
    QVERIFY(!QFileInfo::exists(f.calendar.documents + QStringLiteral("/QM-03 backups")));
    QVERIFY(f.messages.texts.isEmpty());
}

void FirmwareTest::theSessionHoldsThePortForTheProgrammer() {
    PseudoTerminal line;
    SessionHarness h({line.path()});
    Session& s = h.session;
    connectSilently(s);
    QVERIFY(s.port().isOpen());
    QCOMPARE(s.devicePath(), line.path());

    s.beginFlashing();
    QCOMPARE(s.state(), ConnectionState::Flashing);
    QVERIFY(!s.isConnected());
    QVERIFY(!s.port().isOpen());
    QVERIFY(timer(s, "portListTimer").isActive());
    QVERIFY(!timer(s, "refreshTimer").isActive());
    // What the Connect button does is nothing now.
    s.toggleConnection();
    QCOMPARE(s.state(), ConnectionState::Flashing);
    QVERIFY(!s.port().isOpen());
    // The device is still known after closing: the programmer is given it.
    QCOMPARE(s.devicePath(), line.path());

    s.endFlashing();
    QVERIFY(s.isConnected());
    QVERIFY(s.port().isOpen());
    QVERIFY(h.messages.texts.isEmpty());
    timer(s, "settlingTimer").stop();

    // Ending a run that never began does nothing; nor does one after the program closed.
    s.endFlashing();
    QVERIFY(s.isConnected());
    s.beginFlashing();
    s.shutDown();
    s.endFlashing();
    QVERIFY(!s.isConnected());
    QVERIFY(!s.port().isOpen());
}

void FirmwareTest::aRunLetsGoOfThePortShowsTheOutputAndReconnects() {
    FlashingWindow f;
    f.connect();
    f.script(writtenOutput, true);
    QSignalSpy states(&f.window.session(), &Session::stateChanged);
    f.page().appendOutput(QStringLiteral("the last run's output\n"));

    f.window.firmwareRun().start(QStringLiteral("/home/ann/fw.hex"));
    QVERIFY(f.window.session().isFlashing());
    QTRY_VERIFY_WITH_TIMEOUT(f.log.calls.contains(QStringLiteral("start")), runTimeout);
    QVERIFY(!f.log.connectedAtStart);
    QVERIFY(!f.page().outputText().contains(QStringLiteral("the last run's output")));
    QCOMPARE(f.log.command.arguments.back(), std::string("-Uflash:w:/home/ann/fw.hex:i"));
    QCOMPARE(f.log.command.program, std::string("avrdude"));
    QVERIFY(std::find(f.log.command.arguments.begin(), f.log.command.arguments.end(), f.line.path().toStdString()) !=
            f.log.command.arguments.end());

    QTRY_VERIFY_WITH_TIMEOUT(!f.window.firmwareRun().isRunning(), runTimeout);
    QVERIFY(f.window.session().isConnected());
    QVERIFY(f.window.session().port().isOpen());
    QCOMPARE(ui(f.window).connectCaption(), QStringLiteral("Disconnect"));
    QVERIFY(f.messages.texts.isEmpty());
    const QList<ConnectionState> seen = [&states] {
        QList<ConnectionState> list;
        for (const auto& args : states) list << args.at(0).value<ConnectionState>();
        return list;
    }();
    QCOMPARE(seen, (QList<ConnectionState>{ConnectionState::Flashing, ConnectionState::Disconnected,
                                           ConnectionState::Connected}));

    const QStringList lines = f.page().outputText().split('\n');
    QCOMPARE(lines.first(), QStringLiteral("No settings backup: no settings read has completed since connecting."));
    QVERIFY2(lines[1].startsWith(QStringLiteral("\"avrdude\" \"-patmega2560\"")), qPrintable(lines[1]));
    QVERIFY(lines[1].endsWith(QStringLiteral("\"-Uflash:w:/home/ann/fw.hex:i\"")));
    QVERIFY(f.page().outputText().contains(QStringLiteral("1000 bytes of flash written")));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("Firmware written."));
    QVERIFY(f.page().progressShown());
    QCOMPARE(f.page().progressValue(), 100);
    QCOMPARE(f.window.firmwareRun().lastEnd(), qm03::RunEnd::Exited);
    QVERIFY(!f.window.firmwareRun().lastStopped());
}

void FirmwareTest::connectStaysDisabledThroughoutTheRun() {
    FlashingWindow f;
    f.connect();
    // A programmer that prints nothing and runs until it is given up: this test ends it
    // itself, by the window's state, before that.
    f.script({}, false);
    QList<bool> connectEnabled;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { connectEnabled << ui(f.window).connectEnabled(); });
    watch.start(50);

    QTimer::singleShot(300, [&f] {
        // A port appears during the run: the list is rebuilt, and Connect stays disabled.
        f.ports.devices = {{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")}};
        f.window.session().refreshPortList();
        ui(f.window).pressConnect();
        f.window.session().toggleConnection();
    });
    f.window.firmwareRun().start(QStringLiteral("/home/ann/fw.hex"));
    QTRY_VERIFY_WITH_TIMEOUT(connectEnabled.size() > 20, runTimeout);
    QVERIFY(f.window.session().isFlashing());
    QVERIFY(!f.window.session().port().isOpen());
    QVERIFY(!connectEnabled.contains(true));
    QCOMPARE(ui(f.window).portRows().size(), 2);
    QVERIFY(f.messages.texts.isEmpty());
    QVERIFY(timer(f.window.firmwareRun(), "pollTimer").isActive());
    watch.stop();
}

void FirmwareTest::noPollingStepBeforeTheProgrammerIsStarted() {
    FlashingWindow f;
    f.connect();
    f.script(writtenOutput, true);
    QElapsedTimer clock;
    clock.start();
    // Returns at once: the wait before the launch runs on a timer, not in a loop.
    f.window.firmwareRun().start(QStringLiteral("/home/ann/fw.hex"));
    QVERIFY(!timer(f.window.firmwareRun(), "pollTimer").isActive());
    QVERIFY(f.log.calls.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(timer(f.window.firmwareRun(), "pollTimer").isActive(), runTimeout);
    QVERIFY(clock.elapsed() >= FirmwareRun::launchDelayMs);
    QCOMPARE(f.log.calls.first(), QStringLiteral("start"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.window.firmwareRun().isRunning(), runTimeout);
    QCOMPARE(f.log.calls.first(), QStringLiteral("start"));
}

void FirmwareTest::aTimeoutEndsTheRunAndTheProgrammerIsStoppedBeforeTheReconnection() {
    FlashingWindow f;
    f.connect();
    f.script({"avrdude error: timeout\n"}, false);
    QElapsedTimer clock;
    clock.start();
    f.window.firmwareRun().start(QStringLiteral("/home/ann/fw.hex"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.window.firmwareRun().isRunning(), runTimeout);
    QVERIFY(clock.elapsed() < 10000);  // at once, not after the 60 s guard
    QCOMPARE(f.window.firmwareRun().lastEnd(), qm03::RunEnd::TimeoutSeen);
    QVERIFY(f.window.firmwareRun().lastStopped());
    QVERIFY(f.log.calls.contains(QStringLiteral("terminate")));
    QVERIFY(f.log.stoppedBeforeReconnection);
    QVERIFY(f.window.session().isConnected());
    QVERIFY(f.page().outputText().endsWith(QStringLiteral(
        "The converter's bootloader did not answer. Check the cable and the selected port, then try again.\n")));
}

void FirmwareTest::aMissingProgrammerIsSaidInPlainWords() {
    QTemporaryDir resources;
    QVERIFY(resources.isValid());
    FlashingWindow f;
    f.connect();
    // Windows's avrdude.exe is looked for in the resources folder, where there is none,
    // and on a PATH without it: the real child process fails to start, and the run says
    // what to install in that system's words.
    f.resources = qm03::ResourcesFolder([path = resources.path().toStdString()] { return path; });
    qm03::Platform windows;
    windows.kind = qm03::PlatformKind::Windows;
    windows.path = resources.path().toStdString();
    f.window.firmwareRun().setPlatform(windows);
    f.window.firmwareRun().start(QStringLiteral("/home/ann/fw.hex"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.window.firmwareRun().isRunning(), runTimeout);
    QCOMPARE(f.window.firmwareRun().lastCommand().program, resources.path().toStdString() + "\\avrdude.exe");
    const std::string_view missing = qm03::kProgrammerMissingWindowsText;
    QVERIFY2(f.page().outputText().endsWith(
                 QString::fromUtf8(missing.data(), static_cast<qsizetype>(missing.size())) + QLatin1Char('\n')),
             qPrintable(f.page().outputText()));
    QVERIFY(f.window.session().isConnected());
}

void FirmwareTest::anInterruptedRunStopsTheProgrammerAndGivesThePortBack() {
    FlashingWindow f;
    f.connect();
    f.script({"avrdude: writing 1000 bytes flash ...\n"}, false);
    f.window.firmwareRun().start(QStringLiteral("/home/ann/fw.hex"));
    QTRY_VERIFY_WITH_TIMEOUT(timer(f.window.firmwareRun(), "pollTimer").isActive(), runTimeout);
    f.window.firmwareRun().interrupt();
    QTRY_VERIFY_WITH_TIMEOUT(!f.window.firmwareRun().isRunning(), runTimeout);
    QVERIFY(f.log.calls.contains(QStringLiteral("terminate")));
    QVERIFY(f.log.stoppedBeforeReconnection);
    QVERIFY(f.window.firmwareRun().lastStopped());
    QVERIFY(!f.window.firmwareRun().lastWritten());
    QVERIFY(f.window.session().isConnected());
    QVERIFY2(f.page().outputText().endsWith(
                 QStringLiteral("The firmware was not written. The programmer's messages above tell why.\n")),
             qPrintable(f.page().outputText()));
}

void FirmwareTest::closingDuringARunAsksFirst_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("answer");  // a button of the question, or the signal sent
    QTest::addColumn<bool>("closes");
    QTest::newRow("no run") << false << QString() << true;
    QTest::newRow("Keep Running") << true << QStringLiteral("Keep Running") << false;
    QTest::newRow("Close Anyway") << true << QStringLiteral("Close Anyway") << true;
    QTest::newRow("SIGTERM") << true << QStringLiteral("SIGTERM") << true;
}

void FirmwareTest::closingDuringARunAsksFirst() {
    QFETCH(bool, running);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    FlashingWindow f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.connect();
    // The program's own handling of SIGTERM, as main() sets it up.
    qm03engine::SignalWatch signalWatch;
    QObject::connect(&signalWatch, &qm03engine::SignalWatch::received, &f.window, &MainWindow::closeAnyway);
    if (running) {
        f.script({"avrdude: writing 1000 bytes flash ...\n"}, false);
        f.window.firmwareRun().start(QStringLiteral("/home/ann/fw.hex"));
        QTRY_VERIFY_WITH_TIMEOUT(timer(f.window.firmwareRun(), "pollTimer").isActive(), runTimeout);
    }

    if (answer == QStringLiteral("SIGTERM")) {
        ::raise(SIGTERM);
    } else {
        f.window.close();
    }
    if (running && answer != QStringLiteral("SIGTERM")) {
        QMessageBox* question = nullptr;
        QTRY_VERIFY((question = f.window.findChild<QMessageBox*>(QStringLiteral("closeDuringFlashQuestion"))));
        QCOMPARE(question->text(), QStringLiteral("A firmware update is running. Closing now interrupts it and can "
                                                  "leave the converter without working firmware."));
        QCOMPARE(question->defaultButton()->text(), QStringLiteral("Keep Running"));
        QVERIFY(f.window.isVisible());
        for (QAbstractButton* button : question->buttons()) {
            if (button->text() == answer) button->click();
        }
    }

    if (closes) {
        QTRY_VERIFY_WITH_TIMEOUT(!f.window.isVisible(), runTimeout);
    } else {
        QTRY_VERIFY(!f.window.findChild<QMessageBox*>(QStringLiteral("closeDuringFlashQuestion")));
        QVERIFY(f.window.isVisible());
        QVERIFY(timer(f.window.firmwareRun(), "pollTimer").isActive());
    }
    // A run is never cut off: it was stopped as its guard stops it, or it goes on.
    QCOMPARE(f.log.calls.contains(QStringLiteral("terminate")), running && closes);
    if (running && closes) QVERIFY(f.window.firmwareRun().lastStopped());
}

void FirmwareTest::theOutputGoesAtTheEndWhateverTheCaretAndIsScrolledTo() {
    FirmwarePage page([] { return QString(); });
    page.show();
    auto* output = page.findChild<QPlainTextEdit*>(QStringLiteral("programmerOutput"));
    for (int i = 0; i < 100; ++i) page.appendOutput(QStringLiteral("line %1\n").arg(i));
    QTextCursor caret = output->textCursor();
    caret.setPosition(0);
    output->setTextCursor(caret);
    page.appendOutput(QStringLiteral("the end"));
    QVERIFY(page.outputText().endsWith(QStringLiteral("line 99\nthe end")));
    QCOMPARE(output->verticalScrollBar()->value(), output->verticalScrollBar()->maximum());
    page.appendLastLine(QStringLiteral("Firmware written."));
    QVERIFY(page.outputText().endsWith(QStringLiteral("the end\nFirmware written.\n")));
}

QTEST_MAIN(FirmwareTest)
#include "firmware_test.moc"
