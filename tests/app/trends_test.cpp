// The Trends window on the offscreen platform: the live series built from a record
// that changes, a CSV status log opened whole, the messages for files that are no
// log and the PNG export. The menus that reach it load its plugin (plugins_test.cpp).
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/plugins/trend_charts.h"
#include "harness.h"
#include "window_driver.h"
#include "link/requests.h"
#include "trend_fixtures.h"

using namespace qm03app;
using namespace qm03app::test;
using qm03::Trend;
using qm03::test::statusLogHeader;
using qm03::test::statusLogLine;
using qm03::test::steadyRecord;
using Lines = QList<QList<QPointF>>;

namespace {

const QDateTime startOfTest(QDate(2024, 3, 7), QTime(8, 0, 0));
// The harness's clock starts at 5000 s.
constexpr double clockStartSeconds = 5000.0;

// A time of the live charts' axis: `seconds` on the session's clock.
double liveX(double seconds) {
    return static_cast<double>(startOfTest.toMSecsSinceEpoch()) + (seconds - clockStartSeconds) * 1000.0;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
    return path;
}

// Over midnight: a steady line, a silent one, then steady lines on both sides of 00:00.
QByteArray nightLog() {
    qm03::ConverterRecord silent = steadyRecord();
    qm03::stopDataConverter(silent);
    return QByteArray::fromStdString(statusLogHeader() + statusLogLine("23:59:57", steadyRecord()) +
                                     statusLogLine("23:59:58", silent) + "23:59:58;damaged\n" +
                                     statusLogLine("23:59:59", steadyRecord()) + statusLogLine("00:00:00", steadyRecord()) +
                                     statusLogLine("00:00:01", steadyRecord()));
}

const QString steadyValues = QStringLiteral(
    "   Input 70.54 V   Solar 18.00 V   Batt 1 12.50 V   Batt 2 12.00 V   |   Batt 1 2.00 A   Batt 2 0.10 A   "
    "Power 26 W   |   Box 25.3 °C   Generator 151.5 RPM");

struct TrendsHarness : SessionHarness {
    TrendsHarness() : recorder(startingAtTestTime(), clock, calendar), trends(session, recorder, environment()) {
        trends.useFileDialogs(dialogs);
    }
    // The recorder takes the wall clock's time when it is made.
    Session& startingAtTestTime() {
        calendar.fixedNow = startOfTest;
        return session;
    }
    // One status refresh, 250 ms after the last.
    void refresh() {
        clock.advanceMilliseconds(250);
        tick(session, "refreshTick");
    }
    FakeFileDialogs dialogs;
    qm03engine::TrendRecorder recorder;
    TrendCharts trends;
};

}  // namespace

class TrendsTest : public QObject {
    Q_OBJECT
private slots:
    void seriesFollowARecordThatChanges();
    void aLogShowsWholeWithItsGapsAndCursor();
    void aFileThatIsNoLogGetsOneMessage();
    void exportSavesTheChartsAsPng();
};

void TrendsTest::seriesFollowARecordThatChanges() {
    TrendsHarness h;
    qm03::ConverterRecord& r = h.session.recordForTesting();
    r = steadyRecord();
    // A type 5 frame before each refresh: battery 1 rising 10 mV a tick at 1 A, battery 2 idle.
    const auto refreshAfterBatteryFrame = [&h, &r](int tick) {
        r.CHA_VChargeBatt1US = 12000 + 10 * tick;
        r.CHA_VChargeBatt2US = 0;
        r.CHA_IChargeBatt1US = 1000;
        r.CHA_IChargeBatt2US = 0;
        h.refresh();
    };
    // Closed, it still takes one point a second: 5000.25, 5001.25, 5002.25.
    for (int tick = 1; tick <= 12; ++tick) refreshAfterBatteryFrame(tick);
    // Silent: points at 5003.25, 5004.25 and 5005.25 hold no data.
    qm03::stopDataConverter(r);
    for (int tick = 13; tick <= 24; ++tick) h.refresh();
    QCOMPARE(h.trends.history().points().size(), std::size_t{6});

    h.trends.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.trends));
    // The battery frames come back, the others do not: points at 5006.25 and 5007.25.
    for (int tick = 25; tick <= 32; ++tick) refreshAfterBatteryFrame(tick);

    const Lines batteryLines = {
        {{liveX(5000.25), 12.010}, {liveX(5001.25), 12.050}, {liveX(5002.25), 12.090}},
        {{liveX(5006.25), 12.250}, {liveX(5007.25), 12.290}},
    };
    QCOMPARE(h.trends.plotted(Trend::Battery1Voltage), batteryLines);
    QCOMPARE(h.trends.plotted(Trend::Power), batteryLines);  // 1 A from battery 1, nothing from battery 2
    QCOMPARE(h.trends.plotted(Trend::InputVoltage),
             Lines({{{liveX(5000.25), 70.536}, {liveX(5001.25), 70.536}, {liveX(5002.25), 70.536}}}));
    QCOMPARE(h.trends.plotted(Trend::GeneratorSpeed),
             Lines({{{liveX(5000.25), 151.5}, {liveX(5001.25), 151.5}, {liveX(5002.25), 151.5}}}));

    // The time axis reaches back the span chosen from its last redraw: the last point
    // taken, or the choice of a span.
    const auto lastPoint = static_cast<qint64>(liveX(5007.25));
    QCOMPARE(h.trends.timeRange(), std::make_pair(lastPoint - 600'000, lastPoint));
    const auto now = static_cast<qint64>(liveX(5008));
    h.trends.findChild<QComboBox*>(QStringLiteral("spanChoice"))->setCurrentIndex(0);
    QCOMPARE(h.trends.span(), TrendsWindow::Span::OneMinute);
    QCOMPARE(h.trends.timeRange(), std::make_pair(now - 60'000, now));
    h.trends.setSpan(TrendsWindow::Span::OneDay);
    QCOMPARE(h.trends.timeRange(), std::make_pair(now - 86'400'000, now));
    // A day over the chart's width: the first run's three points share one column.
    QCOMPARE(h.trends.plotted(Trend::Battery1Voltage),
             Lines({{{liveX(5000.25), 12.010}, {liveX(5002.25), 12.090}},
                    {{liveX(5006.25), 12.250}, {liveX(5007.25), 12.290}}}));

    h.trends.pointAt(static_cast<qint64>(liveX(5004.2)));
    QCOMPARE(h.trends.cursorText(),
             QStringLiteral("2024-03-07 08:00:04   Input no data   Solar no data   Batt 1 no data   Batt 2 no data   |   "
                            "Batt 1 no data   Batt 2 no data   Power no data   |   Box no data   Generator no data"));
}

void TrendsTest::aLogShowsWholeWithItsGapsAndCursor() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFile(dir, QStringLiteral("2024_03_07_LogNorvane_COM0.csv"), nightLog());
    TrendsHarness h;
    QVERIFY(h.trends.openLog(path));
    QVERIFY(h.trends.isVisible());
    QCOMPARE(h.trends.source(), TrendsWindow::Source::Log);
    QCOMPARE(h.trends.summaryText(), QStringLiteral("2024_03_07_LogNorvane_COM0.csv: 5 lines read, 1 line skipped"));
    QVERIFY(h.trends.findChild<QPushButton*>(QStringLiteral("liveButton"))->isEnabled());
    QVERIFY(!h.trends.findChild<QComboBox*>(QStringLiteral("spanChoice"))->isEnabled());

    const auto day = QDateTime(QDate(2024, 3, 7), QTime(0, 0)).toMSecsSinceEpoch();
    const auto x = [day](double seconds) { return static_cast<double>(day) + seconds * 1000.0; };
    // A gap where the converter was silent, and one at midnight.
    QCOMPARE(h.trends.plotted(Trend::Battery1Voltage),
             Lines({{{x(86397), 12.5}}, {{x(86399), 12.5}}, {{x(86400), 12.5}, {x(86401), 12.5}}}));
    QCOMPARE(h.trends.plotted(Trend::BoxTemperature),
             Lines({{{x(86397), 25.3}}, {{x(86399), 25.3}}, {{x(86400), 25.3}, {x(86401), 25.3}}}));
    // The whole file, between round times.
    QCOMPARE(h.trends.timeRange(), std::make_pair(day + 86'390'000, day + 86'410'000));

    h.trends.pointAt(day + 86'400'300);
    QCOMPARE(h.trends.cursorText(), QStringLiteral("2024-03-08 00:00:00") + steadyValues);
    h.trends.pointAt(day + 86'398'000);
    QVERIFY(h.trends.cursorText().startsWith(QStringLiteral("2024-03-07 23:59:58   Input no data   Solar no data")));
    // The pointer over a chart moves the cursor.
    const QChartView* view = h.trends.findChild<QChartView*>(QStringLiteral("chart1"));
    QChart* chart = view->chart();
    const QPointF onLine = chart->mapToPosition(QPointF(x(86399), 1.0), chart->series().first());
    QTest::mouseMove(view->viewport(), view->mapFromScene(chart->mapToScene(onLine)));
    QTRY_COMPARE(h.trends.cursorText(), QStringLiteral("2024-03-07 23:59:59") + steadyValues);

    h.trends.showLive();
    QCOMPARE(h.trends.source(), TrendsWindow::Source::Live);
    QCOMPARE(h.trends.summaryText(), QStringLiteral("Live, not connected"));
    QVERIFY(!h.trends.findChild<QPushButton*>(QStringLiteral("liveButton"))->isEnabled());
    QVERIFY(h.trends.plotted(Trend::Battery1Voltage).isEmpty());
}

void TrendsTest::aFileThatIsNoLogGetsOneMessage() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString advice = QStringLiteral(
        "\nChoose a file that the Record box wrote, such as 2024_03_07_LogNorvane_COM0.csv in your Documents folder.");
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {writeFile(dir, QStringLiteral("empty.csv"), {}),
         QStringLiteral("This file is not a QM-03 status log.\nThe file is empty.") + advice},
        {writeFile(dir, QStringLiteral("picture.csv"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
         QStringLiteral("This file is not a QM-03 status log.\nIts first line is not the header of a status log.") + advice},
        {dir.filePath(QStringLiteral("missing.csv")),
         QStringLiteral("Unable to open the file missing.csv: No such file or directory.\nCheck that it still exists "
                        "and that you may read it.")},
    };
    TrendsHarness h;
    const QString log = writeFile(dir, QStringLiteral("2024_03_07_LogNorvane_COM0.csv"), nightLog());
    QVERIFY(h.trends.openLog(log));
    // openLog() showed the window: its boxes are centred on it.
    QVERIFY(h.trends.isVisible());
    for (const Case& c : cases) {
        h.messages.texts.clear();
        h.messages.details.clear();
        h.messages.from.clear();
        QVERIFY(!h.trends.openLog(c.path));
        QCOMPARE(h.messages.texts, QStringList{c.message});
        QCOMPARE(h.messages.details, QStringList{c.path});
        QCOMPARE(h.messages.from, QList<QWidget*>{&h.trends});
        // The log on show stays.
        QCOMPARE(h.trends.source(), TrendsWindow::Source::Log);
        QCOMPARE(h.trends.summaryText(), QStringLiteral("2024_03_07_LogNorvane_COM0.csv: 5 lines read, 1 line skipped"));
    }
}

void TrendsTest::exportSavesTheChartsAsPng() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TrendsHarness h;
    h.calendar.documents = dir.path();
    h.trends.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.trends));

    // The dialog suggests a name in Documents; cancelling saves nothing.
    h.trends.chooseExport();
    QCOMPARE(h.dialogs.asked, QStringList{dir.filePath(QStringLiteral("Trends_2024_03_07_080000.png"))});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

    h.dialogs.answer = dir.filePath(QStringLiteral("night"));
    h.trends.chooseExport();
    const QImage picture(dir.filePath(QStringLiteral("night.png")));
    QVERIFY(!picture.isNull());
    const QWidget* charts = h.trends.findChild<QWidget*>(QStringLiteral("charts"));
    QCOMPARE(picture.size(), charts->size() * charts->devicePixelRatio());
    QVERIFY(h.messages.texts.isEmpty());

    QVERIFY(!h.trends.exportPicture(QStringLiteral("/nonexistent-folder/night.PNG")));
    QCOMPARE(h.messages.texts,
             QStringList{QStringLiteral("Unable to save the picture night.PNG.\nChoose a folder you can write to.")});

    // A log's picture is named after the log.
    const QString log = writeFile(dir, QStringLiteral("2024_03_07_LogNorvane_COM0.csv"), nightLog());
    QVERIFY(h.trends.openLog(log));
    h.dialogs.answer.clear();
    h.trends.chooseExport();
    QCOMPARE(h.dialogs.asked.last(), dir.filePath(QStringLiteral("2024_03_07_LogNorvane_COM0.png")));
}

QTEST_MAIN(TrendsTest)
#include "trends_test.moc"
