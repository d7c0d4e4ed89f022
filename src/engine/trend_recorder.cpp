#include "engine/trend_recorder.h"

#include "common/clock.h"
#include "engine/services.h"
#include "engine/session.h"
#include "trends/trend_values.h"

namespace qm03engine {

TrendRecorder::TrendRecorder(Session& session, const qm03::Clock& clock, const Calendar& calendar, QObject* parent)
    : QObject(parent), session_(session), clock_(clock) {
    offsetMs_ = calendar.now().toMSecsSinceEpoch() - clock_.milliseconds();
    connect(&session_, &Session::statusRefreshed, this, &TrendRecorder::takeSample);
}

void TrendRecorder::takeSample() {
    const double seconds = static_cast<double>(clock_.microseconds()) / 1e6;
    if (history_.add(seconds, qm03::trendValues(session_.record()))) emit pointAdded();
}

}  // namespace qm03engine
