// Several converters in one window, each on a pseudo-terminal the test writes to as its
// converter would: the list beside the unchanged pages, the pages following the row
// chosen, Disconnect ending the converter shown, the ports offered and refused, and the
// marks of a row (faults, the same serial number twice, an unplugged hub).
#include <QComboBox>
#include <QDockWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/bench_control.h"
#include "app/converter_list.h"
#include "app/settings_files.h"
#include "app/menu_bar.h"
#include "app/port_chooser.h"
#include "app/raw_data_page.h"
#include "app/settings_page.h"
#include "app/status_page.h"
#include "harness.h"
#include "window_driver.h"

using namespace qm03app;
using namespace qm03app::test;

namespace {

QByteArray frame(int type, const QByteArray& payload) {
    return QByteArray(1, char(type)) + char(payload.size()) + payload + QByteArray("\x0A\x0D", 2);
}

QByteArray word(int value) { return QByteArray(1, char(value >> 8)) + char(value & 0xFF); }

// Battery 1 at `millivolts`, the rest as the simulator's steady values.
QByteArray batteryFrame(int millivolts) { return frame(5, word(millivolts) + word(12000) + word(2000) + word(100)); }

// Fault bytes 0 to 5, the charge LED and the alarm LED byte.
QByteArray faultFrame(std::array<int, 6> faults) {
    QByteArray payload;
    for (int f : faults) payload += char(f);
    return frame(8, payload + char(1) + char(0));
}

// The answers to reads of the serial number and the firmware version.
QByteArray identityAnswers(int serial) {
    return frame(qm03::kSerialNumberAddress, word(serial)) + frame(qm03::kFirmwareVersionAddress, word(123));
}

// Data frames of type 5 in a session's frame log.
qsizetype framesLogged(const Session& session) {
    return QString::fromStdString(session.frameLog().text()).count(QStringLiteral("005  008"));
}

// What the list shows a pseudo-terminal's port as.
QString portName(const PseudoTerminal& line) { return line.path().mid(5); }

const QColor red(255, 102, 102), amber(255, 204, 102);

// A shown window with three converters' lines listed after the system's (none).
struct Bench {
    PseudoTerminal lines[3];
    WindowHarness h{{lines[0].path(), lines[1].path(), lines[2].path()}};
    MainWindow& w = h.window;
    ConverterSet& set = w.converters();

    Bench() {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    // The first converter, with the port list and Connect as today.
    void connectFirst(int line) {
        w.session().refreshPortList();
        w.findChild<QComboBox*>(QStringLiteral("portPopup"))->setCurrentIndex(line);
        ui(w).pressConnect();
        QVERIFY(w.session().isConnected());
        timer(w.session(), "settlingTimer").stop();
    }
    // Another one through File › Connect another converter….
    void connectAnother(int line) {
        w.menus().connectAnotherAction->trigger();
        PortChooser* chooser = w.portChooser();
        QVERIFY(chooser);
        const int row = static_cast<int>(chooser->offered().indexOf(lines[line].path()));
        QVERIFY2(row >= 0, qPrintable(chooser->offered().join(' ')));
        chooser->choose(row);
        QCOMPARE(w.session().devicePath(), lines[line].path());
        timer(w.session(), "settlingTimer").stop();
    }
    // A converter sends its battery voltage and its identity.
    void identify(int line, int millivolts, int serial) {
        lines[line].send(batteryFrame(millivolts) + identityAnswers(serial));
    }
    ConverterList& list() { return *w.converterList(); }
    bool listShown() const { return w.converterList() && w.converterList()->isVisibleTo(&w); }
    void chooseRow(int row) { w.findChild<QTableWidget*>(QStringLiteral("converterTable"))->selectRow(row); }
    QPoint placeOf(const char* control) const {
        return w.findChild<QWidget*>(QString::fromLatin1(control))->mapTo(&w, QPoint(0, 0));
    }
};

}  // namespace

class ConvertersTest : public QObject {
    Q_OBJECT
private slots:
    void theListShowsBesideTheUnchangedLayoutOnlyWithASecondConverter();
    void choosingARowShowsThatConverterInThePages();
    void disconnectEndsTheConverterShownAndAnotherIsShown();
    void aPortInUseIsNeitherOfferedNorTakenTwice();
    void aRowShowsItsOwnFaultsAndASerialNumberSeenTwice();
    void unpluggingTheHubPutsEveryRowToWaiting();
    void benchJobsShowEachRowAndSayHowManySucceeded();
};

void ConvertersTest::theListShowsBesideTheUnchangedLayoutOnlyWithASecondConverter() {
    Bench b;
    const QSize alone = b.w.size();
    const QPoint tabs = b.placeOf("pageTabs"), connect = b.placeOf("connectButton");
    b.connectFirst(0);
    QCOMPARE(b.w.size(), alone);
    QVERIFY(!b.w.converterList());
    QCOMPARE(b.w.windowTitle(), QStringLiteral("QM-03 Diagnostic tool"));

    b.connectAnother(1);
    QVERIFY(b.listShown());
    QTRY_VERIFY(b.w.width() >= alone.width() + ConverterList::panelWidth);
    QCOMPARE(b.w.height(), alone.height());
    QCOMPARE(b.w.centralWidget()->size(), MainWindow::contentSize);
    QCOMPARE(b.placeOf("pageTabs"), tabs);
    QCOMPARE(b.placeOf("connectButton"), connect);
    QCOMPARE(b.list().rowCount(), 2);
    QCOMPARE(b.list().selectedRow(), 1);
    // Nothing received yet: the identity is not known and no data arrive.
    QCOMPARE(b.list().rowTexts(1), QStringList({portName(b.lines[1]), "…", "…", "silent"}));
    QCOMPARE(b.w.windowTitle(), portName(b.lines[1]) + QStringLiteral(" – QM-03 Diagnostic tool"));

    // View hides it, and shows it again.
    b.w.menus().converterListAction->setChecked(false);
    QTRY_COMPARE(b.w.size(), alone);
    b.w.menus().converterListAction->setChecked(true);
    QTRY_VERIFY(b.w.width() > alone.width());

    // One converter left: the window is as it was.
    ui(b.w).pressConnect();
    QCOMPARE(b.set.size(), std::size_t{1});
    QVERIFY(!b.listShown());
    QTRY_COMPARE(b.w.size(), alone);
    QCOMPARE(b.placeOf("pageTabs"), tabs);
    QCOMPARE(b.w.windowTitle(), QStringLiteral("QM-03 Diagnostic tool"));
}

void ConvertersTest::choosingARowShowsThatConverterInThePages() {
    Bench b;
    b.connectFirst(0);
    b.connectAnother(1);
    Session& first = b.set.unit(0).session();
    Session& second = b.set.unit(1).session();
    b.identify(0, 12500, 42);
    b.identify(1, 13100, 43);
    QTRY_VERIFY(first.status().firmwareVersion && second.status().firmwareVersion);
    QCOMPARE(b.list().rowTexts(0), QStringList({portName(b.lines[0]), "QM-03-0042", "1.23", "live"}));
    QCOMPARE(b.list().rowTexts(1), QStringList({portName(b.lines[1]), "QM-03-0043", "1.23", "live"}));
    ui(b.w).setRecordTicked(true);  // the second converter's
    b.set.unit(1).settingsEditor().type(2, QStringLiteral("14400"));
    ui(b.w).selectPage(MainWindow::PageIndex::RawData);

    const struct {
        int row;
        Session* session;
        QString voltage, serial, title;
        bool recording, pending;
    } cases[] = {
        {0, &first, "12.50", "Serial number : QM-03-0042",
         "QM-03-0042 on " + portName(b.lines[0]) + " – QM-03 Diagnostic tool", false, false},
        {1, &second, "13.10", "Serial number : QM-03-0043",
         "QM-03-0043 on " + portName(b.lines[1]) + " – QM-03 Diagnostic tool", true, true},
    };
    for (const auto& c : cases) {
        b.chooseRow(c.row);
        QCOMPARE(&b.w.session(), c.session);
        // Shown at once from the record, and kept up by the converter's own refresh.
        QCOMPARE(b.w.statusPage().valueTexts().at(1), c.voltage);
        QCOMPARE(ui(b.w).serialText(), c.serial);
        tick(*c.session, "refreshTick");
        QCOMPARE(b.w.statusPage().valueTexts().at(1), c.voltage);
        QCOMPARE(b.w.windowTitle(), c.title);
        QCOMPARE(ui(b.w).recordTicked(), c.recording);
        QCOMPARE(ui(b.w).connectCaption(), QStringLiteral("Disconnect"));
        QCOMPARE(b.w.settingsPage().rowPending(2), c.pending);
        QCOMPARE(&b.w.settingsEditor(), &b.set.unit(static_cast<std::size_t>(c.row)).settingsEditor());
        // Only the frame log on screen logs received frames.
        Session& other = c.session == &first ? second : first;
        const qsizetype shown = framesLogged(*c.session), hidden = framesLogged(other);
        b.lines[0].send(batteryFrame(12500));
        b.lines[1].send(batteryFrame(13100));
        QTRY_COMPARE(framesLogged(*c.session), shown + 1);
        QTRY_COMPARE(other.port().bytesAvailable(), 0u);
        QCOMPARE(framesLogged(other), hidden);
        b.w.rawDataPage().copyLog();
        QCOMPARE(b.w.rawDataPage().frameLogText(), QString::fromStdString(c.session->frameLog().text()));
    }
    QVERIFY(first.isRecording() != second.isRecording());
}

void ConvertersTest::disconnectEndsTheConverterShownAndAnotherIsShown() {
    Bench b;
    b.connectFirst(0);
    b.connectAnother(1);
    b.connectAnother(2);
    QCOMPARE(b.list().rowCount(), 3);
    b.chooseRow(1);

    ui(b.w).pressConnect();
    QCOMPARE(b.set.size(), std::size_t{2});
    QCOMPARE(b.list().rowCount(), 2);
    // The row below moved up into its place and is shown.
    QCOMPARE(b.w.session().devicePath(), b.lines[2].path());
    QCOMPARE(b.list().selectedRow(), 1);
    QCOMPARE(b.list().rowTexts(1).first(), portName(b.lines[2]));
    QVERIFY(b.set.unit(0).session().isConnected());
    QCOMPARE(b.set.freePorts().size(), 1);
    QCOMPARE(b.set.freePorts().first().path, b.lines[1].path());

    ui(b.w).pressConnect();
    QVERIFY(!b.listShown());
    QCOMPARE(b.w.session().devicePath(), b.lines[0].path());
    QCOMPARE(ui(b.w).connectCaption(), QStringLiteral("Disconnect"));
    QVERIFY(b.w.session().isConnected());

    // The last one disconnects as ever: its port closes and it stays, ready to connect.
    ui(b.w).pressConnect();
    QCOMPARE(b.set.size(), std::size_t{1});
    QCOMPARE(b.w.session().state(), ConnectionState::Disconnected);
    QCOMPARE(ui(b.w).connectCaption(), QStringLiteral("Connect"));
    QVERIFY(ui(b.w).portListEnabled());
}

void ConvertersTest::aPortInUseIsNeitherOfferedNorTakenTwice() {
    Bench b;
    b.connectFirst(0);
    b.w.menus().connectAnotherAction->trigger();
    QCOMPARE(b.w.portChooser()->offered(), QStringList({b.lines[1].path(), b.lines[2].path()}));
    b.w.portChooser()->reject();

    // Chosen anyway (a stale chooser, a link to the same device): refused, nothing added.
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("ttyLink"));
    QVERIFY(QFile::link(b.lines[0].path(), link));
    for (const QString& path : {b.lines[0].path(), link}) {
        b.h.messages.texts.clear();
        QVERIFY(!b.set.connectAnother(path));
        QCOMPARE(b.h.messages.texts, QStringList({b.lines[0].path() + " is already connected."}));
        QCOMPARE(b.set.size(), std::size_t{1});
    }

    b.connectAnother(1);
    b.w.menus().connectAnotherAction->trigger();
    QTRY_COMPARE(b.w.portChooser()->offered(), QStringList({b.lines[2].path()}));
    b.w.portChooser()->reject();

    // A converter whose link could not come back after a firmware run is shown with the
    // port list open: the ports the others hold are greyed, and Connect refuses them.
    Session& second = b.w.session();
    second.beginFlashing();
    b.lines[1].hangUp();
    second.endFlashing();
    QCOMPARE(second.state(), ConnectionState::Disconnected);
    QCOMPARE(b.set.size(), std::size_t{2});
    QVERIFY(ui(b.w).portListEnabled());
    auto* popup = b.w.findChild<QComboBox*>(QStringLiteral("portPopup"));
    auto* model = qobject_cast<QStandardItemModel*>(popup->model());
    QVERIFY(!model->item(0)->isEnabled());
    QVERIFY(model->item(2)->isEnabled());
    popup->setCurrentIndex(0);
    b.h.messages.texts.clear();
    ui(b.w).pressConnect();
    QCOMPARE(b.h.messages.texts, QStringList({b.lines[0].path() + " is already connected."}));
    QCOMPARE(second.state(), ConnectionState::Disconnected);

    // The chooser gives a free port to the converter not connected rather than a new row.
    b.connectAnother(2);
    QCOMPARE(b.set.size(), std::size_t{2});
    QCOMPARE(&b.w.session(), &second);
    QVERIFY(second.isConnected());
}

void ConvertersTest::aRowShowsItsOwnFaultsAndASerialNumberSeenTwice() {
    Bench b;
    b.connectFirst(0);
    b.connectAnother(1);
    b.lines[0].send(faultFrame({0, 0, 0, 0, 2, 0}));  // over temperature
    b.lines[1].send(faultFrame({0, 0, 0, 5, 0, 0}));  // charge to min, no battery 1
    QTRY_COMPARE(b.list().faultMarks(0), QList<QColor>({red}));
    QTRY_COMPARE(b.list().faultMarks(1), QList<QColor>({amber}));

    b.identify(0, 12500, 42);
    b.identify(1, 12500, 42);
    QTRY_VERIFY(b.list().clashMarked(0) && b.list().clashMarked(1));
    QCOMPARE(b.list().rowTexts(0).at(1), QStringLiteral("⚠ QM-03-0042"));
    QCOMPARE(b.list().rowTexts(1).at(1), QStringLiteral("⚠ QM-03-0042"));

    b.identify(1, 12500, 43);
    QTRY_VERIFY(!b.list().clashMarked(0) && !b.list().clashMarked(1));
    QCOMPARE(b.list().rowTexts(1).at(1), QStringLiteral("QM-03-0043"));
}

void ConvertersTest::unpluggingTheHubPutsEveryRowToWaiting() {
    Bench b;
    b.connectFirst(0);
    b.connectAnother(1);
    b.connectAnother(2);
    for (PseudoTerminal& line : b.lines) line.hangUp();
    for (std::size_t i = 0; i < 3; ++i) {
        QTRY_COMPARE(b.set.unit(i).session().state(), ConnectionState::WaitingForDevice);
        QTRY_COMPARE(b.list().rowTexts(static_cast<int>(i)).at(3), QStringLiteral("unplugged"));
        // Each waits for its own device.
        QVERIFY(timer(b.set.unit(i).session(), "retryTimer").isActive());
    }
    QCOMPARE(b.list().rowCount(), 3);
    QVERIFY(b.h.messages.texts.isEmpty());
}

// The buttons under the list run a job on every converter and show each one's state in
// the Job column; a file no converter can take, or converters that send nothing, fail
// every row at once, with nothing started and no backup taken.
void ConvertersTest::benchJobsShowEachRowAndSayHowManySucceeded() {
    Bench b;
    b.connectFirst(0);
    b.connectAnother(1);
    QTemporaryDir folder;
    b.h.calendar.documents = folder.path();
    FakeFileDialogs dialogs;
    b.w.settingsFiles().useFileDialogs(dialogs);
    QVERIFY(b.list().jobTexts(0).first().isEmpty());

    dialogs.answer = folder.filePath(QStringLiteral("cut short.hex"));
    {
        QFile hex(dialogs.answer);
        QVERIFY(hex.open(QIODevice::WriteOnly));
        hex.write(":10000000000102030405060708090A0B0C0D0E0F78\n:1000100");
    }
    b.w.findChild<QPushButton*>(QStringLiteral("flashAllButton"))->click();
    QTRY_COMPARE(b.h.messages.texts, QStringList({"0 of 2 converters flashed."}));
    const QString refusal = qm03engine::firmwareFileRefusal(dialogs.answer);
    QVERIFY(refusal.contains(QStringLiteral("line 2")));
    for (int row : {0, 1}) QCOMPARE(b.list().jobTexts(row), QStringList({"failed", refusal}));
    QCOMPARE(b.h.messages.details.last(),
             portName(b.lines[0]) + ": " + refusal + '\n' + portName(b.lines[1]) + ": " + refusal);
    QVERIFY(b.w.findChild<QPushButton*>(QStringLiteral("flashAllButton"))->isEnabled());

    // Neither converter sends data: nothing to read, back up or write.
    dialogs.answer = folder.filePath(QStringLiteral("boat.txt"));
    {
        QFile file(dialogs.answer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Adresse\tNom\tDescription\tMin\tMax\tDefaut\tUnit\xc3\xa9\tValue\tReal value\r\n"
                   "41\tCHA_VAbsCharge12VUS\tABS Voltage 12V\t0\t32988\t14300\tmV\t14500\t14.500 [V]\r\n");
    }
    b.w.findChild<QPushButton*>(QStringLiteral("applyToAllButton"))->click();
    QTRY_COMPARE(b.h.messages.texts.size(), 2);
    QCOMPARE(b.h.messages.texts.last(), QStringLiteral("0 of 2 converters set from the file."));
    for (int row : {0, 1}) QCOMPARE(b.list().jobTexts(row), QStringList({"failed", "no data from the converter"}));
    QVERIFY(!QDir(folder.filePath(QStringLiteral("QM-03 backups"))).exists());
    QCOMPARE(b.lines[0].received(), QByteArray());
}

QTEST_MAIN(ConvertersTest)
#include "converters_test.moc"
