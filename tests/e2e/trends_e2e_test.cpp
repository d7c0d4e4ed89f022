// The Trends window against the simulated converter, in real time: the live series
// grow while connected, and break into a gap while the simulator is silent.
#include <QtTest>

#include <cmath>

#include "app/trends_window.h"
#include "e2e_session.h"

using namespace qm03app;
using namespace qm03app::test;
using qm03::Trend;

class TrendsE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void seriesGrowThenBreakWhileTheSimulatorIsSilent();
};

void TrendsE2eTest::initTestCase() {
    if (!QFileInfo::exists(QStringLiteral(QM03_SIM_PATH))) QSKIP("the simulator is not built");
}

void TrendsE2eTest::seriesGrowThenBreakWhileTheSimulatorIsSilent() {
    Simulator sim({"--steady"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    WindowOnSimulator e2e(sim.port());
    // The window's own, from the plugin built beside the program.
    QVERIFY2(e2e.window.trends(), qPrintable(e2e.messages.texts.join(QLatin1Char('\n'))));
    TrendsWindow& trends = *e2e.window.trends();
    trends.showAndRaise();
    trends.setSpan(TrendsWindow::Span::OneMinute);
    QCOMPARE(trends.summaryText(), QStringLiteral("Live, not connected"));
    QVERIFY(e2e.connect());
    QCOMPARE(trends.summaryText(), QStringLiteral("Live, connected"));

    // One point a second, at the simulator's steady 12.5 V and 2 A x 12.5 V + 0.1 A x 12 V.
    const auto line = [&trends](Trend trend) { return trends.plotted(trend); };
    QTRY_VERIFY_WITH_TIMEOUT(!line(Trend::Battery1Voltage).isEmpty() && line(Trend::Battery1Voltage)[0].size() >= 3,
                             6000);
    const QList<QPointF> first = line(Trend::Battery1Voltage)[0];
    QCOMPARE(line(Trend::Battery1Voltage).size(), 1);
    for (const QPointF& p : first) QCOMPARE(p.y(), 12.5);
    for (qsizetype i = 1; i < first.size(); ++i) QVERIFY(first[i].x() - first[i - 1].x() >= 999.0);
    QCOMPARE(line(Trend::Power)[0].last().y(), 26.2);

    sim.command("silent");
    QTRY_COMPARE_WITH_TIMEOUT(e2e.session().record().CHA_VChargeBatt1US, qm03::i64{-1}, 4000);
    QTRY_VERIFY_WITH_TIMEOUT(std::isnan(qm03::at(trends.history().points().back().values, Trend::Battery1Voltage)),
                             2000);
    sim.command("talk");

    // A second run after the gap; no line crosses it, and no point dips to -1.
    QTRY_VERIFY_WITH_TIMEOUT(line(Trend::Battery1Voltage).size() == 2 && line(Trend::Battery1Voltage)[1].size() >= 2,
                             6000);
    const QList<QList<QPointF>> runs = line(Trend::Battery1Voltage);
    QVERIFY(runs[1].first().x() - runs[0].last().x() > 2000.0);
    for (const QList<QPointF>& run : runs) {
        for (const QPointF& p : run) QCOMPARE(p.y(), 12.5);
    }
    QCOMPARE(line(Trend::BoxTemperature).size(), 2);
}

QTEST_MAIN(TrendsE2eTest)
#include "trends_e2e_test.moc"
