// The main window and its pages on the offscreen platform: layout invariants, the
// top strip following the session, the pages showing what the session reports, and
// the window's small behaviours (driver link, version label, menus, Return, closing).
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QtTest>

#include <set>
#include <string>
#include <vector>

#include "app/app_info.h"
#include "app/menu_bar.h"
#include "app/page.h"
#include "app/raw_data_page.h"
#include "app/settings_page.h"
#include "app/status_page.h"
#include "harness.h"
#include "window_driver.h"
#include "link/requests.h"

using namespace qm03app;
using namespace qm03app::test;

namespace {

// Maps the control's top-left corner into the central widget's coordinates and keeps its size, so
// controls on a page or in the group box can be compared in one frame. For example, a control at
// (10, 5) on a page placed at (0, 100) gives (10, 105).
QRect contentRect(const MainWindow& window, const QWidget* control) {
    return QRect(control->mapTo(window.centralWidget(), QPoint(0, 0)), control->size());
}

// Every control the window built: the widgets placed in the content area, on a page
// or in the group box (not the parts Qt's own widgets are made of).
QList<QWidget*> namedControls(const MainWindow& window) {
    // findChildren() searches the whole tree, so it also returns the inner widgets of Qt's own
    // controls. Only those whose parent is the central widget, a Page or the widget named
    // warningsGroup are kept.
    QList<QWidget*> controls;
    for (QWidget* child : window.centralWidget()->findChildren<QWidget*>()) {
        const QWidget* parent = child->parentWidget();
        if (parent == window.centralWidget() || qobject_cast<const Page*>(parent) ||
            parent->objectName() == QLatin1String("warningsGroup")) {
            controls << child;
        }
    }
    return controls;
}

// A failing QVERIFY returns from this helper only. QtTest still records the failure, and the
// calling test goes on.
void showWindow(MainWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// These are the lamp colours the status page tests expect: red is also what every lamp holds
// before any refresh, amber and blue come from the lamp groups.
const QColor red(255, 102, 102), amber(255, 204, 102), blue(102, 204, 255);

// Shared by the failed-open test and the Disconnect test. The caption is back to Connect, the port
// list can be used again, and Record and the busy sign are off.
void verifyDisconnectedTopStrip(MainWindow& w) {
    QCOMPARE(ui(w).connectCaption(), QStringLiteral("Connect"));
    QVERIFY(ui(w).portListEnabled());
    QVERIFY(!ui(w).recordEnabled());
    QVERIFY(!ui(w).busyShown());
}

// A shown window on a pseudo-terminal, connected, its pages open, on the Raw Data page.
struct RawDataOnLine {
    PseudoTerminal line;
    WindowHarness h{{line.path()}};
    MainWindow& w = h.window;
    // The order matters. The window is shown, the link opened, and the settling tick enables the
    // pages; only then is Raw Data selected, the page that logs received frames. Callers check
    // line.ok() first.
    void open() {
        showWindow(w);
        connectSilently(w.session());
        tick(w.session(), "settlingTick");
        ui(w).selectPage(MainWindow::PageIndex::RawData);
    }
};

}  // namespace

// QtTest runs each private slot as one test function, and every test builds its own harness, so no
// state passes from one test to the next.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void messageBoxesComeOneAtATimeFromTheEventLoop();
    void startsDisconnectedWithOnlyTheTopStripUsable();
    void windowCannotBeResized();
    void everyControlLiesInsideTheContentArea();
    void siblingsOverlapOnlyWhereDesignedAndTheLaterLiesOnTop();
    void controlsAreNamedForWhatTheyAre();
    void designTimeTextsAndAppearance();
    void productPictureFitsItsBox_data();
    void productPictureFitsItsBox();
    void aPortAppearsWithinOneRefreshAndEnablesConnect();
    void connectAndDisconnectSwitchTheTopStrip();
    void failedOpenLeavesTheWindowDisconnected();
    void settlingOpensThePagesAndPressesReadSettings();
    void statusPageShowsTheRefresh();
    void noDataRecordLightsEveryLampWithItsTexts();
    void rawTableIsShownOnlyInFactoryMode();
    void rawDataPageShowsTheFrameLogWhileSelected();
    void frameLogPausesWhileTheUserReads();
    void frameLogViewMatchesTheLogAfterEveryCopy();
    void frameLogViewFollowsEveryKindOfChange();
    void waitingForAnUnpluggedDeviceStaysConnectedAndSaysSo();
    void returnKeyPressesConnect();
    void closingTheWindowClosesThePort();
    void versionLabelShowsVersionAndBuildDate();
    void driverLinkUnderlinesAndOpensThePage();
    void menusHaveTheirItemsAndShortcuts();
};

void WindowTest::messageBoxesComeOneAtATimeFromTheEventLoop() {
    QWidget parent;
    parent.show();
    QueuedMessageBoxes boxes;
    boxes.setParent(&parent);
    const auto shown = [&parent] {
        QStringList texts;
        for (const QMessageBox* box : parent.findChildren<QMessageBox*>()) {
            if (box->isVisible()) texts << box->text();
        }
        return texts;
    };
    // showMessage() only queues the box; it opens later, from the event loop.
    boxes.showMessage(QStringLiteral("Unable to write to Log file"));
    // Not inside the caller: the box opens from the event loop.
    QVERIFY(shown().isEmpty());
    // The same text while it is still waiting adds nothing. A different text, two lines down,
    // queues a second box.
    boxes.showMessage(QStringLiteral("Unable to write to Log file"));  // already waiting
    boxes.showMessage(QStringLiteral("The serial connection could not be opened."), QStringLiteral("busy"));
    QTRY_COMPARE(shown(), QStringList{QStringLiteral("Unable to write to Log file")});
    boxes.showMessage(QStringLiteral("Unable to write to Log file"));  // on screen
    // Any queued work gets its chance to run here, so a second box for the text already on screen
    // would appear now if one had been queued.
    QCoreApplication::processEvents();
    QCOMPARE(shown(), QStringList{QStringLiteral("Unable to write to Log file")});

    parent.findChild<QMessageBox*>()->accept();
    // Once the first box is accepted, the waiting one with the other text opens.
    QTRY_COMPARE(shown(), QStringList{QStringLiteral("The serial connection could not be opened.")});
    for (QMessageBox* box : parent.findChildren<QMessageBox*>()) {
        if (box->isVisible()) box->accept();
    }
    QTRY_VERIFY(shown().isEmpty());
}

void WindowTest::startsDisconnectedWithOnlyTheTopStripUsable() {
    WindowHarness h;
    MainWindow& w = h.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("QM-03 Diagnostic tool"));
    // This is the fixed content size that the layout tests below measure every control against.
    QCOMPARE(w.centralWidget()->size(), QSize(722, 748));
    QVERIFY(!ui(w).pagesEnabled());
    QCOMPARE(ui(w).currentPage(), MainWindow::PageIndex::Status);
    QVERIFY(!ui(w).connectEnabled());
    QCOMPARE(ui(w).connectCaption(), QStringLiteral("Connect"));
    QVERIFY(!ui(w).recordEnabled());
    QVERIFY(!ui(w).recordTicked());
    QVERIFY(ui(w).portListEnabled());
    QVERIFY(ui(w).portRows().isEmpty());
    QVERIFY(!ui(w).busyShown());
    QCOMPARE(ui(w).serialText(), QStringLiteral("Serial #"));
    QCOMPARE(ui(w).firmwareText(), QStringLiteral("firmware version"));

    // There are seven lamps, one placeholder each. The last two both read "def5".
    const QStringList placeholders = {"def0", "def1", "def2", "def3", "def4", "def5", "def5"};
    for (std::size_t i = 0; i < 7; ++i) {
        const StatusPage::LampView lamp = w.statusPage().lamp(i);
        QVERIFY(!lamp.lampShown);
        QVERIFY(!lamp.textShown);
        // Lamps are red before any refresh, even though they are hidden.
        QCOMPARE(lamp.colour, red);
        QCOMPARE(lamp.text, placeholders[static_cast<int>(i)]);
    }
    // Eight design-time value texts, some with a comma. After a refresh the same labels show
    // points, as in statusPageShowsTheRefresh.
    QCOMPARE(w.statusPage().valueTexts(), QStringList({"00,00", "0", "0", "0", "0", "0", "00,00", "0"}));
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("programButton"))->isEnabled());
}

void WindowTest::windowCannotBeResized() {
    WindowHarness h;
    MainWindow& w = h.window;
    showWindow(w);
    // Equal minimum and maximum sizes are what stop resizing. The title bar keeps only minimise
    // and close.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowFullscreenButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
}

void WindowTest::everyControlLiesInsideTheContentArea() {
    WindowHarness h;
    MainWindow& w = h.window;
    showWindow(w);
    // The content area is taken at the central widget's origin, the same frame contentRect() maps
    // into.
    const QRect content(QPoint(0, 0), MainWindow::contentSize);
    const QList<QWidget*> controls = namedControls(w);
    // More than 40 controls must be found, so that a filter in namedControls() matching nothing
    // cannot pass the loop vacuously.
    QVERIFY(controls.size() > 40);
    for (const QWidget* control : controls) {
        const QRect rect = contentRect(w, control);
        QVERIFY2(content.contains(rect), qPrintable(control->objectName()));
        QVERIFY2(!rect.isEmpty(), qPrintable(control->objectName()));
    }
    // Each page's controls keep their places whichever page is shown.
    const QRect rawLog = contentRect(w, w.findChild<QWidget*>(QStringLiteral("frameLogView")));
    ui(w).selectPage(MainWindow::PageIndex::RawData);
    QCOMPARE(contentRect(w, w.findChild<QWidget*>(QStringLiteral("frameLogView"))), rawLog);
}

void WindowTest::siblingsOverlapOnlyWhereDesignedAndTheLaterLiesOnTop() {
    WindowHarness h;
    MainWindow& w = h.window;
    showWindow(w);
    // The rows of the live values are 34 high on a pitch of about 32, and each value
    // label covers the right end of its name label: there, a value always lies on top.
    // Above the tabs, the baud rate covers the right end of the firmware label and the
    // bottom edge of the serial number's.
    const std::set<std::pair<QString, QString>> designed{{"baudRateLabel", "firmwareLabel"},
                                                         {"baudRateLabel", "serialNumberLabel"}};
    // The live value rows are told apart by their name suffix: a name label ends in "Name", a
    // value label in "Value".
    const auto inValueRows = [](const QString& name) {
        return name.endsWith(QLatin1String("Name")) || name.endsWith(QLatin1String("Value"));
    };

    int overlaps = 0;
    const QList<QWidget*> controls = namedControls(w);
    for (const QWidget* upper : controls) {
        for (const QWidget* lower : controls) {
            // Only siblings can cover each other, so widgets with different parents are skipped.
            if (upper == lower || upper->parentWidget() != lower->parentWidget()) continue;
            const auto& siblings = upper->parentWidget()->children();
            // The children() order is the stacking order: a later sibling is drawn on top.
            // Skipping the earlier one makes each overlapping pair count once, with upper the one
            // on top.
            if (siblings.indexOf(upper) < siblings.indexOf(lower)) continue;
            if (!contentRect(w, upper).intersects(contentRect(w, lower))) continue;
            ++overlaps;
            const QString pair = upper->objectName() + " over " + lower->objectName();
            // Inside the value rows any overlap is allowed except a name label lying over a value
            // label.
            if (inValueRows(upper->objectName()) && inValueRows(lower->objectName())) {
                QVERIFY2(!(upper->objectName().endsWith(QLatin1String("Name")) &&
                           lower->objectName().endsWith(QLatin1String("Value"))),
                         qPrintable(pair));
            } else {
                // Any other overlap must appear in the designed set, in this order (upper, lower).
                QVERIFY2(designed.count({upper->objectName(), lower->objectName()}), qPrintable(pair));
            }
        }
    }
    // At least ten overlaps must be found, so the checks above are shown to have run.
    QVERIFY(overlaps >= 10);
    // childAt() returns the topmost widget at the point, so this point in the content area must
    // land on the baud rate label.
    QCOMPARE(w.childAt(w.centralWidget()->mapTo(&w, QPoint(660, 87)))->objectName(), QStringLiteral("baudRateLabel"));
}

void WindowTest::controlsAreNamedForWhatTheyAre() {
    WindowHarness h;
    for (const QWidget* control : namedControls(h.window)) {
        QVERIFY(!control->objectName().isEmpty());
        // The pattern is anchored at the start. "Label12" or "PushButton_3" fail, while
        // "LabelTitle" passes because no digit or underscore follows the prefix.
        QVERIFY2(!control->objectName().contains(QRegularExpression(QStringLiteral("^(Label|Canvas|TextArea|Listbox|Oval|"
                                                                                    "PushButton|GroupBox)[0-9_]"))),
                 qPrintable(control->objectName()));
    }
}

void WindowTest::designTimeTextsAndAppearance() {
    WindowHarness h;
    MainWindow& w = h.window;
    const auto control = [&w](const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name)); };
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("pageTabs"));
    QCOMPARE(tabs->count(), 4);
    const QStringList pages = {"Status", "Settings", "Firmware", "Raw Data"};
    for (int i = 0; i < 4; ++i) QCOMPARE(tabs->tabText(i), pages[i]);

    auto* value = static_cast<QLabel*>(control("inputVoltageValue"));
    QCOMPARE(value->palette().color(QPalette::WindowText), QColor(90, 145, 168));
    QVERIFY(value->font().bold());
    // QFontInfo reports the font actually resolved, not the one requested, so this checks that a
    // fixed-pitch face was found.
    QVERIFY(QFontInfo(value->font()).fixedPitch());
    QVERIFY(value->alignment() & Qt::AlignRight);
    QCOMPARE(static_cast<QLabel*>(control("boxTemperatureName"))->text(), QStringLiteral("Box temperature [°C]"));
    QCOMPARE(control("driverLink")->palette().color(QPalette::WindowText), QColor(0, 0, 254));
    QCOMPARE(control("recordBox")->toolTip(), QStringLiteral("Log the status at 1Hz in folder \\My Documents"));
    QVERIFY(control("baudRateLabel")->font().italic());
    QCOMPARE(static_cast<QLabel*>(control("baudRateLabel"))->text(), QStringLiteral("Baud Rate"));

    auto* settings = static_cast<QTableWidget*>(control("settingsTable"));
    QCOMPARE(settings->columnCount(), 9);
    // Of nine columns only 2, 7 and 8 are shown, and column 2 must be more than five times as wide
    // as column 7.
    for (int column : {0, 1, 3, 4, 5, 6}) QVERIFY(settings->isColumnHidden(column));
    for (int column : {2, 7, 8}) QVERIFY(!settings->isColumnHidden(column));
    QVERIFY(settings->columnWidth(2) > 5 * settings->columnWidth(7));
    QVERIFY(control("settingsProgress")->isHidden());
    QVERIFY(control("settingsNotes")->isHidden());
    // Three line breaks, so the caution text runs over four lines.
    QCOMPARE(static_cast<QLabel*>(control("cautionLabel"))->text().count('\n'), 3);

    // Both read-only text areas use the amber of the lamps on a black base.
    for (const char* name : {"frameLogView", "programmerOutput"}) {
        auto* area = static_cast<QPlainTextEdit*>(control(name));
        QVERIFY(area->isReadOnly());
        QCOMPARE(area->palette().color(QPalette::Text), QColor(255, 204, 102));
        QCOMPARE(area->palette().color(QPalette::Base), QColor(Qt::black));
    }
    auto* path = static_cast<QLineEdit*>(control("firmwarePathField"));
    QVERIFY(path->isReadOnly());
    QCOMPARE(path->placeholderText(), QStringLiteral("drop .hex file here"));
}

void WindowTest::productPictureFitsItsBox_data() {
    QTest::addColumn<QSize>("picture");  // empty: no picture in the resources folder
    QTest::addColumn<QSize>("shown");
    // The box is 179×73. The shipped picture scales by exactly 0.25 to 179×73. For 800×200 the
    // width limits: 200 × 179 / 800 = 44.75, shown as 44. For 100×200 the height limits: 100 × 73
    // / 200 = 36.5, shown as 36.
    QTest::newRow("the shipped picture's proportions") << QSize(716, 292) << QSize(179, 73);
    QTest::newRow("wider than the box") << QSize(800, 200) << QSize(179, 44);
    QTest::newRow("taller than the box") << QSize(100, 200) << QSize(36, 73);
    QTest::newRow("no picture") << QSize() << QSize(0, 0);
}

void WindowTest::productPictureFitsItsBox() {
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QTemporaryDir resources;
    QVERIFY(resources.isValid());
    const QString file = resources.filePath(QStringLiteral("QM03112.png"));
    // A default QSize is invalid, so the "no picture" row writes no file and the resources folder
    // stays empty.
    if (picture.isValid()) {
        // Colours that change across it and a transparent band, so any other scaling shows.
        QImage image(picture, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The top quarter of the rows is fully transparent and the rest opaque, so a wrong
                // alpha handling would show as well.
                image.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, y < image.height() / 4 ? 0 : 255));
            }
        }
        QVERIFY(image.save(file, "PNG"));
    }
    // The resources path decides which folder the window loads QM03112.png from.
    WindowHarness h({}, resources.path().toStdString());
    const QPixmap pixmap = h.window.findChild<QLabel*>(QStringLiteral("productPicture"))->pixmap();
    // The device-independent size divides out the pixel ratio, so the check holds on any screen
    // scale.
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), shown);
    if (!picture.isValid()) return;
    // As Qt draws a picture scaled smoothly from the file.
    const QPixmap expected = QPixmap(file).scaled(QSize(179, 73), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A pixel-exact comparison against Qt's own smooth scaling of the same file.
    QCOMPARE(pixmap.toImage(), expected.toImage());
}

void WindowTest::aPortAppearsWithinOneRefreshAndEnablesConnect() {
    WindowHarness h;
    MainWindow& w = h.window;
    h.ports.devices = {{"ttyUSB0", "/dev/ttyUSB0"}, {"ttyUSB1", "/dev/ttyUSB1"}};
    // The list is refreshed on a timer, so the rows must appear within one period plus a margin.
    // The second of the two ports ends up selected.
    QTRY_COMPARE_WITH_TIMEOUT(ui(w).portRows(), QStringList({"ttyUSB0", "ttyUSB1"}), Session::portListPeriod + 500);
    QCOMPARE(ui(w).selectedPortRow(), 1);
    QVERIFY(ui(w).connectEnabled());

    // The user's choice is the session's: the log file and Connect use it.
    auto* popup = w.findChild<QComboBox*>(QStringLiteral("portPopup"));
    // Choosing a row in the popup updates the session at once.
    popup->setCurrentIndex(0);
    QCOMPARE(w.session().selectedPort(), 0);

    h.ports.devices.clear();
    // Once the devices go away, the list empties at the next refresh, the selection becomes -1 and
    // Connect is disabled.
    QTRY_VERIFY_WITH_TIMEOUT(ui(w).portRows().isEmpty(), Session::portListPeriod + 500);
    QCOMPARE(ui(w).selectedPortRow(), -1);
    QVERIFY(!ui(w).connectEnabled());
}

void WindowTest::connectAndDisconnectSwitchTheTopStrip() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    WindowHarness h({line.path()});
    MainWindow& w = h.window;
    // The port list is refreshed directly instead of waiting for its timer.
    w.session().refreshPortList();
    ui(w).pressConnect();

    QVERIFY(h.messages.texts.isEmpty());
    QCOMPARE(w.session().state(), ConnectionState::Connected);
    QCOMPARE(ui(w).connectCaption(), QStringLiteral("Disconnect"));
    QVERIFY(!ui(w).portListEnabled());
    QVERIFY(ui(w).recordEnabled());
    QVERIFY(ui(w).busyShown());
    // The pages stay disabled after connecting; only the settling tick enables them.
    QVERIFY(!ui(w).pagesEnabled());

    // The Record tick survives a disconnect, although the box is disabled again.
    ui(w).setRecordTicked(true);
    ui(w).pressConnect();
    QCOMPARE(w.session().state(), ConnectionState::Disconnected);
    verifyDisconnectedTopStrip(w);
    QVERIFY(ui(w).recordTicked());
    QVERIFY(!ui(w).pagesEnabled());
}

void WindowTest::failedOpenLeavesTheWindowDisconnected() {
    WindowHarness h;
    MainWindow& w = h.window;
    // The listed device path does not exist, so opening fails and exactly one message is shown.
    h.ports.devices = {{"ttyGone", "/nonexistent/ttyGone"}};
    w.session().refreshPortList();
    ui(w).pressConnect();
    QCOMPARE(h.messages.texts, QStringList({"The serial connection could not be opened."}));
    verifyDisconnectedTopStrip(w);
}

void WindowTest::settlingOpensThePagesAndPressesReadSettings() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    WindowHarness h({line.path()});
    MainWindow& w = h.window;
    QSignalSpy readPressed(&w.settingsPage(), &SettingsPage::readPressed);
    w.session().refreshPortList();
    ui(w).pressConnect();
    // Disconnected again before the link settled: the pages still open when it does.
    ui(w).pressConnect();
    tick(w.session(), "settlingTick");
    QVERIFY(ui(w).pagesEnabled());
    QCOMPARE(readPressed.count(), 1);
}

void WindowTest::statusPageShowsTheRefresh() {
    WindowHarness h;
    MainWindow& w = h.window;
    auto& r = w.session().recordForTesting();
    // Fields are set in the record directly, and one refresh tick shows them. For example, 12340
    // is shown as 12.34, 253 as 25.30, and 101 as 151 (151.5 [RPM] in the raw table).
    r.SOU_VBusUL = 12340;
    r.CHA_VChargeBatt1US = 12500;
    r.CHA_IChargeBatt1US = 2000;
    r.SYS_TBoitierUS = 253;
    r.SOU_FHydroUS = 101;
    r.SYS_Version = 123;
    r.ProtocoleVersion = "V1";
    r.SYS_NoEnsembleUS = 42;
    r.DEF_DefautUC[3] = 5;
    r.DEF_DefautAlarmeLedUC = 5;
    tick(w.session(), "refreshTick");

    const StatusPage& page = w.statusPage();
    QCOMPARE(page.valueTexts(), QStringList({"12.34", "12.50", "2.00", "0.00", "0.00", "025", "25.30", "151"}));
    QCOMPARE(ui(w).firmwareText(), QStringLiteral("QM Firmware Version : 1.23 V1"));
    // The serial number 42 is shown zero-padded to four digits.
    QCOMPARE(ui(w).serialText(), QStringLiteral("Serial number : QM-03-0042"));
    // In the raw table, column 1 holds the raw integer and column 2 the scaled value with its
    // unit.
    QCOMPARE(page.rawCell(4, 1), QStringLiteral("12340"));
    QCOMPARE(page.rawCell(4, 2), QStringLiteral("12.340 [V]"));
    QCOMPARE(page.rawCell(0, 2), QStringLiteral("151.5 [RPM]"));

    const StatusPage::LampView hidden{false, red, QString(), false};
    // DEF_DefautUC[3] = 5 lights lamp 3 in amber with two texts, and DEF_DefautAlarmeLedUC = 5
    // lights lamp 6 in blue.
    const StatusPage::LampView group3{true, amber, QStringLiteral("CHARGE TO MIN ;NO BATT#1 ;"), true};
    const StatusPage::LampView info{true, blue, QStringLiteral("ABS volt. reached; BRAKE ok; "), true};
    for (std::size_t i = 0; i < 7; ++i) {
        const StatusPage::LampView expected = i == 3 ? group3 : i == 6 ? info : hidden;
        const StatusPage::LampView shown = page.lamp(i);
        QCOMPARE(shown.lampShown, expected.lampShown);
        QCOMPARE(shown.text, expected.text);
        QCOMPARE(shown.textShown, expected.textShown);
        // A hidden lamp's colour is left unchecked; only shown lamps are held to a colour.
        if (expected.lampShown) QCOMPARE(shown.colour, expected.colour);
    }

    // The bits clear: the next refresh hides lamp and label.
    r.DEF_DefautUC[3] = 0;
    tick(w.session(), "refreshTick");
    QVERIFY(!page.lamp(3).lampShown);
    QVERIFY(!page.lamp(3).textShown);
    QCOMPARE(page.lamp(3).text, QString());
}

void WindowTest::noDataRecordLightsEveryLampWithItsTexts() {
    WindowHarness h;
    MainWindow& w = h.window;
    // A no-data record: every raw cell reads -1, and all seven lamps light with texts.
    qm03::stopDataConverter(w.session().recordForTesting());
    tick(w.session(), "refreshTick");
    const StatusPage& page = w.statusPage();
    QCOMPARE(page.valueTexts(), QStringList({"0.00", "-0.00", "-0.00", "-0.00", "-0.00", "000", "-0.10", "0"}));
    for (int row = 0; row < 42; ++row) QCOMPARE(page.rawCell(row, 1), QStringLiteral("-1"));
    const QColor expected[] = {red, amber, amber, red, amber, red, red};
    for (std::size_t i = 0; i < 7; ++i) {
        QVERIFY(page.lamp(i).lampShown);
        QVERIFY(!page.lamp(i).text.isEmpty());
        QCOMPARE(page.lamp(i).colour, expected[i]);
    }
    QCOMPARE(page.lamp(5).text, QStringLiteral("HYDRO HIGH ;HYDRO LOW ;NO INPUT;NO SOURCE ;OVERPOWER "));
}

void WindowTest::rawTableIsShownOnlyInFactoryMode() {
    {
        WindowHarness endUser;
        const StatusPage& page = endUser.window.statusPage();
        QVERIFY(!page.rawTableShown());
        QVERIFY(!endUser.window.session().factoryMode());
        QCOMPARE(page.rawRowCount(), 42);
        QCOMPARE(page.rawCell(26, 0), QStringLiteral("Box temp (°C)"));
        QCOMPARE(page.rawHeading(2), QStringLiteral("Valeur Réelle"));
    }
    QTemporaryDir resources;
    QVERIFY(resources.isValid());
    // An empty eeprom_usine.txt in the resources folder is what turns factory mode on. The raw
    // table is filled with 42 rows in both modes; it is only shown in factory mode.
    QFile marker(resources.filePath(QStringLiteral("eeprom_usine.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    WindowHarness factory({}, resources.path().toStdString());
    QVERIFY(factory.window.statusPage().rawTableShown());
    QVERIFY(factory.window.session().factoryMode());
    QCOMPARE(factory.window.statusPage().rawRowCount(), 42);
}

void WindowTest::rawDataPageShowsTheFrameLogWhileSelected() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    WindowHarness h({line.path()});
    MainWindow& w = h.window;
    showWindow(w);
    connectSilently(w.session());
    tick(w.session(), "settlingTick");

    line.send(QByteArray::fromHex("06080102012C03E804000A0D"));
    // The test waits until the frame reaches the record. While the Status page is selected,
    // nothing reaches the Raw Data page's log view.
    QTRY_COMPARE_WITH_TIMEOUT(w.session().record().SYS_TBoitierUS, 300, 3000);
    QCOMPARE(w.rawDataPage().frameLogText(), QString());

    ui(w).selectPage(MainWindow::PageIndex::RawData);
    // This frame differs from the first in one byte, so the expected entry can only come from it.
    line.send(QByteArray::fromHex("06080102012D03E804000A0D"));
    const QString entry = QStringLiteral("006  008  001  002  001  045  003  232  004  000  010  013  __000 ms\n");
    QTRY_COMPARE_WITH_TIMEOUT(w.rawDataPage().frameLogText(), entry, 3000);
    QCOMPARE(ui(w).baudRateText(), QStringLiteral("BaudRate : 57600bps"));

    // Another page: received frames are no longer logged, sent requests are; the page
    // shows them as soon as it is opened again.
    ui(w).selectPage(MainWindow::PageIndex::Status);
    // A request sent while the page is hidden still goes into the session's log as a "sending"
    // line.
    w.session().request(&w, qm03::ConverterRequest::read(29));
    line.send(QByteArray::fromHex("06080102012E03E804000A0D"));
    QTRY_VERIFY_WITH_TIMEOUT(w.session().frameLog().text().starts_with(" sending  : 029"), 3000);
    // The view is not updated while its page is hidden, and catches up as soon as the page is
    // selected again, newest entry on top.
    QCOMPARE(w.rawDataPage().frameLogText(), entry);
    ui(w).selectPage(MainWindow::PageIndex::RawData);
    QCOMPARE(w.rawDataPage().frameLogText(), QStringLiteral(" sending  : 029  000  010  013  \n") + entry);
}

void WindowTest::frameLogPausesWhileTheUserReads() {
    RawDataOnLine t;
    QVERIFY(t.line.ok());
    t.open();
    auto& [line, h, w] = t;
    auto* view = w.findChild<QPlainTextEdit*>(QStringLiteral("frameLogView"));
    auto* note = w.findChild<QLabel*>(QStringLiteral("frameLogPausedNote"));

    // Sixty entries are more than the log keeps, so the view's text settles at 3000 characters.
    for (int i = 0; i < 60; ++i) line.send(QByteArray::fromHex("06080102012D03E804000A0D"));
    QTRY_COMPARE_WITH_TIMEOUT(w.rawDataPage().frameLogText().size(), 3000, 3000);
    QVERIFY(!note->isVisibleTo(&w));

    // A selection holds the view still, and says so; the log goes on filling.
    view->selectAll();
    const QString held = view->toPlainText();
    const std::uint64_t revision = w.session().frameLog().revision();
    line.send(QByteArray::fromHex("06080102013003E804000A0D"));
    QTRY_VERIFY_WITH_TIMEOUT(w.session().frameLog().revision() != revision, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(note->isVisibleTo(&w), 1000);
    QSignalSpy copyTicks(&timer(w.rawDataPage(), "frameLogCopyTimer"), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(copyTicks.count() >= 3, 3000);
    QCOMPARE(view->toPlainText(), held);
    QVERIFY(view->textCursor().hasSelection());

    // Scrolled away from the top: still paused.
    view->moveCursor(QTextCursor::End);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QVERIFY(w.rawDataPage().paused());

    // Back at the top with nothing selected: it follows the frames again.
    view->verticalScrollBar()->setValue(0);
    // Back at the top, the view resumes, and the entry for the frame sent during the pause comes
    // first.
    QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().startsWith(QStringLiteral("006  008  001  002  001  048")), 1000);
    QVERIFY(!note->isVisibleTo(&w));
}

// The view takes only the new entries at the top and cuts its tail; whatever the number
// of new entries, it must read as the log does.
void WindowTest::frameLogViewMatchesTheLogAfterEveryCopy() {
    RawDataOnLine t;
    QVERIFY(t.line.ok());
    t.open();
    auto& [line, h, w] = t;
    const qm03::FrameLog& log = w.session().frameLog();

    int value = 0;
    // Bursts of different sizes exercise the view's partial copy. Every frame carries the next
    // counter value in one byte, so no two neighbouring entries are alike.
    for (const int frames : {1, 3, 40, 2, 60, 1, 7}) {
        QByteArray burst;
        for (int i = 0; i < frames; ++i, ++value) {
            burst += QByteArray::fromHex("0608010201") + char(value & 0xFF) + QByteArray::fromHex("03E804000A0D");
        }
        if (frames == 2) burst.prepend(QByteArray::fromHex("FF0102"));  // junk: the burst is discarded
        const std::uint64_t before = log.revision();
        line.send(burst);
        // The test waits until the log has changed and the port holds no unread bytes, so the
        // whole burst has been handled before copying.
        QTRY_VERIFY_WITH_TIMEOUT(log.revision() != before && w.session().port().bytesAvailable() == 0, 3000);
        // The copy is called directly instead of waiting for the page's copy timer.
        w.rawDataPage().copyLog();
        QCOMPARE(w.rawDataPage().frameLogText(), QString::fromStdString(log.text()));
    }
    // By now more entries have arrived than fit, so the log sits at its cut length.
    QCOMPARE(log.text().size(), qm03::FrameLog::kept);
}

// The page on its own, under every kind of change the log can see between two copies:
// after each copy the view reads as the log does, and it is left following the frames,
// at the top with nothing selected, even where the user had clicked into the text.
void WindowTest::frameLogViewFollowsEveryKindOfChange() {
    const std::string frame = "006  008  001  002  001  045  003  232  004  000  010  013  __000 ms\n";
    const std::string sent = " sending  : 029  000  010  013  \n";
    const std::string longJunk = " junk1:" + std::string(3500, 'A') + "\nposition :-1\n";
    struct Step {
        const char* name;
        enum { Put, Set, Click } kind;
        std::string text;
        // For Put, the number of times the text is put at the top; for Click, the cursor position
        // set in the view.
        int count = 1;
    };
    const std::vector<Step> steps = {
        {"nothing yet", Step::Put, "", 0},
        {"the first entry, into an empty view", Step::Put, frame},
        {"a few entries on top", Step::Put, sent, 3},
        {"more than the whole log: the tail goes", Step::Put, frame, 60},
        {"one entry: the tail is cut inside a line", Step::Put, sent},
        {"the text set, starting with a blank line", Step::Set, "\nafter a blank line\n"},
        {"entries above a blank first line", Step::Put, frame, 2},
        {"the user clicked into the text", Step::Click, "", 10},
        {"an entry while the cursor is inside the text", Step::Put, sent},
        {"the text emptied", Step::Set, ""},
        {"one entry longer than the log", Step::Put, longJunk},
        {"an entry above a line cut at the end", Step::Put, frame},
    };

    // The page runs on its own against a log it does not share with any session.
    qm03::FrameLog log;
    RawDataPage page;
    page.resize(722, 720);
    page.show();
    auto* view = page.findChild<QPlainTextEdit*>(QStringLiteral("frameLogView"));
    page.follow(log);
    for (const Step& step : steps) {
        // A click only places the cursor without a selection, and that must not pause the page.
        if (step.kind == Step::Click) {
            QTextCursor inside(view->document());
            inside.setPosition(step.count);
            view->setTextCursor(inside);
            QVERIFY2(!page.paused(), step.name);
            continue;
        }
        // Set replaces the whole log text, and the loop condition keeps Set steps from also
        // putting entries.
        if (step.kind == Step::Set) log.setText(step.text);
        for (int i = 0; i < step.count && step.kind == Step::Put; ++i) log.putAtTop(step.text);
        page.copyLog();
        QVERIFY2(page.frameLogText() == QString::fromStdString(log.text()), step.name);
        // After every copy the cursor is back at position 0 with nothing selected, which is what
        // keeps the page following.
        QVERIFY2(view->textCursor().position() == 0 && !view->textCursor().hasSelection(), step.name);
        QVERIFY2(!page.paused(), step.name);
    }
}

void WindowTest::waitingForAnUnpluggedDeviceStaysConnectedAndSaysSo() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    WindowHarness h({line.path()});
    MainWindow& w = h.window;
    connectSilently(w.session());
    // When the device goes, the window stays connected. It names the waiting in the baud rate
    // label, with the port's path in its tooltip, until Disconnect is pressed.
    tick(w.session(), "deviceLost");
    QCOMPARE(ui(w).connectCaption(), QStringLiteral("Disconnect"));
    QVERIFY(!ui(w).portListEnabled());
    QVERIFY(ui(w).recordEnabled());
    QCOMPARE(ui(w).baudRateText(), QString::fromUtf8("unplugged, waiting\u2026"));
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("baudRateLabel"))->toolTip().contains(line.path()));

    ui(w).pressConnect();
    QCOMPARE(ui(w).connectCaption(), QStringLiteral("Connect"));
    QVERIFY(ui(w).portListEnabled());
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("baudRateLabel"))->toolTip().isEmpty());
}

void WindowTest::returnKeyPressesConnect() {
    WindowHarness h;
    showWindow(h.window);
    // Return goes to Connect. With no port listed Connect is disabled, so nothing happens; with a
    // missing device it fails with one message.
    QTest::keyClick(&h.window, Qt::Key_Return);
    QVERIFY(h.messages.texts.isEmpty());  // disabled while no port is listed

    h.ports.devices = {{"ttyGone", "/nonexistent/ttyGone"}};
    h.window.session().refreshPortList();
    QTest::keyClick(&h.window, Qt::Key_Return);
    QCOMPARE(h.messages.texts.size(), 1);
}

void WindowTest::closingTheWindowClosesThePort() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    WindowHarness h({line.path()});
    h.window.session().refreshPortList();
    ui(h.window).pressConnect();
    QVERIFY(h.window.session().port().isOpen());
    // Closing the window must leave the session's port closed.
    h.window.close();
    QVERIFY(!h.window.session().port().isOpen());
}

void WindowTest::versionLabelShowsVersionAndBuildDate() {
    WindowHarness h;
    const QStringList lines = h.window.statusPage().versionText().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("© ")));
    QVERIFY(lines[0].size() > 2);
    // "build : V2.0.9 " is 15 characters long, so mid(15) is the build date in the locale's short
    // format.
    QVERIFY2(lines[1].startsWith(QStringLiteral("build : V2.0.9 ")), qPrintable(lines[1]));
    QCOMPARE(lines[1].mid(15), QLocale().toString(buildDate(), QLocale::ShortFormat));
    QVERIFY(buildDate().isValid());

    // The label text is formatted from the version parts and the two strings, so {10, 0, 12} gives
    // "V10.0.12".
    QCOMPARE(versionLabelText({10, 0, 12}, "n", "d"), QStringLiteral("© n\nbuild : V10.0.12 d"));
}

void WindowTest::driverLinkUnderlinesAndOpensThePage() {
    WindowHarness h;
    MainWindow& w = h.window;
    showWindow(w);
    auto* link = w.findChild<QLabel*>(QStringLiteral("driverLink"));
    QCOMPARE(link->text(), QStringLiteral("Download drivers"));
    // Enter and Leave events toggle the link's underline, without needing a real pointer.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(link, &enter);
    QVERIFY(link->font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    QVERIFY(!link->font().underline());

    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(link, Qt::LeftButton);
    // Every click opens the page again, so two clicks give two opened links.
    QCOMPARE(h.urls.opened.size(), 2);
    QCOMPARE(h.urls.opened.first().host(), QStringLiteral("ftdichip.com"));
}

void WindowTest::menusHaveTheirItemsAndShortcuts() {
    WindowHarness h;
    MainMenuBar& menus = h.window.menus();
    QCOMPARE(menus.quitAction->text(), QStringLiteral("&Quit"));
    QCOMPARE(menus.quitAction->shortcut(), QKeySequence(QKeySequence::Quit));
    // Delete has no standard shortcut, so it is expected with an empty key sequence.
    const std::tuple<QAction*, const char*, QKeySequence> items[] = {
        {menus.undoAction, "&Undo", QKeySequence::Undo},   {menus.cutAction, "Cu&t", QKeySequence::Cut},
        {menus.copyAction, "&Copy", QKeySequence::Copy},   {menus.pasteAction, "&Paste", QKeySequence::Paste},
        {menus.deleteAction, "&Delete", QKeySequence()},    {menus.selectAllAction, "Select &All", QKeySequence::SelectAll},
    };
    for (const auto& [action, text, keys] : items) {
        QCOMPARE(action->text(), QString::fromUtf8(text));
        QCOMPARE(action->shortcut(), keys);
    }

    // The edit commands act on the focused text control, when it can carry them out.
    QLineEdit field;
    field.setText(QStringLiteral("abc"));
    QVERIFY(MainMenuBar::canDo(&field, EditCommand::SelectAll));
    // Delete needs a selection. After Select All it empties the field.
    QVERIFY(!MainMenuBar::canDo(&field, EditCommand::Delete));
    MainMenuBar::carryOut(&field, EditCommand::SelectAll);
    MainMenuBar::carryOut(&field, EditCommand::Delete);
    QCOMPARE(field.text(), QString());
    QVERIFY(!MainMenuBar::canDo(h.window.findChild<QWidget*>(QStringLiteral("connectButton")), EditCommand::Copy));
    QPlainTextEdit readOnly(QStringLiteral("log"));
    readOnly.setReadOnly(true);
    readOnly.selectAll();
    // A read-only text control with a selection can copy but not cut.
    QVERIFY(MainMenuBar::canDo(&readOnly, EditCommand::Copy));
    QVERIFY(!MainMenuBar::canDo(&readOnly, EditCommand::Cut));
}

// QTEST_MAIN builds the application and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
