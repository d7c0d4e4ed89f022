// The Trends window drawn with Qt Charts, the qm03-trends plugin's work.
#pragma once

#include <QList>
#include <QPointF>

#include <array>
#include <vector>

#include "app/trends_window.h"
#include "trends/log_reader.h"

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

// Trends window with live or log trends drawn with Qt Charts.
class TrendCharts final : public TrendsWindow {
    Q_OBJECT
public:
    TrendCharts(qm03engine::Session& session, const qm03engine::TrendRecorder& recorder,
                const Environment& environment, QWidget* parent = nullptr);
    ~TrendCharts() override;

    // The given dialogs replace the system ones. The window keeps only a pointer, so they must
    // outlive it.
    void useFileDialogs(FileDialogs& dialogs) override { dialogs_ = &dialogs; }
    void follow(qm03engine::Session& session, const qm03engine::TrendRecorder& recorder) override;

    void showAndRaise() override;
    void setSpan(Span span) override;
    void showLive() override;
    void chooseLog() override;
    bool openLog(const QString& path) override;
    void chooseExport() override;
    bool exportPicture(const QString& path) override;
    void pointAt(qint64 msecsSinceEpoch) override;

    Source source() const override { return source_; }
    Span span() const override { return span_; }
    QString summaryText() const override;
    QString cursorText() const override;
    QList<QList<QPointF>> plotted(qm03::Trend trend) const override;
    std::pair<qint64, qint64> timeRange() const override;
    // This is always the recorder's history, also while a log is shown.
    const qm03::TrendHistory& history() const override { return recorder_->history(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Parts of one chart, owned by Qt once built: the chart by its view, and the axes and cursor
    // by the chart. right stays null when no quantity of the chart uses a second axis.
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
    // Kept by value, as given to the constructor.
    Environment env_;
    SystemFileDialogs systemDialogs_;
    // Starts at the window's own system dialogs until useFileDialogs swaps them.
    FileDialogs* dialogs_ = &systemDialogs_;

    Source source_ = Source::Live;
    Span span_ = Span::TenMinutes;
    qm03::LogReading log_;
    // Local midnight of the log's day, in ms since epoch, added to the log's point seconds.
    qint64 logOffsetMs_ = 0;
    QString logName_;
    double from_ = 0.0;  // the shown range, in the points' seconds
    double to_ = 0.0;
    // The pointer's time in the points' seconds. It is empty until the pointer moves over a chart,
    // and cleared whenever the source changes.
    std::optional<double> cursorSeconds_;

    QPushButton* live_ = nullptr;
    QComboBox* spanChoice_ = nullptr;
    QPushButton* openLog_ = nullptr;
    QPushButton* export_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* charts_ = nullptr;
    QLabel* cursorLabel_ = nullptr;
    // Indexed by TrendChart value.
    std::array<ChartParts, qm03::trendChartCount> parts_{};
    // Each quantity draws one series per unbroken run; the first carries the legend.
    std::array<std::vector<QLineSeries*>, qm03::trendCount> series_{};
};

}  // namespace qm03app
