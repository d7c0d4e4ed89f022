// The Trends window: three stacked charts on one time axis (voltages; currents and
// power; box temperature and generator speed), of the live converter or of a CSV
// status log. A separate, resizable window: the main window keeps its fixed layout.
// The engine keeps the live points while connected, so the last 24 hours are there
// whenever it is opened.
#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>

#include <array>
#include <vector>

#include "app/environment.h"
#include "app/file_dialogs.h"
#include "engine/session.h"
#include "engine/trend_recorder.h"
#include "trends/log_reader.h"
#include "trends/trend_history.h"

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QGraphicsLineItem;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace qm03app {

class TrendsWindow : public QWidget {
    Q_OBJECT
public:
    enum class Span { OneMinute, TenMinutes, OneHour, OneDay };
    enum class Source { Live, Log };

    TrendsWindow(qm03engine::Session& session, const qm03engine::TrendRecorder& recorder,
                 const Environment& environment, QWidget* parent = nullptr);
    ~TrendsWindow() override;

    void useFileDialogs(FileDialogs& dialogs) { dialogs_ = &dialogs; }
    // The live charts of another converter from now on.
    void follow(qm03engine::Session& session, const qm03engine::TrendRecorder& recorder);

    // ---- What the user does ----
    void showAndRaise();
    void setSpan(Span span);
    // Back to the live charts after a log.
    void showLive();
    // Asks for a log, then opens it.
    void chooseLog();
    // Shows the whole log at `path`; false, after telling the user why, when it is no log.
    bool openLog(const QString& path);
    // Asks where, then saves.
    void chooseExport();
    // Saves the three charts as a PNG picture; false, after telling the user, on failure.
    bool exportPicture(const QString& path);
    // The cursor at a time (milliseconds since the epoch, as on the time axis).
    void pointAt(qint64 msecsSinceEpoch);

    // ---- What it shows ----
    Source source() const { return source_; }
    Span span() const { return span_; }
    QString summaryText() const;
    QString cursorText() const;
    // The lines drawn for one quantity, one list per unbroken run; x in milliseconds
    // since the epoch.
    QList<QList<QPointF>> plotted(qm03::Trend trend) const;
    // The time axis, in milliseconds since the epoch.
    std::pair<qint64, qint64> timeRange() const;
    const qm03::TrendHistory& history() const { return recorder_->history(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ChartParts {
        QChart* chart = nullptr;
        QChartView* view = nullptr;
        QDateTimeAxis* time = nullptr;
        QValueAxis* left = nullptr;
        QValueAxis* right = nullptr;
        QGraphicsLineItem* cursor = nullptr;
    };

    QWidget* ownBoxParent();
    void buildControls();
    void buildChart(qm03::TrendChart which);
    void pointAdded();
    void redraw();
    void drawSeries(qm03::Trend trend, const std::vector<qm03::PlotSegment>& segments, qint64 axisOffsetMs);
    void alignPlotAreas();
    void placeCursor();
    QLineSeries* seriesFor(qm03::Trend trend, std::size_t index);
    std::span<const qm03::TrendPoint> shownPoints() const;
    qint64 offsetMs() const;

    qm03engine::Session* session_ = nullptr;
    const qm03engine::TrendRecorder* recorder_ = nullptr;
    QMetaObject::Connection pointAddedConnection_;
    QMetaObject::Connection stateConnection_;
    Environment env_;
    SystemFileDialogs systemDialogs_;
    FileDialogs* dialogs_ = &systemDialogs_;

    Source source_ = Source::Live;
    Span span_ = Span::TenMinutes;
    qm03::LogReading log_;
    qint64 logOffsetMs_ = 0;
    QString logName_;
    double from_ = 0.0;  // the shown range, in the points' seconds
    double to_ = 0.0;
    std::optional<double> cursorSeconds_;

    QPushButton* live_ = nullptr;
    QComboBox* spanChoice_ = nullptr;
    QPushButton* openLog_ = nullptr;
    QPushButton* export_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* charts_ = nullptr;
    QLabel* cursorLabel_ = nullptr;
    std::array<ChartParts, qm03::trendChartCount> parts_{};
    // Each quantity draws one series per unbroken run; the first carries the legend.
    std::array<std::vector<QLineSeries*>, qm03::trendCount> series_{};
};

}  // namespace qm03app
