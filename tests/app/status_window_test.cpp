// The "Status" page, the frame log and the status log as the window shows and
// writes them: snapshot copied into labels, lamps and table; the log tick's file.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/lamp.h"
#include "window_reading.h"
#include "link/requests.h"
#include "window_harness.h"

using namespace qm03app;
using namespace qm03app::test;

namespace {

// Returns the text of one cell of the raw table Listbox1; the cell must hold an item, since
// QTableWidget::item() gives null for an empty cell.
QString cell(const WindowMain& w, int row, int column) { return w.Listbox1->item(row, column)->text(); }

}  // namespace

// Each slot builds its own Harness, so no window, record or log state carries from one test to the
// next.
class StatusWindowTest : public QObject {
    Q_OBJECT
private slots:
    void refreshCopiesTheSnapshotIntoTheControls();
    void noDataRecordLightsEveryLampWithItsTexts();
    void rawTableIsShownOnlyInFactoryMode();
    void receivedFramesAreLoggedOnlyOnTheRawDataPage();
    void logTickWritesTheDayFileOnceASecond();
    void logTickReportsAFailureOnceWhileTheBoxIsOpen();
    void logTickMarksSilentTelemetryWithOrWithoutRecord();
};

// Worked numbers: 12340 shows as "12.34" on its label and "12.340 [V]" in the table, 253 as
// "25.30", and 101 as "151" on the label, "151.5 [RPM]" in the table and 151 in RPM1. So
// refreshData writes a value back into the record as well as reading from it.
void StatusWindowTest::refreshCopiesTheSnapshotIntoTheControls() {
    Harness h;
    WindowMain& w = h.window;
    auto& r = w.record;
    r.SOU_VBusUL = 12340;
    r.CHA_VChargeBatt1US = 12500;
    r.CHA_IChargeBatt1US = 2000;
    r.SYS_TBoitierUS = 253;
    r.SOU_FHydroUS = 101;
    r.SYS_Version = 123;
    r.ProtocoleVersion = "V1";
    r.SYS_NoEnsembleUS = 42;
    // Fault byte 3 and the alarm LED byte are set. Lamp 3 then shows two texts joined with " ;",
    // and lamp 6 shows its own texts, each lamp with its own fill colour.
    r.DEF_DefautUC[3] = 5;
    r.DEF_DefautAlarmeLedUC = 5;
    w.refreshData();

    QCOMPARE(valueTexts(w), QStringList({"12.34", "12.50", "2.00", "0.00", "0.00", "025", "25.30", "151"}));
    QCOMPARE(w.Firmware_label->text(), QStringLiteral("QM Firmware Version : 1.23 V1"));
    QCOMPARE(w.Serial_number_label->text(), QStringLiteral("Serial number : QM-03-0042"));
    QCOMPARE(cell(w, 4, 1), QStringLiteral("12340"));
    QCOMPARE(cell(w, 4, 2), QStringLiteral("12.340 [V]"));
    QCOMPARE(cell(w, 0, 2), QStringLiteral("151.5 [RPM]"));
    QCOMPARE(r.RPM1, 151);

    const auto lamps = w.lamps();
    const auto labels = w.lampLabels();
    // Lamp 0's bits stay zero, so its lamp and label are both hidden and the label's text is
    // emptied, not just hidden.
    QVERIFY(lamps[0]->isHidden());
    QVERIFY(labels[0]->isHidden());
    QCOMPARE(labels[0]->text(), QString());
    QVERIFY(!lamps[3]->isHidden());
    QVERIFY(!labels[3]->isHidden());
    QCOMPARE(labels[3]->text(), QStringLiteral("CHARGE TO MIN ;NO BATT#1 ;"));
    QCOMPARE(lamps[3]->fillColor(), QColor(255, 204, 102));
    QCOMPARE(labels[6]->text(), QStringLiteral("ABS volt. reached; BRAKE ok; "));
    QCOMPARE(lamps[6]->fillColor(), QColor(102, 204, 255));

    // The bits clear: the next refresh hides lamp and label.
    r.DEF_DefautUC[3] = 0;
    w.refreshData();
    QVERIFY(lamps[3]->isHidden());
    QVERIFY(labels[3]->isHidden());
    QCOMPARE(labels[3]->text(), QString());
}

void StatusWindowTest::noDataRecordLightsEveryLampWithItsTexts() {
    Harness h;
    WindowMain& w = h.window;
    // stopDataConverter puts the record in its no-data state. Each of the 42 raw cells reads "-1",
    // and -1 on the voltage row shows as "-0.001 [V]", the same thousandths scale that turns 12340
    // into "12.340 [V]".
    qm03::stopDataConverter(w.record);
    w.refreshData();
    QCOMPARE(valueTexts(w), QStringList({"0.00", "-0.00", "-0.00", "-0.00", "-0.00", "000", "-0.10", "0"}));
    for (int row = 0; row < 42; ++row) QCOMPARE(cell(w, row, 1), QStringLiteral("-1"));
    QCOMPARE(cell(w, 4, 2), QStringLiteral("-0.001 [V]"));
    const QColor red(255, 102, 102), amber(255, 204, 102);
    // Expected fill colour of each of the seven lamps, in lamp order, when every lamp is lit.
    const QColor expected[] = {red, amber, amber, red, amber, red, red};
    for (int i = 0; i < 7; ++i) {
        QVERIFY(!w.lamps()[i]->isHidden());
        QVERIFY(!w.lampLabels()[i]->text().isEmpty());
        QCOMPARE(w.lamps()[i]->fillColor(), expected[i]);
    }
    QCOMPARE(w.lampLabels()[5]->text(), QStringLiteral("HYDRO HIGH ;HYDRO LOW ;NO INPUT;NO SOURCE ;OVERPOWER "));
}

// Without the marker the table is still built with its 42 rows, captions and headers but stays
// hidden, and sorting is off. Only the presence of eeprom_usine.txt in the resource directory
// matters, so an empty file is enough to show the table.
void StatusWindowTest::rawTableIsShownOnlyInFactoryMode() {
    {
        Harness endUser;
        QVERIFY(endUser.window.Listbox1->isHidden());
        QCOMPARE(endUser.window.Listbox1->rowCount(), 42);
        QCOMPARE(cell(endUser.window, 26, 0), QStringLiteral("Box temp (°C)"));
        QCOMPARE(endUser.window.Listbox1->horizontalHeaderItem(2)->text(), QStringLiteral("Valeur Réelle"));
        QVERIFY(!endUser.window.Listbox1->isSortingEnabled());
    }
    QTemporaryDir resources;
    QVERIFY(resources.isValid());
    QFile marker(resources.filePath(QStringLiteral("eeprom_usine.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The second argument points the harness at the resource directory that holds the marker.
    Harness factory({}, resources.path().toStdString());
    QVERIFY(!factory.window.Listbox1->isHidden());
    QCOMPARE(factory.window.Listbox1->rowCount(), 42);
}

void StatusWindowTest::receivedFramesAreLoggedOnlyOnTheRawDataPage() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    Harness h({line.path()});
    WindowMain& w = h.window;
    connectSilently(h);
    w.TabPanel1->setEnabled(true);

    const QByteArray type6 = QByteArray::fromHex("06080102012C03E804000A0D");
    line.send(type6);
    // Frames arrive asynchronously over the pseudo terminal, so the test waits up to three seconds
    // for the record to change before looking at the log.
    QTRY_COMPARE_WITH_TIMEOUT(w.record.SYS_TBoitierUS, 300, 3000);
    // Off the raw data page the frame still updates the record, but nothing is appended to the
    // text area.
    QCOMPARE(w.TextArea1->toPlainText(), QString());

    w.TabPanel1->setCurrentIndex(WindowMain::rawDataPage);
    line.send(QByteArray::fromHex("06080102012D03E804000A0D"));
    QTRY_COMPARE_WITH_TIMEOUT(w.record.SYS_TBoitierUS, 301, 3000);
    // Each received byte is logged as a three-digit decimal, two spaces apart, followed by a "__"
    // elapsed-time field in milliseconds and a newline.
    QTRY_COMPARE_WITH_TIMEOUT(w.TextArea1->toPlainText(),
                              QStringLiteral("006  008  001  002  001  045  003  232  004  000  010  013  __000 ms\n"), 1000);
}

void StatusWindowTest::logTickWritesTheDayFileOnceASecond() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    Harness h({line.path()});
    WindowMain& w = h.window;
    // The Documents subfolder does not exist yet, so the log tick has to create it before the file
    // can be read back.
    h.calendar.documents = documents.filePath(QStringLiteral("Documents"));
    // This fixed calendar time gives both the date prefix of the file name and the time column
    // that starts each row.
    h.calendar.fixedNow = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9));
    connectSilently(h);
    // Marks data as just received, so the tick does not treat the telemetry as silent and reset
    // the record.
    w.record.timeLastDataQM = h.clock.milliseconds();
    w.record.CHA_VChargeBatt1US = 12345;
    w.refreshData();
    w.CheckBoxLog->setChecked(true);

    // Two ticks in the same second give a header line and a single data row, not two rows.
    w.TimerLog_Action();
    w.TimerLog_Action();
    const QString path = h.calendar.documents + QStringLiteral("/2024_03_07_LogNorvane_COM0.csv");
    QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("  time  ; RPM hydro; data 1; data 2;")));
    QVERIFY(lines[1].startsWith(QStringLiteral("14:05:09;0.0 ;0.000 ;0;0.0 ;")));
    // Field 21 holds CHA_VChargeBatt1US: 12345 is written as "12.345 " with a trailing space, and
    // every row ends with ';'.
    QCOMPARE(lines[1].split(';').at(21), QStringLiteral("12.345 "));
    QVERIFY(lines[1].endsWith(';'));

    // One second later the same tick appends a third line to the same file and shows no message.
    h.calendar.fixedNow = h.calendar.fixedNow.addSecs(1);
    w.TimerLog_Action();
    QCOMPARE(fileLines(path).size(), 3);
    QVERIFY(h.messages.texts.isEmpty());

    // Disconnected, "Record" still ticked: nothing more is written.
    w.ConnectButton->click();
    h.calendar.fixedNow = h.calendar.fixedNow.addSecs(1);
    w.TimerLog_Action();
    QCOMPARE(fileLines(path).size(), 3);
}

void StatusWindowTest::logTickReportsAFailureOnceWhileTheBoxIsOpen() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // A file where the Documents folder should be: nothing can be written there,
    // even by root.
    QFile blocker(temp.filePath(QStringLiteral("Documents")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Harness h({line.path()});
    WindowMain& w = h.window;
    // The calendar's documents path is the blocking file itself, so neither the folder nor the log
    // file can be created.
    h.calendar.documents = blocker.fileName();
    connectSilently(h);
    w.record.timeLastDataQM = h.clock.milliseconds();
    w.CheckBoxLog->setChecked(true);

    w.TimerLog_Action();
    w.TimerLog_Action();
    // Each of the two ticks adds the same message, and the Record box stays ticked, so later ticks
    // keep trying to write.
    QCOMPARE(h.messages.texts, QStringList({"Unable to write to Log file", "Unable to write to Log file"}));
    QVERIFY(w.CheckBoxLog->isChecked());
}

void StatusWindowTest::logTickMarksSilentTelemetryWithOrWithoutRecord() {
    // Runs the same check with Record unticked and then ticked, so the silence check is shown not
    // to depend on logging.
    for (bool recordTicked : {false, true}) {
        PseudoTerminal line;
        QVERIFY(line.ok());
        QTemporaryDir documents;
        Harness h({line.path()});
        WindowMain& w = h.window;
        h.calendar.documents = documents.path();
        connectSilently(h);
        w.CheckBoxLog->setChecked(recordTicked);
        w.record.timeLastDataQM = h.clock.milliseconds();
        w.record.CHA_VChargeBatt1US = 12500;

        // Exactly 2000 ms after the last data, the tick leaves the record as it was.
        h.clock.advanceMilliseconds(2000);
        w.TimerLog_Action();
        QCOMPARE(w.record.CHA_VChargeBatt1US, 12500);
        h.clock.advanceMilliseconds(1);
        w.TimerLog_Action();
        // One millisecond more and the record is reset to its no-data values: -1 in the voltage
        // and in fault byte 0.
        QCOMPARE(w.record.CHA_VChargeBatt1US, -1);
        QCOMPARE(w.record.DEF_DefautUC[0], -1);
    }
}

QTEST_MAIN(StatusWindowTest)
#include "status_window_test.moc"
