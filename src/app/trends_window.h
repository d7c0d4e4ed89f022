// The Trends window as the main window and its tests see it: three stacked charts on
// one time axis (voltages; currents and power; box temperature and generator speed), of
// the live converter or of a CSV status log. A separate, resizable window: the main
// window keeps its fixed layout. It is drawn with Qt Charts by the qm03-trends plugin,
// loaded when the window is first opened, so the charts' libraries cost nothing before.
// The engine keeps the live points while connected, so the last 24 hours are there
// whenever it is opened.
#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>
#include <QtPlugin>

#include <utility>

#include "app/environment.h"
#include "app/file_dialogs.h"
#include "engine/session.h"
#include "engine/trend_recorder.h"
#include "trends/trend_history.h"

namespace qm03app {

class TrendsWindow : public QWidget {
    Q_OBJECT
public:
    enum class Span { OneMinute, TenMinutes, OneHour, OneDay };
    enum class Source { Live, Log };

    virtual void useFileDialogs(FileDialogs& dialogs) = 0;
    // The live charts of another converter from now on.
    virtual void follow(qm03engine::Session& session, const qm03engine::TrendRecorder& recorder) = 0;

    // ---- What the user does ----
    virtual void showAndRaise() = 0;
    virtual void setSpan(Span span) = 0;
    // Back to the live charts after a log.
    virtual void showLive() = 0;
    // Asks for a log, then opens it.
    virtual void chooseLog() = 0;
    // Shows the whole log at `path`; false, after telling the user why, when it is no log.
    virtual bool openLog(const QString& path) = 0;
    // Asks where, then saves.
    virtual void chooseExport() = 0;
    // Saves the three charts as a PNG picture; false, after telling the user, on failure.
    virtual bool exportPicture(const QString& path) = 0;
    // The cursor at a time (milliseconds since the epoch, as on the time axis).
    virtual void pointAt(qint64 msecsSinceEpoch) = 0;

    // ---- What it shows ----
    virtual Source source() const = 0;
    virtual Span span() const = 0;
    virtual QString summaryText() const = 0;
    virtual QString cursorText() const = 0;
    // The lines drawn for one quantity, one list per unbroken run; x in milliseconds
    // since the epoch.
    virtual QList<QList<QPointF>> plotted(qm03::Trend trend) const = 0;
    // The time axis, in milliseconds since the epoch.
    virtual std::pair<qint64, qint64> timeRange() const = 0;
    virtual const qm03::TrendHistory& history() const = 0;

protected:
    explicit TrendsWindow(QWidget* parent = nullptr) : QWidget(parent, Qt::Window) {}
};

// The plugin's root object: it makes the Trends window.
class TrendsWindowMaker {
public:
    virtual ~TrendsWindowMaker() = default;
    // A window without a parent, the caller's to delete.
    virtual TrendsWindow* makeTrendsWindow(qm03engine::Session& session, const qm03engine::TrendRecorder& recorder,
                                           const Environment& environment) = 0;
};

}  // namespace qm03app

// The version names the interface: a plugin of another version is refused, not called.
#define QM03_TRENDS_WINDOW_MAKER_IID "com.norvane.qm03-diagnostic.TrendsWindowMaker/" QM03_PLUGIN_VERSION
Q_DECLARE_INTERFACE(qm03app::TrendsWindowMaker, QM03_TRENDS_WINDOW_MAKER_IID)
