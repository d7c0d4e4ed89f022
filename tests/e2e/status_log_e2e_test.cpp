// The status page and the CSV status log against the simulated converter, in real
// time: the labels show the simulator's steady values, and the log records them,
// then -1 once the simulator falls silent.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/lamp.h"
#include "window_reading.h"
#include "e2e_session.h"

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
    Session session(sim.port());
    WindowMain& w = session.window;
    QVERIFY(session.connect());

    QTRY_COMPARE_WITH_TIMEOUT(valueTexts(w), steadyTexts, 1500);
    QTRY_VERIFY_WITH_TIMEOUT(!w.lamps()[3]->isHidden(), 1000);
    QCOMPARE(w.lampLabels()[3]->text(), QStringLiteral("CHARGE TO MIN ;NO BATT#1 ;"));
    QCOMPARE(w.lampLabels()[6]->text(), QStringLiteral("ABS volt. reached; "));
    QVERIFY(w.lamps()[0]->isHidden());
    QCOMPARE(w.Listbox1->item(4, 1)->text(), QStringLiteral("70536"));
}

void StatusLogE2eTest::recordWritesLinesThenNoDataMarkersWhenSilent() {
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    Simulator sim({"--steady"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    Session session(sim.port());
    WindowMain& w = session.window;
    session.calendar.documents = documents.path();
    QVERIFY(session.connect());
    QTRY_COMPARE_WITH_TIMEOUT(valueTexts(w), steadyTexts, 1500);

    w.CheckBoxLog->setChecked(true);
    QTest::qWait(3000);
    const QString path =
        documents.filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd")) + "_LogNorvane_COM0.csv");
    QStringList lines = fileLines(path);
    QVERIFY2(lines.size() >= 3 && lines.size() <= 5, qPrintable(lines.join('\n')));
    QVERIFY(lines[0].startsWith(QStringLiteral("  time  ; RPM hydro; data 1;")));
    const QStringList first = lines[1].split(';');
    QCOMPARE(first.size(), 44);  // time, 42 values, and the empty field after the final ";"
    QCOMPARE(first[1], QStringLiteral("151.5 "));
    QCOMPARE(first[5], QStringLiteral("70.536 "));
    QCOMPARE(first[21], QStringLiteral("12.500 "));
    QCOMPARE(first[38], QStringLiteral("5"));

    sim.command("silent");
    // More than 2 s without data, then a refresh and a new second for the line.
    QTRY_COMPARE_WITH_TIMEOUT(w.record.CHA_VChargeBatt1US, qm03::i64{-1}, 4000);
    QTRY_VERIFY_WITH_TIMEOUT(fileLines(path).last().split(';').at(21) == QStringLiteral("-0.001 "), 3000);
    const QStringList last = fileLines(path).last().split(';');
    QCOMPARE(last[3], QStringLiteral("-1"));
    QCOMPARE(last[38], QStringLiteral("-1"));
}

QTEST_MAIN(StatusLogE2eTest)
#include "status_log_e2e_test.moc"
