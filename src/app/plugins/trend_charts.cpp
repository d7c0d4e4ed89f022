/*
 * Draws the Trends window: one Qt chart per TrendChart, stacked in a column, with a control bar
 * above and a cursor readout below. The points come either from the live recorder, as a moving
 * window of the chosen span ending at the clock's now, or from a CSV status log read whole. redraw
 * is the one path to the screen: it picks the time range, asks the core for each quantity's plot
 * segments at one column per pixel, fills pooled line series, fits the value axes, lines up the
 * plot areas and then places the cursor. Points carry seconds on their own scale, and offsetMs
 * turns them into the epoch milliseconds the date-time axes use.
 */
#include "app/plugins/trend_charts.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/translation.h"

namespace qm03app {

namespace {

using qm03::Trend;
using qm03::TrendChart;

// Ties a span to its menu text and its length in seconds.
struct SpanChoice {
    TrendsWindow::Span span;
    const char* text;
    double seconds;
};

// Rows are added to the span box in this order and a row index is cast straight to Span, so the
// order must follow the enum's values.
constexpr SpanChoice spanChoices[] = {
    {TrendsWindow::Span::OneMinute, QT_TRANSLATE_NOOP("qm03app::TrendCharts", "Last 1 minute"), 60.0},
    {TrendsWindow::Span::TenMinutes, QT_TRANSLATE_NOOP("qm03app::TrendCharts", "Last 10 minutes"), 600.0},
    {TrendsWindow::Span::OneHour, QT_TRANSLATE_NOOP("qm03app::TrendCharts", "Last 60 minutes"), 3600.0},
    {TrendsWindow::Span::OneDay, QT_TRANSLATE_NOOP("qm03app::TrendCharts", "Last 24 hours"), 86400.0},
};

// A Span missing from the table gets 600 s, the length of the window's default span.
double spanSeconds(TrendsWindow::Span span) {
    for (const SpanChoice& choice : spanChoices) {
        if (choice.span == span) return choice.seconds;
    }
    return 600.0;
}

// One colour per battery output across the charts, so each reads as the same line.
QColor trendColour(Trend trend) {
    // The switch covers each Trend; the black return only serves values outside the enum.
    switch (trend) {
        case Trend::InputVoltage: return {31, 119, 180};
        case Trend::SolarVoltage: return {255, 127, 14};
        case Trend::Battery1Voltage:
        case Trend::Battery1Current: return {44, 160, 44};
        case Trend::Battery2Voltage:
        case Trend::Battery2Current: return {148, 103, 189};
        case Trend::Power: return {214, 39, 40};
        case Trend::BoxTemperature: return {140, 86, 75};
        case Trend::GeneratorSpeed: return {31, 119, 180};
    }
    return Qt::black;
}

// Texts of the core, translated where they are marked.
QString text(std::string_view s) { return qm03engine::coreText(s); }

// Gives the label followed by the unit in brackets, both passed through coreText.
QString seriesName(const qm03::TrendInfo& info) {
    return text(info.label) + QStringLiteral(" (") + text(info.unit) + QStringLiteral(")");
}

// Takes the unit of the first quantity found on that chart and side, so quantities sharing a side
// are expected to share a unit; an empty title means no quantity uses that side.
QString axisTitle(TrendChart chart, bool second) {
    for (const qm03::TrendInfo& info : qm03::trendInfos()) {
        if (info.chart == chart && info.secondAxis == second) return text(info.unit);
    }
    return {};
}

// A right-hand axis exists only where some quantity of the chart is drawn on its second axis.
bool hasSecondAxis(TrendChart chart) { return !axisTitle(chart, true).isEmpty(); }

// A little room above and below the lines, and a band around a flat one; none
// below 0 when no value is negative (no charted quantity is).
std::pair<double, double> paddedRange(double low, double high) {
    // An axis with no points keeps {infinity, -infinity}, so low > high, and gets 0 to 1.
    // Otherwise the pad is 5% of the spread: 10 to 20 gives 9.5 to 20.5. A flat line at 0 gets a
    // 0.5 pad, giving 0 to 0.5; a flat line at 230 gets 11.5.
    if (low > high) return {0.0, 1.0};
    const double pad = high - low < 1e-9 ? std::max(std::abs(high) * 0.05, 0.5) : (high - low) * 0.05;
    return {low >= 0.0 ? std::max(0.0, low - pad) : low - pad, high + pad};
}

// Labels get coarser as the range widens: up to 2 h they show seconds; up to 26 h, which covers
// the 24-hour span, minutes; wider ranges, reached only from a long log, add the day.
QString timeFormat(double seconds) {
    if (seconds <= 2 * 3600.0) return QStringLiteral("HH:mm:ss");
    if (seconds <= 26 * 3600.0) return QStringLiteral("HH:mm");
    return QStringLiteral("dd/MM HH:mm");
}

// Floor on the number of columns the lines are thinned to, used when the plot area is narrower, as
// it can be before the views are laid out.
constexpr int minimumColumns = 100;

}  // namespace

// The controls and charts are built before follow, because follow ends in a redraw that fills
// them.
TrendCharts::TrendCharts(qm03engine::Session& session, const qm03engine::TrendRecorder& recorder,
                           const Environment& environment, QWidget* parent)
    : TrendsWindow(parent), env_(environment) {
    setObjectName(QStringLiteral("trendsWindow"));
    setWindowTitle(tr("QM-03 Trends"));
    setMinimumSize(640, 480);
    resize(1000, 760);

    buildControls();
    follow(session, recorder);
}

// Points the window at another session and recorder, moving both signal connections so the old
// objects stop calling in. session_ starts null, so the first call, from the constructor, always
// gets past the early return.
void TrendCharts::follow(qm03engine::Session& session, const qm03engine::TrendRecorder& recorder) {
    if (&session == session_ && &recorder == recorder_) return;
    disconnect(pointAddedConnection_);
    disconnect(stateConnection_);
    session_ = &session;
    recorder_ = &recorder;
    pointAddedConnection_ = connect(recorder_, &qm03engine::TrendRecorder::pointAdded, this, &TrendCharts::pointAdded);
    // Connection state only shows in the live summary line, so only a visible live window redraws
    // on it.
    stateConnection_ = connect(session_, &qm03engine::Session::stateChanged, this, [this] {
        if (source_ == Source::Live && isVisible()) redraw();
    });
    redraw();
}

TrendCharts::~TrendCharts() = default;

void TrendCharts::buildControls() {
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);

    live_ = new QPushButton(tr("Live"), this);
    live_->setObjectName(QStringLiteral("liveButton"));
    // Starts disabled because the window opens on the live charts; openLog enables it and showLive
    // disables it again.
    live_->setEnabled(false);
    live_->setToolTip(tr("Back to the live charts of the connected converter"));
    connect(live_, &QPushButton::clicked, this, &TrendCharts::showLive);
    bar->addWidget(live_);

    spanChoice_ = new QComboBox(this);
    spanChoice_->setObjectName(QStringLiteral("spanChoice"));
    for (const SpanChoice& choice : spanChoices) spanChoice_->addItem(tr(choice.text));
    // The box's row index and the Span value are used interchangeably here and in the signal
    // handler below.
    spanChoice_->setCurrentIndex(static_cast<int>(span_));
    connect(spanChoice_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setSpan(static_cast<Span>(index)); });
    bar->addWidget(spanChoice_);

    openLog_ = new QPushButton(tr("Open Log…"), this);
    openLog_->setObjectName(QStringLiteral("openLogButton"));
    connect(openLog_, &QPushButton::clicked, this, &TrendCharts::chooseLog);
    bar->addWidget(openLog_);

    export_ = new QPushButton(tr("Export PNG…"), this);
    export_->setObjectName(QStringLiteral("exportButton"));
    connect(export_, &QPushButton::clicked, this, &TrendCharts::chooseExport);
    bar->addWidget(export_);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summaryText"));
    bar->addWidget(summary_, 1);

    charts_ = new QWidget(this);
    charts_->setObjectName(QStringLiteral("charts"));
    auto* stack = new QVBoxLayout(charts_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    column->addWidget(charts_, 1);
    // Charts are built in TrendChart order, so parts_ index i holds chart i. Each quantity then
    // gets its first series at once, so its legend entry exists before any data.
    for (std::size_t i = 0; i < qm03::trendChartCount; ++i) buildChart(static_cast<TrendChart>(i));
    for (const qm03::TrendInfo& info : qm03::trendInfos()) seriesFor(info.trend, 0);

    cursorLabel_ = new QLabel(this);
    cursorLabel_->setObjectName(QStringLiteral("cursorText"));
    cursorLabel_->setWordWrap(true);
    cursorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cursorLabel_->setText(tr("Move the pointer over the charts to read the values."));
    column->addWidget(cursorLabel_);
}

void TrendCharts::buildChart(TrendChart which) {
    ChartParts& p = parts_[static_cast<std::size_t>(which)];
    p.chart = new QChart;
    p.chart->setMargins(QMargins(4, 2, 4, 2));
    p.chart->setBackgroundRoundness(0);
    p.chart->legend()->setAlignment(Qt::AlignTop);

    p.time = new QDateTimeAxis;
    // The charts share one time axis; its labels are written once, under the last.
    p.time->setLabelsVisible(which == TrendChart::TemperatureAndSpeed);
    p.chart->addAxis(p.time, Qt::AlignBottom);
    p.left = new QValueAxis;
    p.left->setTitleText(axisTitle(which, false));
    p.chart->addAxis(p.left, Qt::AlignLeft);
    // Only charts with a second-axis quantity get a right axis; elsewhere p.right stays null,
    // which redraw skips.
    if (hasSecondAxis(which)) {
        p.right = new QValueAxis;
        p.right->setTitleText(axisTitle(which, true));
        p.chart->addAxis(p.right, Qt::AlignRight);
    }

    p.view = new QChartView(p.chart, charts_);
    p.view->setObjectName(QStringLiteral("chart%1").arg(static_cast<int>(which)));
    p.view->setRenderHint(QPainter::Antialiasing);
    p.view->setMouseTracking(true);
    // Tracking on the viewport makes it send moves without a pressed button; the event filter
    // installed next turns them into cursor times.
    p.view->viewport()->setMouseTracking(true);
    p.view->viewport()->installEventFilter(this);
    charts_->layout()->addWidget(p.view);

    // The cursor is a dashed vertical line owned by the chart, drawn above the series by its z
    // value and hidden until a time is in range.
    p.cursor = new QGraphicsLineItem(p.chart);
    p.cursor->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    p.cursor->setZValue(100);
    p.cursor->hide();
}

// Returns series number index of a quantity, creating any missing ones up to it. The pool only
// grows, so series once made are reused and emptied rather than removed.
QLineSeries* TrendCharts::seriesFor(Trend trend, std::size_t index) {
    auto& pool = series_[static_cast<std::size_t>(trend)];
    while (pool.size() <= index) {
        const qm03::TrendInfo& info = qm03::trendInfo(trend);
        ChartParts& p = parts_[static_cast<std::size_t>(info.chart)];
        auto* series = new QLineSeries;
        series->setName(seriesName(info));
        QPen pen(trendColour(trend), 1.5);
        series->setPen(pen);
        series->setColor(trendColour(trend));
        series->setMarkerSize(4);
        // The series is added to the chart before its axes are attached, as Qt Charts requires.
        p.chart->addSeries(series);
        series->attachAxis(p.time);
        series->attachAxis(info.secondAxis ? p.right : p.left);
        // Only the first series of a quantity keeps its legend marker, so a quantity broken into
        // several runs is listed once.
        if (!pool.empty()) {
            for (QLegendMarker* marker : p.chart->legend()->markers(series)) marker->setVisible(false);
        }
        pool.push_back(series);
    }
    return pool[index];
}

void TrendCharts::showAndRaise() {
    show();
    raise();
    activateWindow();
}

// The blocker keeps the box's currentIndexChanged from calling setSpan again when the span is set
// from outside the box.
void TrendCharts::setSpan(Span span) {
    span_ = span;
    {
        const QSignalBlocker quiet(spanChoice_);
        spanChoice_->setCurrentIndex(static_cast<int>(span));
    }
    redraw();
}

// Forgets the log and the cursor time, which belongs to the log's time scale, and hands the span
// box back.
void TrendCharts::showLive() {
    source_ = Source::Live;
    log_ = {};
    logName_.clear();
    cursorSeconds_.reset();
    live_->setEnabled(false);
    spanChoice_->setEnabled(true);
    redraw();
}

void TrendCharts::chooseLog() {
    const QString path = dialogs_->openFile(this, tr("Open Log"), env_.calendar.documentsFolder(),
                                            tr("CSV status logs (*.csv);;All files (*)"));
    if (!path.isEmpty()) openLog(path);
}

// Its boxes are centred on it while it is on screen; a log opened from the main window's
// menu while it is closed gets the main window's.
QWidget* TrendCharts::ownBoxParent() { return isVisible() ? this : nullptr; }

// On failure a message names the file, the window keeps what it showed and false is returned; on
// success the window switches to the log, is shown and raised, and true is returned.
bool TrendCharts::openLog(const QString& path) {
    // The path is encoded to the platform's file-name bytes for the core's reader.
    qm03::LogReading reading = qm03::readStatusLogFile(QFile::encodeName(path).toStdString());
    const QString name = QFileInfo(path).fileName();
    switch (reading.status) {
        case qm03::LogReadStatus::Unreadable:
            env_.messages.showMessage(tr("Unable to open the file %1: %2.\nCheck that it still exists and "
                                                     "that you may read it.")
                                          .arg(name, text(reading.problem)),
                                      path, {}, ownBoxParent());
            return false;
        case qm03::LogReadStatus::NotALog:
            env_.messages.showMessage(text(qm03::notALogText) + QStringLiteral("\n") + text(reading.problem) +
                                          QStringLiteral("\n") + text(qm03::notALogAdvice),
                                      path, {}, ownBoxParent());
            return false;
        case qm03::LogReadStatus::Read: break;
    }

    // The file holds times of day; its name gives the day. Without one, only times are shown.
    const auto date = qm03::logDateFromFileName(name.toStdString());
    const QDate day = date ? QDate(date->year, date->month, date->day) : QDate();
    // The points hold seconds since midnight, so the offset is local midnight of the day in ms
    // since epoch. Without a day, 1 January 2000 only gives the axes a valid date; placeCursor
    // then leaves the date out.
    logOffsetMs_ = QDateTime(day.isValid() ? day : QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    log_ = std::move(reading);
    logName_ = name;
    source_ = Source::Log;
    cursorSeconds_.reset();
    live_->setEnabled(true);
    spanChoice_->setEnabled(false);
    showAndRaise();
    redraw();
    return true;
}

void TrendCharts::chooseExport() {
    // A log's picture is named after the log, so status.csv suggests status.png; live charts get
    // Trends_ and the calendar's current time.
    const QString stem = source_ == Source::Log
                             ? QFileInfo(logName_).completeBaseName()
                             : QStringLiteral("Trends_") +
                                   env_.calendar.now().toString(QStringLiteral("yyyy_MM_dd_HHmmss"));
    const QString suggested = QDir(env_.calendar.documentsFolder()).filePath(stem + QStringLiteral(".png"));
    const QString path =
        dialogs_->saveFile(this, tr("Export PNG"), suggested, tr("PNG pictures (*.png)"));
    if (!path.isEmpty()) exportPicture(path);
}

bool TrendCharts::exportPicture(const QString& path) {
    QString target = path;
    // A path without a png suffix in any case gets one: chart becomes chart.png, chart.PNG stays
    // as it is, chart.jpg becomes chart.jpg.png.
    if (QFileInfo(target).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) != 0) {
        target += QStringLiteral(".png");
    }
    // Only the charts widget is grabbed, without the control bar or the cursor text.
    if (charts_->grab().save(target, "PNG")) return true;
    env_.messages.showMessage(
        tr("Unable to save the picture %1.\nChoose a folder you can write to.").arg(QFileInfo(target).fileName()),
        target, {}, ownBoxParent());
    return false;
}

void TrendCharts::pointAdded() {
    // A hidden live window skips the work; showEvent redraws it when it is shown.
    if (source_ == Source::Live && isVisible()) redraw();
}

std::span<const qm03::TrendPoint> TrendCharts::shownPoints() const {
    if (source_ == Source::Log) return log_.points;
    return recorder_->history().points();
}

qint64 TrendCharts::offsetMs() const { return source_ == Source::Log ? logOffsetMs_ : recorder_->offsetMs(); }

void TrendCharts::redraw() {
    const auto points = shownPoints();
    if (source_ == Source::Live) {
        // The live range ends at the clock's now, so the recorder's point seconds must be on this
        // clock. With now at 5000 s and ten minutes chosen, the range is 4400 to 5000.
        to_ = static_cast<double>(env_.clock.microseconds()) / 1e6;
        from_ = to_ - spanSeconds(span_);
    }
    int ticks = 7;
    if (source_ == Source::Log) {
        // The whole recording, between round times of the clock.
        const qm03::TimeAxis axis =
            qm03::roundTimeAxis(points.empty() ? 0.0 : points.front().seconds, points.empty() ? 0.0 : points.back().seconds);
        from_ = axis.from;
        to_ = axis.to;
        // A log takes its tick count from the rounded axis; live charts keep 7.
        ticks = axis.ticks;
    }
    // One column per pixel of the first chart's plot area, at least 100; the lines are thinned to
    // this many columns.
    const auto columns = static_cast<std::size_t>(
        std::max(minimumColumns, static_cast<int>(parts_[0].chart->plotArea().width())));

    // Lines, then each value axis around the lines drawn on it.
    constexpr double none = std::numeric_limits<double>::infinity();
    // Two ranges per chart: slot chart*2 for the left axis and chart*2+1 for the right, so chart
    // 1's right axis uses slot 3. Each starts empty as {inf, -inf}.
    std::array<std::pair<double, double>, qm03::trendChartCount * 2> ranges;
    ranges.fill({none, -none});
    for (const qm03::TrendInfo& info : qm03::trendInfos()) {
        const auto segments = qm03::plotSegments(points, info.trend, from_, to_, columns);
        drawSeries(info.trend, segments, offsetMs());
        auto& range = ranges[static_cast<std::size_t>(info.chart) * 2 + (info.secondAxis ? 1 : 0)];
        for (const qm03::PlotSegment& segment : segments) {
            for (const qm03::PlotPoint& point : segment) {
                range.first = std::min(range.first, point.value);
                range.second = std::max(range.second, point.value);
            }
        }
    }

    const auto [fromMs, toMs] = timeRange();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        ChartParts& p = parts_[i];
        // Every chart gets the same time range, format and ticks, so their times line up.
        p.time->setFormat(timeFormat(to_ - from_));
        p.time->setTickCount(ticks);
        p.time->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));
        // p.right is null on charts without a second axis and is skipped. applyNiceNumbers may
        // widen the padded range further, to round tick values.
        for (auto [axis, range] : {std::pair{p.left, ranges[i * 2]}, std::pair{p.right, ranges[i * 2 + 1]}}) {
            if (!axis) continue;
            const auto [low, high] = paddedRange(range.first, range.second);
            axis->setRange(low, high);
            axis->applyNiceNumbers();
        }
    }

    summary_->setText(source_ == Source::Log
                          ? logName_ + QStringLiteral(": ") + text(qm03::logSummaryText(log_, qm03engine::coreLookup))
                          : tr("Live, ") +
                                (session_->isConnected() ? tr("connected") : tr("not connected")));
    // Alignment comes after the axes are set, since the axis label widths decide where each plot
    // area starts. The cursor is placed last, against the new areas.
    alignPlotAreas();
    placeCursor();
}

// Fills series i with segment i as (epoch ms, value) points and empties pool series beyond the
// segments. At least one series is always touched, so a quantity with no data is cleared. With 3
// segments after a draw that used 5 series, 3 are filled and 2 emptied.
void TrendCharts::drawSeries(Trend trend, const std::vector<qm03::PlotSegment>& segments, qint64 axisOffsetMs) {
    const auto& pool = series_[static_cast<std::size_t>(trend)];
    const std::size_t used = std::max<std::size_t>(segments.size(), 1);
    for (std::size_t i = 0; i < std::max(used, pool.size()); ++i) {
        QLineSeries* series = seriesFor(trend, i);
        QList<QPointF> line;
        if (i < segments.size()) {
            line.reserve(static_cast<qsizetype>(segments[i].size()));
            for (const qm03::PlotPoint& point : segments[i]) {
                line.append({static_cast<double>(axisOffsetMs) + point.seconds * 1000.0, point.value});
            }
        }
        // A run of one point has no line to draw: its marker shows it.
        series->setPointsVisible(line.size() == 1);
        series->replace(line);
    }
}

// The charts' value axes differ in width; the plot areas are lined up so that one
// time lies at one x in all three.
void TrendCharts::alignPlotAreas() {
    // Each area is first reset so the chart lays out its own, and the layout is activated so
    // plotArea is current. The common area runs from the largest left edge to the smallest right
    // edge: lefts of 40, 52 and 46 with rights of 960, 930 and 960 give 52 to 930.
    qreal left = 0.0;
    qreal right = std::numeric_limits<qreal>::max();
    for (ChartParts& p : parts_) {
        p.chart->setPlotArea(QRectF());
        p.chart->layout()->invalidate();
        p.chart->layout()->activate();
        left = std::max(left, p.chart->plotArea().left());
        right = std::min(right, p.chart->plotArea().right());
    }
    // When the window is too narrow to leave a common width, the natural areas stay.
    if (right <= left) return;
    for (ChartParts& p : parts_) {
        const QRectF area = p.chart->plotArea();
        p.chart->setPlotArea(QRectF(left, area.top(), right - left, area.height()));
        p.chart->layout()->invalidate();
        p.chart->layout()->activate();
    }
}

// With the offset at midnight and from_ at 3600.5, the range starts at midnight plus 3 600 500 ms.
std::pair<qint64, qint64> TrendCharts::timeRange() const {
    const auto ms = [this](double seconds) {
        return offsetMs() + static_cast<qint64>(std::llround(seconds * 1000.0));
    };
    return {ms(from_), ms(to_)};
}

void TrendCharts::pointAt(qint64 msecsSinceEpoch) {
    // Converts the axis time back to the points' seconds. The value is kept even when out of
    // range, so a later redraw can show it again.
    cursorSeconds_ = static_cast<double>(msecsSinceEpoch - offsetMs()) / 1000.0;
    placeCursor();
}

void TrendCharts::placeCursor() {
    // The line is hidden when there is no cursor time or it lies outside from_ to to_; the text
    // below is still written for any cursor time.
    const bool inRange = cursorSeconds_ && *cursorSeconds_ >= from_ && *cursorSeconds_ <= to_;
    const qint64 ms = inRange ? offsetMs() + static_cast<qint64>(std::llround(*cursorSeconds_ * 1000.0)) : 0;
    for (ChartParts& p : parts_) {
        if (!inRange) {
            p.cursor->hide();
            continue;
        }
        // The epoch ms are mapped to x through the chart's first series, which is attached to the
        // chart's time axis.
        const qreal x = p.chart->mapToPosition(QPointF(static_cast<double>(ms), 0.0), p.chart->series().first()).x();
        const QRectF area = p.chart->plotArea();
        p.cursor->setLine(x, area.top(), x, area.bottom());
        p.cursor->show();
    }
    if (!cursorSeconds_) return;

    const auto points = shownPoints();
    // The nearest-point tolerance is the seconds per column, at least 1.5 s. Ten minutes over 800
    // px gives 0.75 s, so 1.5 s is used; 24 hours over 800 px gives 108 s.
    const double columnSeconds = (to_ - from_) / std::max(minimumColumns, static_cast<int>(parts_[0].chart->plotArea().width()));
    const auto index = qm03::nearestPoint(points, *cursorSeconds_, std::max(1.5, columnSeconds));
    // The date is shown only when it is real: for live times, or for a log whose file name gives a
    // day.
    const bool dateKnown = source_ == Source::Live || qm03::logDateFromFileName(logName_.toStdString()).has_value();
    const QString format = dateKnown ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss");
    const auto timeText = [&](double seconds) {
        return QDateTime::fromMSecsSinceEpoch(offsetMs() + static_cast<qint64>(std::llround(seconds * 1000.0)))
            .toString(format);
    };
    if (!index) {
        cursorLabel_->setText(timeText(*cursorSeconds_) + tr("   no data"));
        return;
    }
    const qm03::TrendPoint& point = points[*index];
    QString line = timeText(point.seconds);
    std::optional<TrendChart> chart;
    for (const qm03::TrendInfo& info : qm03::trendInfos()) {
        // Quantities are joined with spaces, with a bar where the chart changes between quantities
        // that follow each other in trendInfos.
        line += chart && *chart != info.chart ? QStringLiteral("   |   ") : QStringLiteral("   ");
        chart = info.chart;
        line += text(info.label) + QStringLiteral(" ") + text(qm03::trendValueText(info.trend, at(point.values, info.trend)));
    }
    cursorLabel_->setText(line);
}

QString TrendCharts::summaryText() const { return summary_->text(); }

QString TrendCharts::cursorText() const { return cursorLabel_->text(); }

// Returns only the series that hold points, one list per run, with x in the axis's epoch ms.
QList<QList<QPointF>> TrendCharts::plotted(Trend trend) const {
    QList<QList<QPointF>> lines;
    for (const QLineSeries* series : series_[static_cast<std::size_t>(trend)]) {
        if (series->count() > 0) lines.append(series->points());
    }
    return lines;
}

// A move over a chart's viewport is mapped from view to scene to chart to values. The x value is
// in epoch ms, which is what pointAt takes. The event is always passed on to the base class.
bool TrendCharts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        for (ChartParts& p : parts_) {
            if (watched != p.view->viewport()) continue;
            const QPointF scenePos = p.view->mapToScene(static_cast<QMouseEvent*>(event)->position().toPoint());
            const QPointF value = p.chart->mapToValue(p.chart->mapFromScene(scenePos), p.chart->series().first());
            pointAt(static_cast<qint64>(std::llround(value.x())));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TrendCharts::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The views take their new sizes after this; the lines are thinned to the new width then.
    QTimer::singleShot(0, this, &TrendCharts::redraw);
}

// Live updates are skipped while the window is hidden, so it redraws when it is shown.
void TrendCharts::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    redraw();
}

}  // namespace qm03app
