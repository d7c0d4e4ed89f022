// The main window on the offscreen platform: its initial state, layout, timers,
// port list and connection, with fake ports and message boxes, and the link over
// a pseudo-terminal driven by the test.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

#include "app/app_info.h"
#include "app/lamp.h"
#include "app/menu_bar.h"
#include "app/progress_wheel.h"
#include "app/window_main.h"
#include "app_fakes.h"
#include "window_harness.h"
#include "link/requests.h"

using namespace qm03app;

namespace {

using namespace qm03app::test;

const QByteArray type5Frame = QByteArray::fromHex("050830392EE003E800640A0D");

QRect contentRect(const WindowMain& window, const QWidget* control) {
    return QRect(control->mapTo(window.centralWidget(), QPoint(0, 0)), control->size());
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsDisconnectedWithOnlyTheTopStripUsable();
    void timersHaveTheirPeriodsAndModes_data();
    void timersHaveTheirPeriodsAndModes();
    void controlsSitAtTheirContentAreaPlaces();
    void designTimeTextsAndAppearance();
    void portListFollowsTheDeviceCount();
    void commandLineDevicesComeAfterTheSystemsByPath();
    void failedOpenGivesOneMessageAndStaysDisconnected();
    void connectAndDisconnectSwitchControlsAndTimers();
    void receivedFrameReachesRecordAndPendingRequestGoesOut();
    void silentRateFallsBackTo9600();
    void returnKeyPressesConnect();
    void closingTheWindowClosesThePort();
    void settlingTimerEnablesTabsAndPressesReadSettings();
    void versionLabelShowsVersionAndBuildDate();
    void driverLinkUnderlinesAndOpensThePage();
    void menusHaveTheirItemsAndShortcuts();
    void waitLastsUntilTheClockHasMoved();
};

void WindowTest::startsDisconnectedWithOnlyTheTopStripUsable() {
    Harness h;
    WindowMain& w = h.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("QM-03 Diagnostic tool"));
    QCOMPARE(w.centralWidget()->size(), QSize(722, 748));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowFullscreenButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);

    QVERIFY(!w.TabPanel1->isEnabled());
    QCOMPARE(w.TabPanel1->currentIndex(), 0);
    QVERIFY(!w.ConnectButton->isEnabled());
    QCOMPARE(w.ConnectButton->text(), QStringLiteral("Connect"));
    QVERIFY(!w.CheckBoxLog->isEnabled());
    QVERIFY(!w.CheckBoxLog->isChecked());
    QVERIFY(w.SerialPortsPopupMenu->isEnabled());
    QCOMPARE(w.SerialPortsPopupMenu->count(), 0);
    QVERIFY(!w.isConnected());
    QVERIFY(w.PortListUpdater.isActive());

    for (Lamp* lamp : w.lamps()) {
        QVERIFY(lamp->isHidden());
        QCOMPARE(lamp->fillColor(), QColor(255, 102, 102));
    }
    const QStringList lampTexts = {"def0", "def1", "def2", "def3", "def4", "def5", "def5"};
    for (int i = 0; i < 7; ++i) {
        QVERIFY(w.lampLabels()[i]->isHidden());
        QCOMPARE(w.lampLabels()[i]->text(), lampTexts[i]);
    }
    QVERIFY(w.ProgressWheel1->isHidden());
    QVERIFY(w.ProgressBar1->isHidden());
    QVERIFY(w.TextArea2->isHidden());
    QVERIFY(w.Listbox1->isHidden());
    QVERIFY(!w.PushButton_FW_Program->isEnabled());
}

void WindowTest::timersHaveTheirPeriodsAndModes_data() {
    QTest::addColumn<QString>("timer");
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("singleShot");
    QTest::addColumn<bool>("running");
    QTest::newRow("PortListUpdater") << "PortListUpdater" << 500 << false << true;
    QTest::newRow("TimerLog") << "TimerLog" << 500 << false << true;
    QTest::newRow("TimerLectEEPROM") << "TimerLectEEPROM" << 400 << false << false;
    QTest::newRow("TimerEcrEEPROM") << "TimerEcrEEPROM" << 600 << false << false;
    QTest::newRow("TempoSettings") << "TempoSettings" << 5500 << true << false;
    QTest::newRow("Timer_shell") << "Timer_shell" << 100 << false << false;
    QTest::newRow("Timer_Refresh_Data") << "Timer_Refresh_Data" << 250 << false << false;
    QTest::newRow("TimerReceptionRS232") << "TimerReceptionRS232" << 10 << false << false;
}

void WindowTest::timersHaveTheirPeriodsAndModes() {
    QFETCH(QString, timer);
    QFETCH(int, period);
    QFETCH(bool, singleShot);
    QFETCH(bool, running);
    Harness h;
    WindowMain& w = h.window;
    const std::map<QString, QTimer*> timers = {
        {"PortListUpdater", &w.PortListUpdater},     {"TimerLog", &w.TimerLog},
        {"TimerLectEEPROM", &w.TimerLectEEPROM},     {"TimerEcrEEPROM", &w.TimerEcrEEPROM},
        {"TempoSettings", &w.TempoSettings},         {"Timer_shell", &w.Timer_shell},
        {"Timer_Refresh_Data", &w.Timer_Refresh_Data}, {"TimerReceptionRS232", &w.TimerReceptionRS232},
    };
    QTimer* t = timers.at(timer);
    QCOMPARE(t->interval(), period);
    QCOMPARE(t->isSingleShot(), singleShot);
    QCOMPARE(t->isActive(), running);
}

void WindowTest::controlsSitAtTheirContentAreaPlaces() {
    Harness h;
    WindowMain& w = h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const std::pair<QWidget*, QRect> expected[] = {
        {w.Canvas1, {31, 46, 179, 73}},
        {w.Label1, {43, 21, 75, 20}},
        {w.SerialPortsPopupMenu, {119, 21, 201, 20}},
        {w.ConnectButton, {332, 21, 98, 20}},
        {w.Label3, {442, 22, 117, 20}},
        {w.ProgressWheel1, {573, 16, 43, 32}},
        {w.CheckBoxLog, {621, 22, 89, 20}},
        {w.Serial_number_label, {300, 61, 364, 20}},
        {w.Firmware_label, {300, 82, 364, 20}},
        {w.LabelUSBBaudRate, {576, 77, 114, 20}},
        {w.TabPanel1, {4, 119, 714, 625}},
        {w.LabelName_Uin, {111, 199, 180, 34}},
        {w.LabelValue_Uin, {272, 195, 87, 34}},
        {w.LabelName_Uout_, {111, 294, 180, 34}},
        {w.LabelValue_Uout_2, {272, 290, 87, 34}},
        {w.LabelName_RPM, {111, 422, 180, 34}},
        {w.LabelValue_RPM, {272, 419, 87, 34}},
        {w.Listbox1, {401, 157, 307, 363}},
        {w.GroupBox1, {17, 520, 686, 189}},
        {w.Oval_def0, {44, 542, 22, 22}},
        {w.Label_def0, {78, 542, 611, 20}},
        {w.Oval_infoLED, {44, 679, 22, 22}},
        {w.Label_infoLED, {78, 679, 611, 20}},
        {w.Label_Version, {20, 713, 682, 31}},
        {w.Listbox2, {197, 157, 513, 475}},
        {w.PushButton_Read_EEPROM, {50, 185, 112, 20}},
        {w.PushButton_Write_EEPROM, {50, 217, 112, 20}},
        {w.ProgressBar1, {50, 245, 112, 20}},
        {w.TextArea2, {56, 281, 100, 100}},
        {w.Label2, {162, 644, 452, 90}},
        {w.PushButton_FW_Selection, {87, 172, 136, 20}},
        {w.TextField_FW_Path, {230, 171, 480, 22}},
        {w.PushButton_FW_Program, {337, 246, 80, 20}},
        {w.OutputField, {4, 309, 714, 406}},
        {w.TextArea1, {4, 179, 714, 531}},
    };
    for (const auto& [control, rect] : expected) {
        QCOMPARE(contentRect(w, control), rect);
    }
    // Later controls lie on top: each value label over its name label.
    QVERIFY(w.LabelValue_Uin->parentWidget()->children().indexOf(w.LabelValue_Uin) >
            w.LabelName_Uin->parentWidget()->children().indexOf(w.LabelName_Uin));
    QCOMPARE(w.childAt(w.centralWidget()->mapTo(&w, QPoint(660, 87))), w.LabelUSBBaudRate);
}

void WindowTest::designTimeTextsAndAppearance() {
    Harness h;
    WindowMain& w = h.window;
    QCOMPARE(w.TabPanel1->count(), 4);
    const QStringList pages = {"Status", "Settings", "Firmware", "Raw Data"};
    for (int i = 0; i < 4; ++i) QCOMPARE(w.TabPanel1->tabText(i), pages[i]);
    QCOMPARE(w.LabelName_T->text(), QStringLiteral("Box temperature [°C]"));
    QCOMPARE(w.LabelValue_T->text(), QStringLiteral("00,00"));
    QCOMPARE(w.LabelValue_Pout->text(), QStringLiteral("0"));
    QCOMPARE(w.LabelValue_Uin->palette().color(QPalette::WindowText), QColor(90, 145, 168));
    QVERIFY(w.LabelValue_Uin->font().bold());
    QVERIFY(QFontInfo(w.LabelValue_Uin->font()).fixedPitch());
    QVERIFY(w.LabelValue_Uin->alignment() & Qt::AlignRight);
    QCOMPARE(w.Label3->palette().color(QPalette::WindowText), QColor(0, 0, 254));
    QCOMPARE(w.CheckBoxLog->toolTip(), QStringLiteral("Log the status at 1Hz in folder \\My Documents"));
    QVERIFY(w.LabelUSBBaudRate->font().italic());

    QCOMPARE(w.Listbox1->columnCount(), 3);
    QCOMPARE(w.Listbox2->columnCount(), 9);
    for (int column : {0, 1, 3, 4, 5, 6}) QVERIFY(w.Listbox2->isColumnHidden(column));
    for (int column : {2, 7, 8}) QVERIFY(!w.Listbox2->isColumnHidden(column));
    QVERIFY(w.Listbox2->columnWidth(2) > 5 * w.Listbox2->columnWidth(7));
    QCOMPARE(w.ProgressBar1->maximum(), 100);
    QCOMPARE(w.ProgressBar1->value(), 50);

    for (QPlainTextEdit* area : {w.TextArea1, w.OutputField}) {
        QVERIFY(area->isReadOnly());
        QCOMPARE(area->palette().color(QPalette::Text), QColor(255, 204, 102));
        QCOMPARE(area->palette().color(QPalette::Base), QColor(Qt::black));
    }
    QVERIFY(w.TextField_FW_Path->isReadOnly());
    QCOMPARE(w.TextField_FW_Path->placeholderText(), QStringLiteral("drop .hex file here"));
    QCOMPARE(w.TextField_FW_Path->maxLength(), 300);
    QVERIFY(w.Label2->text().startsWith(QStringLiteral("! CAUTION : change the settings at your own risk !\n")));
    QCOMPARE(w.Label2->text().count('\n'), 3);
}

void WindowTest::portListFollowsTheDeviceCount() {
    Harness h;
    WindowMain& w = h.window;
    const auto rows = [&] {
        QStringList names;
        for (int i = 0; i < w.SerialPortsPopupMenu->count(); ++i) names << w.SerialPortsPopupMenu->itemText(i);
        return names;
    };

    h.ports.devices = {{"ttyUSB0", "/dev/ttyUSB0"}, {"ttyUSB1", "/dev/ttyUSB1"}};
    w.PortListUpdater_Action();
    QCOMPARE(rows(), QStringList({"ttyUSB0", "ttyUSB1"}));
    QCOMPARE(w.SerialPortsPopupMenu->currentIndex(), 1);
    QVERIFY(w.ConnectButton->isEnabled());

    h.ports.devices.append(PortDevice{"ttyUSB2", "/dev/ttyUSB2"});
    w.PortListUpdater_Action();
    QCOMPARE(rows().size(), 3);
    QCOMPARE(w.SerialPortsPopupMenu->currentIndex(), 2);

    h.ports.devices.removeAt(1);
    w.PortListUpdater_Action();
    QCOMPARE(rows(), QStringList({"ttyUSB0", "ttyUSB2"}));
    QCOMPARE(w.SerialPortsPopupMenu->currentIndex(), 0);
    QVERIFY(w.ConnectButton->isEnabled());

    h.ports.devices = {{"ttyACM0", "/dev/ttyACM0"}, {"ttyACM1", "/dev/ttyACM1"}};
    w.PortListUpdater_Action();
    QCOMPARE(rows(), QStringList({"ttyUSB0", "ttyUSB2"}));

    h.ports.devices.clear();
    w.PortListUpdater_Action();
    QCOMPARE(rows().size(), 0);
    QCOMPARE(w.SerialPortsPopupMenu->currentIndex(), -1);
    QVERIFY(!w.ConnectButton->isEnabled());

    // The timer does the same on its own.
    h.ports.devices = {{"ttyUSB0", "/dev/ttyUSB0"}};
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, 2000);
    QVERIFY(w.ConnectButton->isEnabled());
}

void WindowTest::commandLineDevicesComeAfterTheSystemsByPath() {
    Harness h({"/tmp/sim-port"});
    h.ports.devices = {{"ttyUSB0", "/dev/ttyUSB0"}};
    h.window.PortListUpdater_Action();
    QCOMPARE(h.window.SerialPortsPopupMenu->count(), 2);
    QCOMPARE(h.window.SerialPortsPopupMenu->itemText(0), QStringLiteral("ttyUSB0"));
    QCOMPARE(h.window.SerialPortsPopupMenu->itemText(1), QStringLiteral("/tmp/sim-port"));
}

void WindowTest::failedOpenGivesOneMessageAndStaysDisconnected() {
    Harness h;
    WindowMain& w = h.window;
    h.ports.devices = {{"ttyGone", "/nonexistent/ttyGone"}};
    w.PortListUpdater_Action();
    w.ConnectButton->click();

    QCOMPARE(h.messages.texts, QStringList({"The serial connection could not be opened."}));
    QVERIFY(!h.messages.details.first().isEmpty());
    QCOMPARE(w.ConnectButton->text(), QStringLiteral("Connect"));
    QVERIFY(w.SerialPortsPopupMenu->isEnabled());
    QVERIFY(!w.CheckBoxLog->isEnabled());
    QVERIFY(w.PortListUpdater.isActive());
    QVERIFY(!w.Timer_Refresh_Data.isActive());
    QVERIFY(!w.TempoSettings.isActive());
    QVERIFY(!w.TimerReceptionRS232.isActive());
    QVERIFY(w.ProgressWheel1->isHidden());
}

void WindowTest::connectAndDisconnectSwitchControlsAndTimers() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    Harness h({line.path()});
    WindowMain& w = h.window;
    w.PortListUpdater_Action();
    h.clock.setMilliseconds(100000);
    w.ConnectButton->click();

    QVERIFY(h.messages.texts.isEmpty());
    QVERIFY(w.isConnected());
    QCOMPARE(w.ConnectButton->text(), QStringLiteral("Disconnect"));
    QVERIFY(w.CheckBoxLog->isEnabled());
    QVERIFY(!w.PortListUpdater.isActive());
    QVERIFY(w.Timer_Refresh_Data.isActive());
    QVERIFY(w.TempoSettings.isActive());
    QVERIFY(!w.ProgressWheel1->isHidden());
    QVERIFY(!w.TabPanel1->isEnabled());
    QCOMPARE(w.record.connectionTime, 100000);
    QCOMPARE(w.record.timeLastDataQM, 99000);
    QCOMPARE(w.SerialConnection1.baudRate(), 57600);

    w.CheckBoxLog->setChecked(true);
    w.ConnectButton->click();
    QVERIFY(!w.isConnected());
    QVERIFY(!w.SerialConnection1.isOpen());
    QCOMPARE(w.ConnectButton->text(), QStringLiteral("Connect"));
    QVERIFY(!w.CheckBoxLog->isEnabled());
    QVERIFY(w.CheckBoxLog->isChecked());
    QVERIFY(w.PortListUpdater.isActive());
    QVERIFY(!w.Timer_Refresh_Data.isActive());
    QVERIFY(w.TempoSettings.isActive());  // left running by a disconnect
    QVERIFY(w.ProgressWheel1->isHidden());
    QVERIFY(!w.TabPanel1->isEnabled());
}

void WindowTest::receivedFrameReachesRecordAndPendingRequestGoesOut() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    Harness h({line.path()});
    WindowMain& w = h.window;
    w.PortListUpdater_Action();
    w.ConnectButton->click();
    QVERIFY(w.isConnected());
    w.TabPanel1->setEnabled(true);
    w.TabPanel1->setCurrentIndex(WindowMain::rawDataPage);

    qm03::lectureEEPROM(w.record, 29);
    line.send(type5Frame);
    QTRY_COMPARE_WITH_TIMEOUT(w.record.CHA_VChargeBatt1US, 12345, 3000);
    QCOMPARE(w.record.CHA_IChargeBatt2US, 100);
    QCOMPARE(w.record.timeLastDataQM, h.clock.milliseconds());
    QCOMPARE(w.LabelUSBBaudRate->text(), QStringLiteral("BaudRate : 57600bps"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.TimerReceptionRS232.isActive(), 1000);

    QVERIFY(!w.record.emissionRequest);
    QTRY_COMPARE_WITH_TIMEOUT(line.received(), QByteArray::fromHex("1D000A0D"), 1000);
    const QString log = w.TextArea1->toPlainText();
    QVERIFY2(log.startsWith(QStringLiteral(" sending  : 029  000  010  013  \n005  008  048")), qPrintable(log));

    // A backlog of frames is taken in within one tick.
    line.send(type5Frame + type5Frame + QByteArray::fromHex("050800010002000300040A0D"));
    QTRY_COMPARE_WITH_TIMEOUT(w.record.CHA_VChargeBatt1US, 1, 3000);
}

void WindowTest::silentRateFallsBackTo9600() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    Harness h({line.path()});
    WindowMain& w = h.window;
    connectSilently(h);

    // Bytes but no frame: they wait for more, and link steps keep running.
    h.clock.advanceMilliseconds(2500);
    line.send(QByteArray(8, '\x55'));
    QTRY_COMPARE_WITH_TIMEOUT(w.LabelUSBBaudRate->text(), QStringLiteral("BaudRate : 57600bps"), 2000);
    QTest::qWait(50);
    QCOMPARE(w.SerialConnection1.baudRate(), 57600);
    QVERIFY(!w.TempoSettings.isActive());

    h.clock.advanceMilliseconds(600);
    QTRY_COMPARE_WITH_TIMEOUT(w.LabelUSBBaudRate->text(), QStringLiteral("BaudRate : 9600bps"), 2000);
    QCOMPARE(w.SerialConnection1.baudRate(), 9600);
    QVERIFY(w.SerialConnection1.isOpen());
    QVERIFY(w.TempoSettings.isActive());

    // The reopened port still receives.
    line.send(type5Frame);
    QTRY_COMPARE_WITH_TIMEOUT(w.record.CHA_VChargeBatt1US, 12345, 3000);
}

void WindowTest::returnKeyPressesConnect() {
    Harness h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    QTest::keyClick(&h.window, Qt::Key_Return);
    QVERIFY(h.messages.texts.isEmpty());  // disabled while no port is listed

    h.ports.devices = {{"ttyGone", "/nonexistent/ttyGone"}};
    h.window.PortListUpdater_Action();
    QTest::keyClick(&h.window, Qt::Key_Return);
    QCOMPARE(h.messages.texts.size(), 1);
}

void WindowTest::closingTheWindowClosesThePort() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    Harness h({line.path()});
    h.window.PortListUpdater_Action();
    h.window.ConnectButton->click();
    QVERIFY(h.window.SerialConnection1.isOpen());
    h.window.close();
    QVERIFY(!h.window.SerialConnection1.isOpen());
}

void WindowTest::settlingTimerEnablesTabsAndPressesReadSettings() {
    Harness h;
    WindowMain& w = h.window;
    QSignalSpy readPressed(w.PushButton_Read_EEPROM, &QPushButton::clicked);
    w.TempoSettings.start();
    w.TempoSettings_Action();
    QVERIFY(w.TabPanel1->isEnabled());
    QVERIFY(!w.TempoSettings.isActive());
    QCOMPARE(readPressed.count(), 1);
}

void WindowTest::versionLabelShowsVersionAndBuildDate() {
    Harness h;
    const QStringList lines = h.window.Label_Version->text().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("© ")));
    QVERIFY(lines[0].size() > 2);
    QVERIFY2(lines[1].startsWith(QStringLiteral("build : V2.0.9 ")), qPrintable(lines[1]));
    QCOMPARE(lines[1].mid(15), QLocale().toString(buildDate(), QLocale::ShortFormat));
    QVERIFY(buildDate().isValid());

    QCOMPARE(versionLabelText({10, 0, 12}, "n", "d"), QStringLiteral("© n\nbuild : V10.0.12 d"));
}

void WindowTest::driverLinkUnderlinesAndOpensThePage() {
    Harness h;
    WindowMain& w = h.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w.Label3, &enter);
    QVERIFY(w.Label3->font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w.Label3, &leave);
    QVERIFY(!w.Label3->font().underline());

    QTest::mouseClick(w.Label3, Qt::LeftButton);
    QTest::mouseClick(w.Label3, Qt::LeftButton);
    QCOMPARE(h.urls.opened.size(), 2);
    QCOMPARE(h.urls.opened.first().host(), QStringLiteral("ftdichip.com"));
}

void WindowTest::menusHaveTheirItemsAndShortcuts() {
    Harness h;
    MainMenuBar& menus = h.window.menus();
    QCOMPARE(menus.FileQuit->text(), QStringLiteral("&Quit"));
    QCOMPARE(menus.FileQuit->shortcut(), QKeySequence(QKeySequence::Quit));
    const std::tuple<QAction*, const char*, QKeySequence> items[] = {
        {menus.EditUndo, "&Undo", QKeySequence::Undo},   {menus.EditCut, "Cu&t", QKeySequence::Cut},
        {menus.EditCopy, "&Copy", QKeySequence::Copy},   {menus.EditPaste, "&Paste", QKeySequence::Paste},
        {menus.EditClear, "&Delete", QKeySequence()},    {menus.EditSelectAll, "Select &All", QKeySequence::SelectAll},
    };
    for (const auto& [action, text, keys] : items) {
        QCOMPARE(action->text(), QString::fromUtf8(text));
        QCOMPARE(action->shortcut(), keys);
    }

    // The edit commands act on the focused text control, when it can carry them out.
    QLineEdit field;
    field.setText(QStringLiteral("abc"));
    QVERIFY(MainMenuBar::canDo(&field, EditCommand::SelectAll));
    QVERIFY(!MainMenuBar::canDo(&field, EditCommand::Delete));
    MainMenuBar::carryOut(&field, EditCommand::SelectAll);
    MainMenuBar::carryOut(&field, EditCommand::Delete);
    QCOMPARE(field.text(), QString());
    QVERIFY(!MainMenuBar::canDo(h.window.ConnectButton, EditCommand::Copy));
    QPlainTextEdit readOnly(QStringLiteral("log"));
    readOnly.setReadOnly(true);
    readOnly.selectAll();
    QVERIFY(MainMenuBar::canDo(&readOnly, EditCommand::Copy));
    QVERIFY(!MainMenuBar::canDo(&readOnly, EditCommand::Cut));
}

void WindowTest::waitLastsUntilTheClockHasMoved() {
    CreepingClock clock;
    FakePorts ports;
    FakeMessages messages;
    FakeUrls urls;
    FakeCalendar calendar;
    qm03::ResourcesFolder resources([] { return std::string("/nonexistent-resources"); });
    WindowMain w(WindowEnvironment{clock, ports, messages, urls, resources, calendar, {}});
    const std::int64_t before = clock.microseconds();
    w.Wait(3);
    QVERIFY(clock.microseconds() - before >= 3000);
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
