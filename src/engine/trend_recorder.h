// The live history of the Trends charts, kept while connected whether or not the
// Trends window exists: a point from the record at each status refresh, at least a
// second apart, for the last 24 hours.
#pragma once

#include <QObject>

#include "trends/trend_history.h"

namespace qm03 {
class Clock;
}

namespace qm03engine {

class Calendar;
class Session;

class TrendRecorder : public QObject {
    Q_OBJECT
public:
    TrendRecorder(Session& session, const qm03::Clock& clock, const Calendar& calendar, QObject* parent = nullptr);

    const qm03::TrendHistory& history() const { return history_; }
    // Wall-clock milliseconds at the monotonic clock's zero: the points' time axis.
    qint64 offsetMs() const { return offsetMs_; }

signals:
    void pointAdded();

private:
    void takeSample();

    Session& session_;
    const qm03::Clock& clock_;
    qm03::TrendHistory history_;
    qint64 offsetMs_ = 0;
};

}  // namespace qm03engine
