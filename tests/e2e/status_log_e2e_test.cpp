// The status page and the CSV status log against the simulated converter, in real
// time: the labels show the simulator's steady values, and the log records them,
// then -1 once the simulator falls silent.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/status_page.h"
#include "e2e_session.h"
#include "window_driver.h"
#include "file_reading.h"

using namespace qm03app;
using namespace qm03app::test;

namespace {

// The simulator's steady telemetry as the page shows it.
const QStringList steadyTexts = {
    "70.54",  // 70536 mV: the bus voltage's 17th bit
    "12.50", "2.00", "12.00", "0.10",
    "026",  // 12.5 V x 2 A + 12 V x 0.1 A
    "25.30", "151"};

}  // namespace

class StatusLogE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statusPageShowsTheSimulatorsValues();
    void recordWritesLinesThenNoDataMarkersWhenSilent();
};

void StatusLogE2eTest::initTestCase() {
    if (!QFileInfo::exists(QStringLiteral(QM03_SIM_PATH))) QSKIP("the simulator is not built");
}

void StatusLogE2eTest::statusPageShowsTheSimulatorsValues() {
    Simulator sim({"--steady"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    WindowOnSimulator e2e(sim.port());
    const StatusPage& page = e2e.window.statusPage();
    QVERIFY(e2e.connect());

    QTRY_COMPARE_WITH_TIMEOUT(page.valueTexts(), steadyTexts, 1500);
    QTRY_VERIFY_WITH_TIMEOUT(page.lamp(3).lampShown, 1000);
    QCOMPARE(page.lamp(3).text, QStringLiteral("CHARGE TO MIN ;NO BATT#1 ;"));
    QCOMPARE(page.lamp(6).text, QStringLiteral("ABS volt. reached; "));
    QVERIFY(!page.lamp(0).lampShown);
    QCOMPARE(page.rawCell(4, 1), QStringLiteral("70536"));
}

void StatusLogE2eTest::recordWritesLinesThenNoDataMarkersWhenSilent() {
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    Simulator sim({"--steady"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    WindowOnSimulator e2e(sim.port());
    e2e.calendar.documents = documents.path();
    QVERIFY(e2e.connect());
    QTRY_COMPARE_WITH_TIMEOUT(e2e.window.statusPage().valueTexts(), steadyTexts, 1500);

    ui(e2e.window).setRecordTicked(true);
    const QString path =
        documents.filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd")) + "_LogNorvane_COM0.csv");
    // The header, then a line for each of two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(fileLines(path).size() >= 3, 5000);
    QStringList lines = fileLines(path);
    QCOMPARE(lines.filter(QStringLiteral("  time  ;")).size(), 1);
    QVERIFY(lines[1].split(';').first() != lines[2].split(';').first());
    QVERIFY(lines[0].startsWith(QStringLiteral("  time  ; RPM hydro; data 1;")));
    const QStringList first = lines[1].split(';');
    QCOMPARE(first.size(), 44);  // time, 42 values, and the empty field after the final ";"
    QCOMPARE(first[1], QStringLiteral("151.5 "));
    QCOMPARE(first[5], QStringLiteral("70.536 "));
    QCOMPARE(first[21], QStringLiteral("12.500 "));
    QCOMPARE(first[38], QStringLiteral("5"));

    sim.command("silent");
    // More than 2 s without data, then a refresh and a new second for the line.
    QTRY_COMPARE_WITH_TIMEOUT(e2e.session().record().CHA_VChargeBatt1US, qm03::i64{-1}, 4000);
    QTRY_VERIFY_WITH_TIMEOUT(fileLines(path).last().split(';').at(21) == QStringLiteral("-0.001 "), 3000);
    const QStringList last = fileLines(path).last().split(';');
    QCOMPARE(last[3], QStringLiteral("-1"));
    QCOMPARE(last[38], QStringLiteral("-1"));
}

QTEST_MAIN(StatusLogE2eTest)
#include "status_log_e2e_test.moc"
