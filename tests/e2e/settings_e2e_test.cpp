// The settings editor against the simulated converter, in real time: the read after
// connecting fills the table from the simulator's EEPROM, a written value lands in it,
// and a write the converter ignores is marked.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/menu_bar.h"
#include "engine/settings_editor.h"
#include "app/settings_files.h"
#include "app/settings_page.h"
#include "e2e_session.h"
#include "window_driver.h"
#include "file_reading.h"

using namespace qm03app;
using namespace qm03app::test;
using qm03::SettingsColumn;

namespace {

constexpr int abs12VRow = 12;  // address 41 in the built-in catalogue

// One click opens the row's Value cell, as the user does; then type and press Return.
void typeValue(MainWindow& w, int row, const QString& value) {
    auto* table = w.findChild<QTableWidget*>(QStringLiteral("settingsTable"));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 2)).center());
    auto* editor = table->viewport()->findChild<QLineEdit*>(QStringLiteral("settingValueEditor"));
    QVERIFY(editor);
    editor->clear();
    QTest::keyClicks(editor, value);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(w.settingsPage().cellText(row, SettingsColumn::Value), value);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The simulator's saved EEPROM word at `address`, or -1.
int savedWord(const QString& path, int address) {
    for (const QString& line : fileLines(path)) {
        const QStringList parts = line.split(' ');
        if (parts.size() == 2 && parts[0].toInt() == address) return parts[1].toInt();
    }
    return -1;
}

// A simulator that saves its EEPROM to a file of the test's, and the window on it.
struct SettingsOnSimulator {
    bool ready() const { return folder.isValid() && !sim.port().isEmpty(); }

    QTemporaryDir folder;
    QString eeprom = folder.filePath(QStringLiteral("eeprom.txt"));
    Simulator sim{{"--steady", "--eeprom", eeprom}};
    WindowOnSimulator e2e{sim.port()};
};

// A whole read takes 25 steps of 400 ms, a write of one row 3 steps of 600 ms.
constexpr int sequenceTimeout = 20000;

}  // namespace

class SettingsE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readFillsTheTableAndAWriteLandsInTheConverter();
    void aSavedFileComparesAndRestores();
};

void SettingsE2eTest::initTestCase() {
    if (!QFileInfo::exists(QStringLiteral(QM03_SIM_PATH))) QSKIP("the simulator is not built");
}

void SettingsE2eTest::readFillsTheTableAndAWriteLandsInTheConverter() {
    SettingsOnSimulator t;
    QVERIFY(t.ready());
    auto& [folder, eeprom, sim, e2e] = t;
    MainWindow& w = e2e.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(e2e.connect());
    QVERIFY(ui(w).busyShown());

    // The settling timer is 5.5 s; the read it starts is what is under test.
    tick(e2e.session(), "settlingTick");
    ui(w).selectPage(MainWindow::PageIndex::Settings);
    QVERIFY(w.settingsEditor().isReading());
    QTRY_VERIFY_WITH_TIMEOUT(!w.settingsEditor().isReading(), sequenceTimeout);
    const SettingsPage& page = w.settingsPage();
    QCOMPARE(page.cellText(0, SettingsColumn::Value), QStringLiteral("42"));
    QCOMPARE(page.cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("14300"));
    QCOMPARE(page.cellText(abs12VRow, SettingsColumn::RealValue), QStringLiteral("14.300 [V]"));
    QVERIFY(!ui(w).busyShown());
    QCOMPARE(ui(w).firmwareText(), QStringLiteral("QM Firmware Version : 1.23 V2"));
    QCOMPARE(ui(w).serialText(), QStringLiteral("Serial number : QM-03-0042"));

    auto* write = w.findChild<QPushButton*>(QStringLiteral("writeSettingsButton"));
    typeValue(w, abs12VRow, QStringLiteral("14400"));
    write->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.settingsEditor().isWriting(), sequenceTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(savedWord(eeprom, 41), 14400, 3000);
    QCOMPARE(page.cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("14400"));
    QVERIFY(!page.rowPending(abs12VRow));
    QVERIFY(!page.mismatchMarked(abs12VRow));

    // A converter that keeps its own value: the row says so.
    sim.command("ignorewrites on");
    typeValue(w, abs12VRow, QStringLiteral("14500"));
    write->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.settingsEditor().isWriting(), sequenceTimeout);
    QCOMPARE(page.cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("14400"));
    QVERIFY(page.mismatchMarked(abs12VRow));
    QCOMPARE(w.findChild<QTableWidget*>(QStringLiteral("settingsTable"))->item(abs12VRow, 8)->toolTip(),
             QStringLiteral("written 14500, the converter holds 14400"));
    QCOMPARE(savedWord(eeprom, 41), 14400);
}

void SettingsE2eTest::aSavedFileComparesAndRestores() {
    SettingsOnSimulator t;
    QVERIFY(t.ready());
    auto& [folder, eeprom, sim, e2e] = t;
    MainWindow& w = e2e.window;
    FakeFileDialogs dialogs;
    w.settingsFiles().useFileDialogs(dialogs);
    QVERIFY(e2e.connect());
    tick(e2e.session(), "settlingTick");
    SettingsEditor& editor = w.settingsEditor();
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isReading(), sequenceTimeout);

    // 1. Save what the converter holds.
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    dialogs.answer = saved;
    w.menus().saveSettingsAction->trigger();
    QVERIFY(QFileInfo::exists(saved));

    // 2. The converter changes behind the program's back; read again.
    sim.command("set 41 15000");
    sim.command("set 45 26000");
    w.settingsPage().pressRead();
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isReading(), sequenceTimeout);
    QCOMPARE(w.settingsPage().cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("15000"));

    // 3. Compare: the changed rows are marked.
    w.menus().compareSettingsAction->trigger();
    QCOMPARE(e2e.messages.texts, QStringList({"2 settings differ from saved.txt"}));
    for (int row = 0; row < w.settingsPage().rowCount(); ++row) {
        QCOMPARE(w.settingsPage().differenceMarked(row), row == abs12VRow || row == abs12VRow + 3);
    }

    // 4. Load the saved file and write: the converter holds what it held at the start.
    w.menus().loadSettingsAction->trigger();
    QCOMPARE(editor.pending().rows(), (std::vector<std::size_t>{abs12VRow, abs12VRow + 3}));
    w.findChild<QPushButton*>(QStringLiteral("writeSettingsButton"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isWriting(), sequenceTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(savedWord(eeprom, 41), 14300, 3000);
    QCOMPARE(savedWord(eeprom, 45), 27600);
    QCOMPARE(w.settingsPage().cellText(abs12VRow, SettingsColumn::Value), QStringLiteral("14300"));
    QCOMPARE(e2e.messages.texts.size(), 1);
}

QTEST_MAIN(SettingsE2eTest)
#include "settings_e2e_test.moc"
