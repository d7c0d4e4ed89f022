#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "display/converter_status.h"
#include "link/requests.h"
#include "payloads/alerts.h"

namespace qm03 {

static void PrintTo(const AlertChanges& c, std::ostream* os) {
    *os << "link=" << static_cast<int>(c.link) << " on=[";
    for (const ActiveBit& bit : c.onsets) *os << bit.name << ' ';
    *os << "] off=[";
    for (const ActiveBit& bit : c.clears) *os << bit.name << ' ';
    *os << ']';
}

static void PrintTo(const AlertState& s, std::ostream* os) {
    *os << "link=" << static_cast<int>(s.link) << " faults=[";
    for (const ActiveBit& bit : s.faults) *os << bit.name << ' ';
    *os << ']';
}

namespace {

const ActiveBit alarm{"batt_shorted", BitSeverity::Alarm, "BATT SHORTED"};
const ActiveBit warning{"hydro_low", BitSeverity::Warning, "HYDRO LOW"};
const ActiveBit info{"brake_ok", BitSeverity::State, "BRAKE ok"};

ConverterStatus live(std::vector<ActiveBit> bits) {
    ConverterStatus status;
    status.telemetryLive = true;
    status.bits = std::move(bits);
    return status;
}

// What converterStatus gives once 2 s of silence left the marker in the record.
ConverterStatus marked() {
    ConverterRecord record;
    stopDataConverter(record);
    return converterStatus(record, true, true);
}

struct Step {
    ConverterStatus status;
    bool linkAlive;
    AlertChanges changes;
    AlertState state;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

TEST(PublishAlerts, Tracker) {
    constexpr auto none = LinkEvent::None;
    const Scenario scenarios[] = {
        {"each onset and each clear once; info bits are no faults",
         {
             {live({}), true, {LinkEvent::FirstData, {}, {}}, {LinkState::Live, {}}},
             {live({alarm, info}), true, {none, {alarm}, {}}, {LinkState::Live, {alarm}}},
             {live({alarm, info}), true, {none, {}, {}}, {LinkState::Live, {alarm}}},
             {live({warning}), true, {none, {warning}, {alarm}}, {LinkState::Live, {warning}}},
             {live({}), true, {none, {}, {warning}}, {LinkState::Live, {}}},
         }},
        {"silence hides the faults without clearing them; back, those still on come again",
         {
             {live({alarm}), true, {LinkEvent::FirstData, {alarm}, {}}, {LinkState::Live, {alarm}}},
             {marked(), true, {LinkEvent::FellSilent, {}, {}}, {LinkState::Silent, {}}},
             {marked(), true, {none, {}, {}}, {LinkState::Silent, {}}},
             {live({alarm, warning}), true, {LinkEvent::CameBack, {alarm, warning}, {}},
              {LinkState::Live, {alarm, warning}}},
         }},
        {"a dead link is silence, whatever the record still holds",
         {
             {live({warning}), true, {LinkEvent::FirstData, {warning}, {}}, {LinkState::Live, {warning}}},
             {live({warning}), false, {LinkEvent::FellSilent, {}, {}}, {LinkState::Silent, {}}},
             {live({warning}), true, {LinkEvent::CameBack, {warning}, {}}, {LinkState::Live, {warning}}},
         }},
        {"nothing before the first live telemetry",
         {
             {marked(), true, {none, {}, {}}, {LinkState::Waiting, {}}},
             {live({alarm}), false, {none, {}, {}}, {LinkState::Waiting, {}}},
             {live({alarm}), true, {LinkEvent::FirstData, {alarm}, {}}, {LinkState::Live, {alarm}}},
         }},
    };
    for (const Scenario& scenario : scenarios) {
        AlertTracker tracker;
        EXPECT_EQ(tracker.state(), AlertState{}) << scenario.name;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            EXPECT_EQ(tracker.update(step.status, step.linkAlive), step.changes) << scenario.name << ", step " << i;
            EXPECT_EQ(tracker.state(), step.state) << scenario.name << ", step " << i;
        }
    }
}

}  // namespace
}  // namespace qm03
