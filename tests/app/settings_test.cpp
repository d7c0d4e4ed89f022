// The Settings page and its sequences in the window: the catalogue in the table,
// editing a Value cell as a user does, and the read and write steps with what they
// send, the progress they show and the marks they leave.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include "app/menu_bar.h"
#include "engine/settings_editor.h"
#include "app/settings_files.h"
#include "app/settings_page.h"
#include "harness.h"
#include "window_driver.h"

using namespace qm03app;
using namespace qm03app::test;
using qm03::SettingsColumn;

namespace {

// Runs the Settings page inside a shown MainWindow. It edits Value cells with real mouse clicks
// and key presses, and fires the settings editor's read and write steps by hand with tick,
// checking the request left in the record's transmit slot and the progress shown after each step.
// The built-in catalogue has 22 rows, and abs12VRow is the first of the four battery-voltage rows
// used by most tests. FilesWindow adds a fake file dialog, a fixed calendar and a completed read,
// so that save, load, compare and the backups before a flash can be checked against files in a
// temporary folder. The record stands in for the converter: the tests set its fields to play the
// converter's answers before the last step of a sequence.
constexpr int abs12VRow = 12;  // address 41 in the built-in catalogue

// The request waiting in the transmit slot, as bytes.
std::vector<qm03::i64> pendingRequest(const qm03::ConverterRecord& r) {
    // Copies only the first TrameBufferEmissionSize entries of the transmit buffer, so leftover
    // bytes from longer earlier requests are not compared.
    return {r.TrameBufferEmission.begin(), r.TrameBufferEmission.begin() + r.TrameBufferEmissionSize};
}

// Clicks a row and returns the Value editor that opens.
QLineEdit* openValueEditor(MainWindow& w, int row, int column) {
    auto* table = w.findChild<QTableWidget*>(QStringLiteral("settingsTable"));
    // Scrolled first so the cell has an on-screen rectangle to click; the table opens an editor on
    // a single click.
    table->scrollToItem(table->item(row, column));
    const QRect cell = table->visualItemRect(table->item(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QLineEdit* editor = nullptr;
    // Earlier editors may still exist, hidden, until deleted later, so the last visible one is
    // taken; nullptr if none opened.
    for (QLineEdit* open : table->viewport()->findChildren<QLineEdit*>(QStringLiteral("settingValueEditor"))) {
        if (open->isVisible()) editor = open;
    }
    return editor;
}

// Clicks a row, types into the Value editor that opens and presses Return.
QString typeIntoValue(MainWindow& w, int row, int column, const QString& keys) {
    QLineEdit* editor = openValueEditor(w, row, column);
    // A readable text makes the caller's comparison fail with a clear value instead of crashing on
    // a null editor.
    if (!editor) return QStringLiteral("<no editor>");
    editor->clear();
    QTest::keyClicks(editor, keys);
    // Read before Return: this is what the editor's validator let through, key by key, not what
    // reached the cell.
    const QString typed = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits on the next turn of the event loop and is deleted later still.
    QCoreApplication::processEvents();
    // Flushes the deferred delete so the next openValueEditor does not find this editor among its
    // children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return typed;
}

struct ShownWindow : WindowHarness {
    using WindowHarness::WindowHarness;
    ShownWindow() {
        window.show();
        ui(window).selectPage(MainWindow::PageIndex::Settings);
        // The settling tick enables the pages and starts a settings read; the loop steps that read
        // to its end so every test begins with an idle editor.
        tick(window.session(), "settlingTick");  // pages enabled; the read it presses is stopped below
        while (editor().isReading()) tick(editor(), "readStep");
    }
    SettingsEditor& editor() { return window.settingsEditor(); }
    SettingsPage& page() { return window.settingsPage(); }
};

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void builtInCatalogueFillsTheTable();
    void catalogueFilesFromTheResourcesFolder();
    void batteryVoltageTooltipsShowFourLines();
    void valueEditorTakesOnlyWholeNumbersUpTo65535();
    void aRefusedKeyShowsWhatIsAcceptedAtTheCell();
    void anEditMarksTheRowPendingOnce();
    void readSequenceRequestsEveryAddressThenRedraws();
    void writeSequenceWritesThenReadsBackThenMarksRefusals();
    void writeStepSendsNothingForAValueTheConverterCannotTake();
    void saveIsOfferedOnlyAfterARead();
    void saveWritesWhatTheConverterAnswered();
    void loadMarksTheFilesValuesPendingInFileOrder();
    void compareMarksTheRowsThatDiffer();
    void filesThatCannotBeUsedLeaveTheTableAlone();
    void aBackupIsSavedBeforeEveryFlash();
};

void SettingsTest::builtInCatalogueFillsTheTable() {
    WindowHarness h;
    const SettingsPage& page = h.window.settingsPage();
    // The built-in catalogue used when no resources folder is given.
    QCOMPARE(page.rowCount(), 22);
    auto* table = h.window.findChild<QTableWidget*>(QStringLiteral("settingsTable"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Description"));
    QCOMPARE(table->horizontalHeaderItem(6)->text(), QStringLiteral("Unité"));
    QVERIFY(!table->isSortingEnabled());
    for (int row = 0; row < page.rowCount(); ++row) {
        QCOMPARE(page.cellText(row, SettingsColumn::Value), QString());
        QCOMPARE(page.cellText(row, SettingsColumn::RealValue), QString());
        for (int column = 0; column < 9; ++column) {
            // Only column 7, the Value column, is editable in each row.
            QCOMPARE(bool(table->item(row, column)->flags() & Qt::ItemIsEditable), column == 7);
        }
        // Rows 12 to 15 carry the battery-voltage tooltips checked in
        // batteryVoltageTooltipsShowFourLines; the other descriptions read "edit value".
        const bool batteryVoltage = row >= abs12VRow && row <= abs12VRow + 3;  // addresses 41, 42, 44, 45
        QCOMPARE(table->item(row, 2)->toolTip() == QStringLiteral("edit value"), !batteryVoltage);
    }
    // The Value cell's tooltip gives the range and default from the catalogue, and the numbers are
    // right-aligned.
    QCOMPARE(table->item(abs12VRow, 7)->toolTip(), QStringLiteral("range 0 to 32988, default 14300"));
    QVERIFY(table->item(abs12VRow, 7)->textAlignment() & Qt::AlignRight);
    QVERIFY(h.messages.texts.isEmpty());
}

void SettingsTest::catalogueFilesFromTheResourcesFolder() {
    QTemporaryDir resources;
    QVERIFY(resources.isValid());
    QFile endUser(resources.filePath(QStringLiteral("eeprom_enduser.txt")));
    QVERIFY(endUser.open(QIODevice::WriteOnly));
    // Lines end in a bare carriage return; the first line is a header, and the third row has no
    // address and becomes a row holding only its description.
    endUser.write("Adresse\tNom\tDescription\r41\tCHA_VAbsCharge12VUS\tABS 12V\t0\t32988\t14300\tmV\r\t\tA note\r");
    endUser.close();
    {
        WindowHarness h({}, resources.path().toStdString());
        // One setting row and one note row: the header line is not a row.
        QCOMPARE(h.window.settingsPage().rowCount(), 2);
        QCOMPARE(h.window.settingsPage().cellText(0, SettingsColumn::Description), QStringLiteral("ABS 12V"));
        QCOMPARE(h.window.settingsPage().cellText(1, SettingsColumn::Description), QStringLiteral("A note"));
        QVERIFY(h.messages.texts.isEmpty());
    }
    // A folder where the file should be cannot be read: a message, and the built-in rows.
    QVERIFY(endUser.remove());
    // A folder with the file's name exists but cannot be read as a file, so the catalogue falls
    // back to the built-in 22 rows.
    QVERIFY(QDir(resources.path()).mkdir(QStringLiteral("eeprom_enduser.txt")));
    WindowHarness h({}, resources.path().toStdString());
    // Told once the window is on screen, so the box opens over it.
    QVERIFY(h.messages.texts.isEmpty());
    h.window.show();
    // The read error is shown on the first show only; hiding and showing again adds no second
    // message.
    QCOMPARE(h.messages.texts, QStringList({"Error accessing file eeprom_usine.txt."}));
    h.window.hide();
    h.window.show();
    QCOMPARE(h.messages.texts.size(), 1);
    QCOMPARE(h.window.settingsPage().rowCount(), 22);
}

void SettingsTest::batteryVoltageTooltipsShowFourLines() {
    WindowHarness h;
    auto* table = h.window.findChild<QTableWidget*>(QStringLiteral("settingsTable"));
    const QStringList expected[] = {
        {"Absorbtion voltage in 12V mode : ", "Default/Gel: 14.30V", "Lead Acid/AGM1: 14.40V", "AGM2: 14.40V"},
        {"Absorbtion voltage in 24V mode : ", "Default/Gel: 28.60V", "Lead Acid/AGM1: 28.80V", "AGM2: 28.80V"},
        {"Floating voltage in 12V mode : ", "Default/Gel: 13.80V", "Lead Acid/AGM1: 13.45V", "AGM2: 13.50V"},
        {"Floating voltage in 24V mode : ", "Default/Gel: 27.60V", "Lead Acid/AGM1: 26.90V", "AGM2: 27.00V"},
    };
    // One tooltip per battery-voltage row, in the catalogue's order of addresses 41, 42, 44 and
    // 45.
    for (int i = 0; i < 4; ++i) {
        const QString tip = table->item(abs12VRow + i, 2)->toolTip();
        QCOMPARE(tip.split(QLatin1Char('\n')), expected[i]);
        // Plain text, where a line feed is a line break.
        QVERIFY(!Qt::mightBeRichText(tip));

        // As drawn: four lines high, where a carriage return would give one.
        h.window.show();
        // The tooltip is shown for real so its drawn height can be measured.
        QToolTip::showText(h.window.mapToGlobal(QPoint(10, 10)), tip, &h.window);
        QTRY_VERIFY(QToolTip::isVisible());
        QLabel* label = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Qt draws tooltips in a top-level widget of class QTipLabel, found here by class
            // name.
            if (top->inherits("QTipLabel") && top->isVisible()) label = qobject_cast<QLabel*>(top);
        }
        QVERIFY(label);
        QCOMPARE(label->text(), tip);
        const int lineHeight = label->fontMetrics().lineSpacing();
        // A sizeHint of at least four line spacings but under five means the text breaks into
        // exactly four lines.
        QVERIFY2(label->sizeHint().height() >= 4 * lineHeight && label->sizeHint().height() < 5 * lineHeight,
                 qPrintable(QStringLiteral("%1 for lines of %2").arg(label->sizeHint().height()).arg(lineHeight)));
        QToolTip::hideText();
    }
}

void SettingsTest::valueEditorTakesOnlyWholeNumbersUpTo65535() {
    ShownWindow h;
    // Keys are typed one by one; kept is what the validator leaves after refusing the keys it will
    // not take.
    const struct {
        const char* keys;
        const char* kept;
    } cases[] = {
        {"14400", "14400"}, {"65535", "65535"}, {"0", "0"},
        {"abc", ""},        {"14.4", "144"},    {"70000", "7000"}, {"-1", "1"}, {"65536", "6553"},
    };
    for (const auto& c : cases) {
        // Typed on column 2: a click anywhere in the row opens the Value editor.
        QCOMPARE(typeIntoValue(h.window, abs12VRow, 2, QString::fromLatin1(c.keys)), QString::fromLatin1(c.kept));
    }
    // The last case committed 6553, so that is what the cell holds.
    QCOMPARE(h.page().cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("6553"));
    // An editor left empty changes nothing.
    QCOMPARE(typeIntoValue(h.window, abs12VRow, 7, QStringLiteral("x")), QString());
    QCOMPARE(h.page().cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("6553"));
}

void SettingsTest::aRefusedKeyShowsWhatIsAcceptedAtTheCell() {
    ShownWindow h;
    // The hint's example comes from the row's unit and default: 800 in tenths of a degree is shown
    // as 80 °C.
    const int maxTemperatureRow = 20;  // 0,1°C, default 800
    // A row with no unit gets the hint without an example.
    const int serialRow = 0;           // "-"
    const struct {
        int row;
        const char* keys;  // the last key is refused
        const char* kept;
        const char* hint;
    } cases[] = {
        {abs12VRow, "14.", "14", "Only whole raw numbers from 0 to 65535 are accepted, such as 14300 for 14.3 V."},
        {abs12VRow, "70000", "7000", "Only whole raw numbers from 0 to 65535 are accepted, such as 14300 for 14.3 V."},
        {maxTemperatureRow, "-", "", "Only whole raw numbers from 0 to 65535 are accepted, such as 800 for 80 °C."},
        {serialRow, "4a", "4", "Only whole raw numbers from 0 to 65535 are accepted."},
    };
    for (const auto& c : cases) {
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QLineEdit* editor = openValueEditor(h.window, c.row, 7);
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, QString::fromLatin1(c.keys));
        QCOMPARE(editor->text(), QString::fromLatin1(c.kept));
        // Refusing the last key shows the hint as a tooltip; QTRY waits because it may appear on a
        // later pass of the event loop.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString::fromUtf8(c.hint));
        // At the cell: beside the editor (Qt moves it to fit the screen).
        QWidget* tip = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
        }
        QVERIFY(tip);
        const QRect cell(editor->mapToGlobal(QPoint(0, 0)), editor->size());
        // 30 pixels of slack on each side, since Qt may shift the tooltip to keep it on screen.
        QVERIFY2(tip->geometry().adjusted(-30, -30, 30, 30).intersects(cell),
                 qPrintable(QStringLiteral("tip at %1,%2, editor at %3,%4")
                                .arg(tip->x()).arg(tip->y()).arg(cell.x()).arg(cell.y())));
        // Escape closes the editor without committing, so the refused keys change no cell.
        QTest::keyClick(editor, Qt::Key_Escape);
    }

    // Accepted keys show nothing; the digits typed after a refused "." are the user's to keep.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(typeIntoValue(h.window, abs12VRow, 7, QStringLiteral("14400")), QStringLiteral("14400"));
    // A run of accepted keys shows no hint.
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(typeIntoValue(h.window, abs12VRow, 7, QStringLiteral("14.4")), QStringLiteral("144"));
    QCOMPARE(h.page().cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("144"));
}

void SettingsTest::anEditMarksTheRowPendingOnce() {
    ShownWindow h;
    // Three edits on two rows: row 5 twice, from columns 2 and 7, and row 2 once from column 8.
    typeIntoValue(h.window, 5, 2, QStringLiteral("11"));
    typeIntoValue(h.window, 2, 8, QStringLiteral("22"));
    typeIntoValue(h.window, 5, 7, QStringLiteral("33"));
    // Pending rows keep the order of their first edit, and a second edit of row 5 does not add it
    // again.
    QCOMPARE(h.editor().pending().rows(), (std::vector<std::size_t>{5, 2}));
    QCOMPARE(h.page().notes(), QStringLiteral("2 5 nbre de changements :2\n"));
    for (int row = 0; row < h.page().rowCount(); ++row) QCOMPARE(h.page().rowPending(row), row == 5 || row == 2);
    // The later edit of row 5 replaces the earlier value.
    QCOMPARE(h.page().cellText(5, SettingsColumn::Value), QStringLiteral("33"));
}

void SettingsTest::readSequenceRequestsEveryAddressThenRedraws() {
    ShownWindow h;
    auto& record = h.window.session().recordForTesting();
    QSignalSpy busy(&h.editor(), &SettingsEditor::busyChanged);
    h.page().pressRead();
    QVERIFY(h.editor().isReading());
    QCOMPARE(h.page().progress(), std::optional<int>(0));
    QVERIFY(!h.window.findChild<QWidget*>(QStringLiteral("readSettingsButton"))->isEnabled());
    // A second press while reading is ignored, so the read does not restart.
    h.page().pressRead();  // disabled while reading: nothing starts again

    std::vector<qm03::i64> requested;
    std::vector<int> progress;
    // Each tick sends the next request; the first byte in the transmit slot is the address read,
    // and 29 is read twice, first and third.
    for (int step = 0; step < 24; ++step) {
        tick(h.editor(), "readStep");
        requested.push_back(record.TrameBufferEmission[0]);
        progress.push_back(*h.page().progress());
    }
    QCOMPARE(requested, (std::vector<qm03::i64>{29, 78, 29, 30, 31, 33, 37, 34, 35, 36, 74, 75, 76, 77, 41, 42, 44, 45,
                                                47, 48, 38, 70, 62, 98}));
    // Progress after the first of 24 steps is 4, and after the last it is 100.
    QCOMPARE(progress.front(), 4);
    QCOMPARE(progress.back(), 100);
    QCOMPARE(pendingRequest(record), (std::vector<qm03::i64>{98, 0, 10, 13}));

    // Plays the converter's answer just before the final step, so the redraw that ends the read
    // shows it.
    record.CHA_VAbsCharge12VUS = 14300;
    // The 25th tick sends nothing more: it ends the read, clears the progress and re-enables the
    // Read button.
    tick(h.editor(), "readStep");
    QVERIFY(!h.editor().isReading());
    QCOMPARE(h.page().progress(), std::nullopt);
    QCOMPARE(busy.count(), 25);
    QCOMPARE(busy.last().first().toBool(), false);
    QVERIFY(!ui(h.window).busyShown());
    QVERIFY(h.window.findChild<QWidget*>(QStringLiteral("readSettingsButton"))->isEnabled());
    QCOMPARE(h.page().cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("14300"));
    // The real value is the raw value scaled by the unit: 14300 mV is shown as "14.300 [V]".
    QCOMPARE(h.page().cellText(abs12VRow, SettingsColumn::RealValue), QStringLiteral("14.300 [V]"));
    QCOMPARE(h.page().cellText(0, SettingsColumn::RealValue), QStringLiteral("0 [-]"));
}

void SettingsTest::writeSequenceWritesThenReadsBackThenMarksRefusals() {
    ShownWindow h;
    auto& record = h.window.session().recordForTesting();
    const int abs24VRow = abs12VRow + 1;  // address 42
    // Two edits make two pending rows, written in that order.
    typeIntoValue(h.window, abs12VRow, 7, QStringLiteral("14400"));
    typeIntoValue(h.window, abs24VRow, 7, QStringLiteral("28800"));
    h.window.findChild<QPushButton*>(QStringLiteral("writeSettingsButton"))->click();
    QVERIFY(h.editor().isWriting());

    // One write request for each pending row, then one read-back for each; each read-back is the
    // address followed by 0, 10 and 13.
    const std::vector<std::vector<qm03::i64>> sent = {
        {41, 2, 56, 64, 10, 13}, {42, 2, 112, 128, 10, 13}, {41, 0, 10, 13}, {42, 0, 10, 13}};
    // Four steps, each a quarter of the sequence.
    const int progress[] = {25, 50, 75, 100};
    for (std::size_t step = 0; step < sent.size(); ++step) {
        tick(h.editor(), "writeStep");
        QCOMPARE(pendingRequest(record), sent[step]);
        QCOMPARE(h.page().progress(), std::optional<int>(progress[step]));
        // The first written row stops being pending as soon as its write is sent.
        if (step == 0) QVERIFY(!h.page().rowPending(abs12VRow));
    }

    // The converter took the first value and kept its own for the second.
    record.CHA_VAbsCharge12VUS = 14400;
    record.CHA_VAbsCharge24VUS = 28600;
    tick(h.editor(), "writeStep");
    QVERIFY(!h.editor().isWriting());
    QCOMPARE(h.page().progress(), std::nullopt);
    QVERIFY(h.editor().pending().rows().empty());
    QVERIFY(!h.page().rowPending(abs24VRow));
    // After a refusal the cell shows the converter's value and the row is marked with both numbers
    // in its tooltip.
    QCOMPARE(h.page().cellText(abs24VRow, SettingsColumn::Value), QStringLiteral("28600"));
    QVERIFY(!h.page().mismatchMarked(abs12VRow));
    QVERIFY(h.page().mismatchMarked(abs24VRow));
    auto* table = h.window.findChild<QTableWidget*>(QStringLiteral("settingsTable"));
    QCOMPARE(table->item(abs24VRow, 8)->toolTip(), QStringLiteral("written 28800, the converter holds 28600"));

    // The mark goes when the row is edited again, or when the next read ends.
    typeIntoValue(h.window, abs24VRow, 7, QStringLiteral("28700"));
    // A new edit of the marked row removes the mark.
    QVERIFY(!h.page().mismatchMarked(abs24VRow));
}

void SettingsTest::writeStepSendsNothingForAValueTheConverterCannotTake() {
    ShownWindow h;
    auto& record = h.window.session().recordForTesting();
    // A redraw replaces the typed text by what the record holds, here a value no
    // converter can take; the row stays pending.
    typeIntoValue(h.window, abs12VRow, 7, QStringLiteral("14400"));
    // -1 is the value a cleared record holds; the redraw puts it in the cell over the typed 14400.
    record.CHA_VAbsCharge12VUS = -1;
    h.editor().redraw();
    QCOMPARE(h.page().cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("-1"));
    QVERIFY(h.page().rowPending(abs12VRow));
    // Cleared so the next check shows that the write step itself queued nothing.
    record.emissionRequest = false;
    h.editor().startWrite();
    tick(h.editor(), "writeStep");
    QVERIFY(!record.emissionRequest);
    // The second step is the read-back of address 41, even though nothing was written.
    tick(h.editor(), "writeStep");  // the read-back still goes out
    QCOMPARE(pendingRequest(record), (std::vector<qm03::i64>{41, 0, 10, 13}));
    tick(h.editor(), "writeStep");
    QVERIFY(!h.editor().isWriting());
    // The sequence ends without marking a mismatch for the row that could not be written.
    QVERIFY(!h.page().mismatchMarked(abs12VRow));
}

namespace {

// A window whose table shows what a read brought in, with a fake file dialog.
struct FilesWindow : ShownWindow {
    FilesWindow() {
        // Dialogs return the path set in dialogs.answer instead of opening, and record the name
        // they were offered in dialogs.asked.
        window.settingsFiles().useFileDialogs(dialogs);
        calendar.documents = folder.path();
        // A fixed time gives predictable file names for saves and backups.
        calendar.fixedNow = QDateTime(QDate(2026, 12, 12), QTime(15, 30));
        auto& r = window.session().recordForTesting();
        r.SYS_NoEnsembleUS = 42;
        r.CHA_VAbsCharge12VUS = 14300;
        r.CHA_VAbsCharge24VUS = 28600;
        // Record values are set before this read, so the table shows them as the converter's and
        // saving is allowed.
        editor().startRead();
        while (editor().isReading()) tick(editor(), "readStep");
    }
    QString write(const QString& name, const QByteArray& bytes) {
        // The QFile closes at the end of this function, so the bytes are on disk before the path
        // is handed to a dialog.
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    QTemporaryDir folder;
    FakeFileDialogs dialogs;
};

QByteArray readAll(const QString& path) {
    // An empty result if the file cannot be opened, which makes the callers' checks fail.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

void SettingsTest::saveIsOfferedOnlyAfterARead() {
    PseudoTerminal line;
    QVERIFY(line.ok());
    WindowHarness h({line.path()});
    QAction* save = h.window.menus().saveSettingsAction;
    QVERIFY(!save->isEnabled());
    // The menu text says why Save is disabled until a read completes.
    QCOMPARE(save->text(), QStringLiteral("&Save Settings (after a settings read)"));
    h.window.settingsEditor().startRead();
    while (h.window.settingsEditor().isReading()) tick(h.window.settingsEditor(), "readStep");
    QVERIFY(save->isEnabled());
    QCOMPARE(save->text(), QStringLiteral("&Save Settings…"));
    // A new connection: what the table shows is no longer known to be the converter's.
    connectSilently(h.window.session());
    QVERIFY(!save->isEnabled());
}

void SettingsTest::saveWritesWhatTheConverterAnswered() {
    FilesWindow h;
    typeIntoValue(h.window, abs12VRow, 7, QStringLiteral("14400"));  // typed, not written: not saved
    const QString path = h.folder.filePath(QStringLiteral("saved.txt"));
    h.dialogs.answer = path;
    h.window.menus().saveSettingsAction->trigger();
    // The suggested name joins the serial from SYS_NoEnsembleUS 42 with the fixed date and time,
    // to the minute, inside the documents folder.
    QCOMPARE(h.dialogs.asked, QStringList({h.folder.filePath(QStringLiteral("QM-03-0042_settings_2026-12-12_1530.txt"))}));
    const QByteArray saved = readAll(path);
    // Lines end in CR LF, and the header is encoded in UTF-8.
    QVERIFY(saved.startsWith("Adresse\tNom\tDescription\tMin\tMax\tDefaut\tUnit\xC3\xA9\tValue\tReal value\r\n"));
    // Row 41 is saved with the value read from the converter, 14300, not the typed 14400.
    QVERIFY(saved.contains("\r\n41\tCHA_VAbsCharge12VUS\tABS Voltage 12V\t0\t32988\t14300\tmV\t14300\t14.300 [V]\r\n"));
    // 23 line ends: the header and the 22 rows.
    QCOMPARE(saved.count("\r\n"), 23);
    QVERIFY(h.messages.texts.isEmpty());

    // A folder that cannot be written: a message, and no file left behind.
    h.dialogs.answer = QStringLiteral("/nonexistent-folder/saved.txt");
    h.window.menus().saveSettingsAction->trigger();
    QCOMPARE(h.messages.texts.size(), 1);
    QVERIFY(h.messages.texts.first().startsWith(QStringLiteral("The settings could not be saved to")));
    // The failed save leaves no partial file; only the first save's file is in the folder.
    QCOMPARE(QDir(h.folder.path()).entryList(QDir::Files), QStringList({"saved.txt"}));
}

void SettingsTest::loadMarksTheFilesValuesPendingInFileOrder() {
    FilesWindow h;
    // The first line is a header; each row has the address first and the value in the eighth
    // field.
    h.dialogs.answer = h.write(QStringLiteral("f.txt"), "h\r42\t\t\t\t\t\t\t28800\r41\t\t\t\t\t\t\t14300\r"
                                                      "44\t\t\t\t\t\t\t13500\r100\t\t\t\t\t\t\t5\r");
    h.window.menus().loadSettingsAction->trigger();
    // Rows 13 and 14 are addresses 42 and 44 in file order; 41 is skipped because it already holds
    // 14300, and 100 matches no row.
    QCOMPARE(h.editor().pending().rows(), (std::vector<std::size_t>{13, 14}));  // 41 already holds 14300
    QCOMPARE(h.page().cellText(13, SettingsColumn::Value), QStringLiteral("28800"));
    QCOMPARE(h.page().cellText(14, SettingsColumn::Value), QStringLiteral("13500"));
    QVERIFY(h.page().rowPending(13));
    QVERIFY(!h.page().rowPending(abs12VRow));
    QCOMPARE(h.messages.texts.size(), 1);
    // Unknown addresses are listed in a single message and do not stop the known rows from
    // loading.
    QVERIFY(h.messages.texts.first().contains(QStringLiteral("Not in the settings table, addresses: 100")));
}

void SettingsTest::compareMarksTheRowsThatDiffer() {
    FilesWindow h;
    // 42 differs (28800 against 28600), 41 matches, and 29 differs from what row 0 holds.
    h.dialogs.answer = h.write(QStringLiteral("good.txt"), "h\r42\t\t\t\t\t\t\t28800\r41\t\t\t\t\t\t\t14300\r"
                                                         "29\t\t\t\t\t\t\t41\r");
    h.window.menus().compareSettingsAction->trigger();
    QCOMPARE(h.messages.texts, QStringList({"2 settings differ from good.txt"}));
    for (int row = 0; row < h.page().rowCount(); ++row) {
        // Marks go to rows 0 and 13 only; compare leaves nothing pending.
        QCOMPARE(h.page().differenceMarked(row), row == 0 || row == 13);
    }
    auto* table = h.window.findChild<QTableWidget*>(QStringLiteral("settingsTable"));
    // The marked Value cell's tooltip gives the file's value in place of its range.
    QCOMPARE(table->item(13, 7)->toolTip(), QStringLiteral("file: 28800"));
    QVERIFY(h.editor().pending().rows().empty());

    // The next read takes the marks away, and the Value cell gets its own tooltip back.
    h.editor().startRead();
    while (h.editor().isReading()) tick(h.editor(), "readStep");
    QVERIFY(!h.page().differenceMarked(13));
    // The next read clears the marks and restores the range and default tooltip.
    QCOMPARE(table->item(13, 7)->toolTip(), QStringLiteral("range 0 to 32988, default 28600"));
}

void SettingsTest::filesThatCannotBeUsedLeaveTheTableAlone() {
    FilesWindow h;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty.txt", "", "The file empty.txt is empty."},
        {"binary.txt", QByteArray("h\r41\t\0\x01", 7), "The file binary.txt is not a settings file: it is not text."},
        {"log.csv", "  time  ; RPM hydro;\r\n10:00:00;1;\r\n", "The file log.csv holds no settings values."},
    };
    // Each file is refused with its own message, nothing becomes pending, and row 41 keeps 14300.
    for (const auto& c : cases) {
        h.messages.texts.clear();
        h.dialogs.answer = h.write(QString::fromLatin1(c.name), c.bytes);
        h.window.menus().loadSettingsAction->trigger();
        QCOMPARE(h.messages.texts.size(), 1);
        QVERIFY2(h.messages.texts.first().startsWith(QString::fromLatin1(c.message)), qPrintable(h.messages.texts.first()));
        QVERIFY(h.editor().pending().rows().empty());
        QCOMPARE(h.page().cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("14300"));
    }
    h.messages.texts.clear();
    // A file that does not exist, tried through Compare.
    h.dialogs.answer = h.folder.filePath(QStringLiteral("missing.txt"));
    h.window.menus().compareSettingsAction->trigger();
    QCOMPARE(h.messages.texts.size(), 1);
    QVERIFY(h.messages.texts.first().startsWith(QStringLiteral("The file ")));

    h.messages.texts.clear();
    // An empty answer is what the fake dialog returns for a cancel; nothing is shown.
    h.dialogs.answer.clear();  // cancelled
    h.window.menus().loadSettingsAction->trigger();
    QVERIFY(h.messages.texts.isEmpty());
}

// Every backup gets a file of its own, to the second and then numbered: a second flash
// in the same second keeps the first one's copy.
void SettingsTest::aBackupIsSavedBeforeEveryFlash() {
    FilesWindow h;
    const struct {
        int secondsLater;
        qint64 value;
        const char* name;
    } backups[] = {
        {0, 14300, "QM-03-0042_settings_2026-12-12_153000.txt"},
        {0, 14400, "QM-03-0042_settings_2026-12-12_153000_2.txt"},
        {0, 14500, "QM-03-0042_settings_2026-12-12_153000_3.txt"},
        {1, 14600, "QM-03-0042_settings_2026-12-12_153001.txt"},
    };
    // Backups go to a "QM-03 backups" folder inside the documents folder.
    const QDir folder(h.folder.filePath(QStringLiteral("QM-03 backups")));
    const QDateTime start = h.calendar.fixedNow;
    // Three flashes in the same second get _2 and _3 after the first name; the next second starts
    // a plain name again.
    for (const auto& b : backups) {
        h.calendar.fixedNow = start.addSecs(b.secondsLater);
        // Each backup holds the value in the record at the time it is made, so each file can be
        // told apart by its row.
        h.window.session().recordForTesting().CHA_VAbsCharge12VUS = b.value;
        QCOMPARE(h.window.settingsFiles().backupBeforeFlash(),
                 QStringLiteral("Settings backed up to ") +
                     QDir::toNativeSeparators(folder.filePath(QString::fromLatin1(b.name))));
    }
    for (const auto& b : backups) {
        const QByteArray text = readAll(folder.filePath(QString::fromLatin1(b.name)));
        // The expected row ends with the raw value and the value in volts: 14300 gives
        // "\t14300\t14.300 [V]\r\n".
        const QByteArray row = "\t" + QByteArray::number(b.value) + "\t" +
                               QByteArray::number(static_cast<double>(b.value) / 1000, 'f', 3) + " [V]\r\n";
        QVERIFY2(text.contains(row) && text.endsWith("\r\n"), b.name);
    }
    // Hidden files are counted too, so the folder holds exactly the four backups and nothing else.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), qsizetype(std::size(backups)));

    // Before a read has completed there is nothing trustworthy to save, and it says so.
    PseudoTerminal line;
    QVERIFY(line.ok());
    WindowHarness fresh({line.path()});
    // A fresh window that has not completed a read saves no backup and returns this message
    // instead.
    QCOMPARE(fresh.window.settingsFiles().backupBeforeFlash(),
             QStringLiteral("No settings backup: no settings read has completed since connecting."));
}

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
