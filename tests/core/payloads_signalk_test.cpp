/*
 * Checks the Signal K output: the exact delta datagrams a SignalKSchedule returns tick by tick and
 * on stop, plus the helpers that build value entries, paths, charging mode and notification
 * messages. Expected datagrams are assembled by delta() and entry() from shared fragments: a units
 * datagram, the full value list for running(), its null counterpart, and notification raise and
 * clear entries. This lets a timeline read as a list of tags per second. expectTimeline drives one
 * schedule with a ManualClock at whole seconds, always passing running() and varying only the
 * alert state. Every difference between ticks therefore comes from the schedule's own memory: when
 * it started, which faults it last announced, which clears are still repeating, and whether the
 * link was silent.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "display/converter_status.h"
#include "payloads/signalk.h"
#include "payloads/signalk_schedule.h"

namespace qm03 {
namespace {

// Short aliases keep the case tables on one line each.
constexpr auto none = std::nullopt;
constexpr auto live = LinkState::Live;
constexpr auto silent = LinkState::Silent;

// Each bit holds its name, its severity and its lamp text. The notification path uses the
// camelCase of the name, and the message uses the lamp text.
const ActiveBit battShorted{"batt_shorted", BitSeverity::Alarm, "BATT SHORTED"};
const ActiveBit hydroLow{"hydro_low", BitSeverity::Warning, "HYDRO LOW"};
// Its lamp text spells DEFAULT, which notification messages rewrite to FAULT.
const ActiveBit diode{"output_diode_fault", BitSeverity::Warning, "OUTPUT DIODE DEFAULT"};
// The state bits below only choose the chargingMode value. The tests pass them in status.bits, not
// in the alert list.
const ActiveBit absReached{"abs_voltage_reached", BitSeverity::State, "ABS volt. reached"};
const ActiveBit floatReached{"float_voltage_reached", BitSeverity::State, "FLOAT volt. reached"};
const ActiveBit brakeOk{"brake_ok", BitSeverity::State, "BRAKE ok"};

ConverterStatus running() {
    return {.inputVoltage = 24.0, .output1Voltage = 12.5, .output1Current = 2.0, .output2Voltage = 27.123,
            .output2Current = 1.505, .power = 65.820115, .boxTemperature = 25.3, .generatorSpeed = 151.0,
            .panelVoltage = 18.2, .telemetryLive = true, .bits = {}, .serialNumber = 42, .firmwareVersion = 123,
            .protocolVersion = "V2"};
}

// The wall time of a tick `ms` after 12:00:00.
std::string stamp(i64 ms) {
    // The fixed-width stamp of 24 characters plus its terminator fits in 32 bytes with room to
    // spare.
    char text[32];
    // Minutes, seconds and milliseconds are split from ms, so 61500 gives 12:01:01.500. Only spans
    // under an hour come out as written, and the tests stay within 30 s.
    std::snprintf(text, sizeof text, "2024-05-01T12:%02d:%02d.%03dZ", static_cast<int>(ms / 60000),
                  static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    return text;
}

// Builds one expected datagram: the self-vessel context, one update from source label qm03 with
// src 0042, the stamp for ms, and the entries joined under member, which is 'meta' or 'values'.
// The src is fixed, so this only fits converter 42 under its bare name.
std::string delta(i64 ms, const std::string& member, const std::vector<std::string>& entries) {
    std::string list;
    // The comma goes before every entry except the first.
    for (const std::string& entry : entries) list += (list.empty() ? "" : ",") + entry;
    return R"({"context":"vessels.self","updates":[{"source":{"label":"qm03","src":"0042"},"timestamp":")" +
           stamp(ms) + R"(",")" + member + R"(":[)" + list + "]}]}";
}

// Units metadata covers only the two power paths. It is sent on start and again with each 10 s
// re-announce.
const std::string meta =
    R"({"path":"electrical.chargers.qm030042out1.power","value":{"units":"W","displayName":"QM-03-0042 output 1 power"}},)"
    R"({"path":"electrical.chargers.qm030042out2.power","value":{"units":"W","displayName":"QM-03-0042 output 2 power"}})";

// running()'s values with no info lamp lit.
const std::string values =
    R"({"path":"electrical.chargers.qm030042out1.voltage","value":12.5},)"
    R"({"path":"electrical.chargers.qm030042out1.current","value":2},)"
    R"({"path":"electrical.chargers.qm030042out1.power","value":25},)"
    R"({"path":"electrical.chargers.qm030042out1.temperature","value":298.45},)"
    R"({"path":"electrical.chargers.qm030042out1.chargingMode","value":"unknown"},)"
    R"({"path":"electrical.chargers.qm030042out2.voltage","value":27.123},)"
    R"({"path":"electrical.chargers.qm030042out2.current","value":1.505},)"
    R"({"path":"electrical.chargers.qm030042out2.power","value":40.82},)"
    R"({"path":"electrical.chargers.qm030042out2.temperature","value":298.45},)"
    R"({"path":"electrical.chargers.qm030042out2.chargingMode","value":"unknown"},)"
    R"({"path":"electrical.solar.qm030042.panelVoltage","value":18.2})";

// These are the same paths as values, with null values. The schedule sends them to withdraw
// readings when the link goes silent or publishing stops.
const std::string nulls =
    R"({"path":"electrical.chargers.qm030042out1.voltage","value":null},)"
    R"({"path":"electrical.chargers.qm030042out1.current","value":null},)"
    R"({"path":"electrical.chargers.qm030042out1.power","value":null},)"
    R"({"path":"electrical.chargers.qm030042out1.temperature","value":null},)"
    R"({"path":"electrical.chargers.qm030042out1.chargingMode","value":null},)"
    R"({"path":"electrical.chargers.qm030042out2.voltage","value":null},)"
    R"({"path":"electrical.chargers.qm030042out2.current","value":null},)"
    R"({"path":"electrical.chargers.qm030042out2.power","value":null},)"
    R"({"path":"electrical.chargers.qm030042out2.temperature","value":null},)"
    R"({"path":"electrical.chargers.qm030042out2.chargingMode","value":null},)"
    R"({"path":"electrical.solar.qm030042.panelVoltage","value":null})";

// An alarm notifies by sight and sound, a warning by sight only. The message puts the device name
// before the lamp text.
const std::string alarmOn =
    R"({"path":"notifications.electrical.chargers.qm030042.battShorted",)"
    R"("value":{"state":"alarm","method":["visual","sound"],"message":"QM-03-0042: BATT SHORTED"}})";
const std::string warnOn =
    R"({"path":"notifications.electrical.chargers.qm030042.hydroLow",)"
    R"("value":{"state":"warn","method":["visual"],"message":"QM-03-0042: HYDRO LOW"}})";
const std::string diodeOn =
    R"({"path":"notifications.electrical.chargers.qm030042.outputDiodeFault",)"
    R"("value":{"state":"warn","method":["visual"],"message":"QM-03-0042: OUTPUT DIODE FAULT"}})";
// While the link is silent, the converter raises a warning of its own under the key 'silent'.
const std::string silentOn =
    R"({"path":"notifications.electrical.chargers.qm030042.silent",)"
    R"("value":{"state":"warn","method":["visual"],"message":"QM-03-0042: NO DATA"}})";
// stop sends this instead of silentOn, so the same key tells a server that publishing ended rather
// than that data paused.
const std::string stoppedOn =
    R"({"path":"notifications.electrical.chargers.qm030042.silent",)"
    R"("value":{"state":"warn","method":["visual"],"message":"QM-03-0042: NO DATA, publishing stopped"}})";

// A null value on a notification path clears that notification.
std::string cleared(const std::string& key) {
    return R"({"path":"notifications.electrical.chargers.qm030042.)" + key + R"(","value":null})";
}

// Short names for the entries of a tick's datagrams, so a timeline reads as one.
std::string entry(const std::string& tag) {
    if (tag == "values") return values;
    if (tag == "nulls") return nulls;
    if (tag == "on:battShorted") return alarmOn;
    if (tag == "on:hydroLow") return warnOn;
    if (tag == "on:silent") return silentOn;
    // 'off:<key>' builds a clear for any key, including silent.
    if (tag.starts_with("off:")) return cleared(tag.substr(4));
    // ADD_FAILURE marks the test failed but lets it continue, so a mistyped tag is reported while
    // the comparison still runs.
    ADD_FAILURE() << "no entry " << tag;
    return {};
}

// A tick's datagrams, each a list of tags; {"meta"} is the units datagram.
using Sent = std::vector<std::vector<std::string>>;

// Turns one tick's tag lists into expected datagram texts, in the same order. A list that is
// exactly {"meta"} becomes the units datagram; any other list becomes a values datagram, even one
// holding only notifications.
std::vector<std::string> datagrams(i64 ms, const Sent& sent) {
    std::vector<std::string> texts;
    for (const std::vector<std::string>& tags : sent) {
        if (tags == std::vector<std::string>{"meta"}) {
            texts.push_back(delta(ms, "meta", {meta}));
            continue;
        }
        std::vector<std::string> entries;
        for (const std::string& tag : tags) entries.push_back(entry(tag));
        texts.push_back(delta(ms, "values", entries));
    }
    return texts;
}

// One second of a timeline: the alert state fed to the schedule and the datagrams it must return.
// An empty sent means the tick returns nothing.
struct Tick {
    i64 second;
    AlertState alerts;
    Sent sent;
};

// The same alerts and datagrams on each tick from `first` to `last` second.
void during(std::vector<Tick>& ticks, i64 first, i64 last, const AlertState& alerts, const Sent& sent) {
    // Both ends are included, so during(t, 1, 9, …) adds nine ticks.
    for (i64 s = first; s <= last; ++s) ticks.push_back({s, alerts, sent});
}

// Ticks a schedule on a manual clock, once a second from 0.
void expectTimeline(const char* name, const std::vector<Tick>& ticks) {
    // A fresh clock and schedule per timeline keep the cases from sharing state.
    ManualClock clock;
    SignalKSchedule schedule;
    for (const Tick& t : ticks) {
        // Seconds become milliseconds, and the same value feeds the stamp, so expected and actual
        // timestamps agree.
        clock.setMilliseconds(t.second * 1000);
        const i64 now = clock.milliseconds();
        // The status is always running(), so only the alerts change between ticks.
        EXPECT_EQ(schedule.tick(now, stamp(now), running(), t.alerts), datagrams(now, t.sent))
            << name << " at " << t.second << " s";
    }
}

// A first tick returns the units datagram, then one values datagram. That datagram holds the
// readings, each listed fault in alert-list order, and a clear of 'silent'. absReached in the
// status bits makes both chargingMode entries read acceptance, yet it raises no notification,
// since the alert list leaves it out.
TEST(PublishSignalK, StartAnnouncesAFaultAlreadyOnWithUnitsSourceAndTimestamp) {
    ConverterStatus status = running();
    status.bits = {diode, battShorted, absReached};
    SignalKSchedule schedule;
    EXPECT_EQ(schedule.tick(5000, "2024-05-01T12:00:05.000Z", status, {live, {diode, battShorted}}),
              (std::vector<std::string>{
                  R"({"context":"vessels.self","updates":[{"source":{"label":"qm03","src":"0042"},)"
                  R"("timestamp":"2024-05-01T12:00:05.000Z","meta":[)"
                  R"({"path":"electrical.chargers.qm030042out1.power","value":{"units":"W","displayName":"QM-03-0042 output 1 power"}},)"
                  R"({"path":"electrical.chargers.qm030042out2.power","value":{"units":"W","displayName":"QM-03-0042 output 2 power"}}]}]})",
                  R"({"context":"vessels.self","updates":[{"source":{"label":"qm03","src":"0042"},)"
                  R"("timestamp":"2024-05-01T12:00:05.000Z","values":[)"
                  R"({"path":"electrical.chargers.qm030042out1.voltage","value":12.5},)"
                  R"({"path":"electrical.chargers.qm030042out1.current","value":2},)"
                  R"({"path":"electrical.chargers.qm030042out1.power","value":25},)"
                  R"({"path":"electrical.chargers.qm030042out1.temperature","value":298.45},)"
                  R"({"path":"electrical.chargers.qm030042out1.chargingMode","value":"acceptance"},)"
                  R"({"path":"electrical.chargers.qm030042out2.voltage","value":27.123},)"
                  R"({"path":"electrical.chargers.qm030042out2.current","value":1.505},)"
                  R"({"path":"electrical.chargers.qm030042out2.power","value":40.82},)"
                  R"({"path":"electrical.chargers.qm030042out2.temperature","value":298.45},)"
                  R"({"path":"electrical.chargers.qm030042out2.chargingMode","value":"acceptance"},)"
                  R"({"path":"electrical.solar.qm030042.panelVoltage","value":18.2},)"
                  R"({"path":"notifications.electrical.chargers.qm030042.outputDiodeFault",)"
                  R"("value":{"state":"warn","method":["visual"],"message":"QM-03-0042: OUTPUT DIODE FAULT"}},)"
                  R"({"path":"notifications.electrical.chargers.qm030042.battShorted",)"
                  R"("value":{"state":"alarm","method":["visual","sound"],"message":"QM-03-0042: BATT SHORTED"}},)"
                  R"({"path":"notifications.electrical.chargers.qm030042.silent","value":null}]}]})",
              }));
}

// Every 10 s after the first tick, the schedule resends the units and re-announces each fault
// still on. A clear is repeated on every tick while it is at most 10 s old, so one begun at 0 s is
// still sent at 10 s and gone at 11 s. A newly raised fault, or a new clear, goes out on the tick
// it happens, not at the next re-announce.
TEST(PublishSignalK, Timelines) {
    const AlertState ok{live, {}};
    const AlertState alarm{live, {battShorted}};
    const AlertState both{live, {battShorted, hydroLow}};
    const AlertState warning{live, {hydroLow}};
    const AlertState lost{silent, {}};  // what the tracker knows while silent: nothing
    std::vector<std::pair<const char*, std::vector<Tick>>> cases;

    {
        // The start's clear of a stopped run's "silent" goes for 10 s too.
        std::vector<Tick> t;
        t.push_back({0, alarm, {{"meta"}, {"values", "on:battShorted", "off:silent"}}});
        during(t, 1, 9, alarm, {{"values", "off:silent"}});
        // At 10 s the re-announce and the last repeat of the start's clear fall on the same tick;
        // from 11 s on, only values are sent.
        t.push_back({10, alarm, {{"meta"}, {"values", "on:battShorted", "off:silent"}}});
        during(t, 11, 19, alarm, {{"values"}});
        // The fault is announced again at 20 s, with no clear left to repeat.
        t.push_back({20, alarm, {{"meta"}, {"values", "on:battShorted"}}});
        cases.emplace_back("a fault on all along is announced again every 10 s with the units", t);
    }
    {
        std::vector<Tick> t;
        t.push_back({0, both, {{"meta"}, {"values", "on:battShorted", "on:hydroLow", "off:silent"}}});
        during(t, 1, 9, both, {{"values", "off:silent"}});
        // Raised entries come before clears. battShorted's clear begins here and runs through 20
        // s, overlapping the re-announce.
        t.push_back({10, warning, {{"meta"}, {"values", "on:hydroLow", "off:silent", "off:battShorted"}}});
        during(t, 11, 19, warning, {{"values", "off:battShorted"}});
        t.push_back({20, warning, {{"meta"}, {"values", "on:hydroLow", "off:battShorted"}}});
        // At 21 s battShorted's clear is 11 s old and stops.
        t.push_back({21, warning, {{"values"}}});
        // A fault going off is cleared on that very tick.
        t.push_back({22, ok, {{"values", "off:hydroLow"}}});
        cases.emplace_back("a clear repeated on every tick for 10 s, then no more", t);
    }
    {
        std::vector<Tick> t;
        t.push_back({0, alarm, {{"meta"}, {"values", "on:battShorted", "off:silent"}}});
        // The fault going off starts a clear, sent next to the still-repeating start clear of
        // silent.
        t.push_back({1, ok, {{"values", "off:silent", "off:battShorted"}}});
        // The fault coming back on is raised at once, and its pending clear is dropped instead of
        // repeated.
        t.push_back({2, alarm, {{"values", "on:battShorted", "off:silent"}}});
        t.push_back({3, alarm, {{"values", "off:silent"}}});
        cases.emplace_back("a fault back on during its clear's repeat stops the repeat", t);
    }
    {
        std::vector<Tick> t;
        t.push_back({0, both, {{"meta"}, {"values", "on:battShorted", "on:hydroLow", "off:silent"}}});
        // On losing the link, the readings are withdrawn once with nulls and silent is raised, in
        // one values datagram.
        t.push_back({1, lost, {{"nulls", "on:silent"}}});
        // An empty sent means the schedule returns no datagram on these silent ticks.
        during(t, 2, 9, lost, {});
        // The 10 s re-announce still happens while silent. It sends the units, then silent and the
        // faults last known while live, with no readings.
        t.push_back({10, lost, {{"meta"}, {"on:silent", "on:battShorted", "on:hydroLow"}}});
        during(t, 11, 14, lost, {});
        // Back: the alarm went while nobody could see, the warning stayed.
        t.push_back({15, warning, {{"values", "off:silent", "off:battShorted"}}});
        during(t, 16, 19, warning, {{"values", "off:silent", "off:battShorted"}});
        // The 10 s cycle keeps counting from the first tick, not from the return, so the tick at
        // 20 s re-announces hydroLow.
        t.push_back({20, warning, {{"meta"}, {"values", "on:hydroLow", "off:silent", "off:battShorted"}}});
        during(t, 21, 25, warning, {{"values", "off:silent", "off:battShorted"}});
        // At 26 s both clears are 11 s old and stop.
        t.push_back({26, warning, {{"values"}}});
        cases.emplace_back("silent: values withdrawn once, faults kept, compared with the last known when back", t);
    }
    {
        std::vector<Tick> t;
        // With no fault, the start's datagram holds only the readings and the clear of silent.
        t.push_back({0, ok, {{"meta"}, {"values", "off:silent"}}});
        // Going silent replaces the start's repeating clear of silent with a raise of it.
        t.push_back({1, lost, {{"nulls", "on:silent"}}});
        // A fault raised while silent is new compared with the empty last-known state, so it is
        // announced on return, and silent's clear starts repeating.
        t.push_back({2, alarm, {{"values", "on:battShorted", "off:silent"}}});
        t.push_back({3, alarm, {{"values", "off:silent"}}});
        cases.emplace_back("a fault that came on while silent is announced when back", t);
    }

    for (const auto& [name, ticks] : cases) expectTimeline(name, ticks);
}

// stop returns a single values datagram. It carries nulls for every reading (plus the battery
// voltages when that option is on), silent raised with the stopped message, and a clear for each
// fault last known. This holds even when the link was already silent and had withdrawn the
// readings. A second stop returns nothing, and the next tick starts over with the units first.
TEST(PublishSignalK, StopSaysGoodbyeThenStartsAfresh) {
    struct Case {
        const char* name;
        std::vector<AlertState> before;  // one a second from 0
        SignalKOptions options;
        std::vector<std::string> goodbye;
    };
    const std::string batteryNulls = R"({"path":"electrical.batteries.qm030042out1.voltage","value":null},)"
                                     R"({"path":"electrical.batteries.qm030042out2.voltage","value":null})";
    const Case cases[] = {
        {"live: every fault on cleared", {{live, {battShorted, hydroLow}}}, {},
         {nulls, stoppedOn, cleared("battShorted"), cleared("hydroLow")}},
        {"silent: the last known faults cleared too; the batteries' values withdrawn",
         {{live, {hydroLow}}, {silent, {}}}, {.batteries = true},
         {nulls + ',' + batteryNulls, stoppedOn, cleared("hydroLow")}},
        {"no fault", {{live, {}}}, {}, {nulls, stoppedOn}},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        // Options are fixed at construction. The batteries option adds the battery voltage paths
        // to what gets withdrawn.
        SignalKSchedule schedule(c.options);
        // The datagrams of the run before stop are discarded; only stop's output is checked here.
        for (const AlertState& alerts : c.before) {
            (void)schedule.tick(clock.milliseconds(), stamp(clock.milliseconds()), running(), alerts);
            // Advancing after each tick leaves the clock one second past the last tick when stop
            // is called.
            clock.advanceMilliseconds(1000);
        }
        EXPECT_EQ(schedule.stop(stamp(clock.milliseconds())),
                  (std::vector<std::string>{delta(clock.milliseconds(), "values", c.goodbye)}))
            << c.name;
        // Stopping again returns nothing, so a repeated stop sends no second goodbye.
        EXPECT_EQ(schedule.stop(stamp(clock.milliseconds())), std::vector<std::string>{}) << c.name;
        // A later start announces all again, as to a server that never heard of it.
        const std::vector<std::string> restart =
            schedule.tick(clock.milliseconds(), stamp(clock.milliseconds()), running(), {live, {}});
        // Two datagrams: the units, then the readings with the clear of silent. Only the first is
        // compared exactly.
        ASSERT_EQ(restart.size(), 2U) << c.name;
        EXPECT_EQ(restart[0], delta(clock.milliseconds(), "meta", {meta})) << c.name;
    }
}

// A status without a serial has no name to publish under, so tick sends nothing and stop has no
// goodbye to send. A different serial on a later tick ends the old converter and starts the new
// one within the same call.
TEST(PublishSignalK, NothingWithoutASerialNumberAndAnotherConverterIsANewStart) {
    SignalKSchedule schedule;
    ConverterStatus unknown = running();
    unknown.serialNumber = none;
    EXPECT_EQ(schedule.tick(0, stamp(0), unknown, {live, {battShorted}}), std::vector<std::string>{});
    EXPECT_EQ(schedule.stop(stamp(0)), std::vector<std::string>{});

    (void)schedule.tick(1000, stamp(1000), running(), {live, {battShorted}});
    ConverterStatus other = running();
    other.serialNumber = 7;
    // Three datagrams: the goodbye for 42, then the new converter's units and values under src
    // 0007 and qm030007 paths.
    const std::vector<std::string> sent = schedule.tick(2000, stamp(2000), other, {live, {}});
    ASSERT_EQ(sent.size(), 3U);
    // delta's fixed src 0042 fits here because the goodbye belongs to the old converter.
    EXPECT_EQ(sent[0], delta(2000, "values", {nulls, stoppedOn, cleared("battShorted")}));
    EXPECT_NE(sent[1].find(R"("src":"0007"},"timestamp":"2024-05-01T12:00:02.000Z","meta":[)"), std::string::npos)
        << sent[1];
    EXPECT_NE(sent[2].find(R"({"path":"notifications.electrical.chargers.qm030007.silent","value":null})"),
              std::string::npos)
        << sent[2];
}

// The tick overload taking a PublishedDevice names the source and paths after it. The src joins
// serial and suffix with '_', the path id joins them with no separator, and the message name uses
// a space. Starting while silent sends the units and silent raised, with no readings and no nulls.
TEST(PublishSignalK, AClonesDeltasComeFromASourceOfItsOwn) {
    SignalKSchedule schedule;
    const std::vector<std::string> sent =
        schedule.tick(0, stamp(0), PublishedDevice(42, "ttyUSB1"), running(), {LinkState::Silent, {}});
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[1], R"({"context":"vessels.self","updates":[{"source":{"label":"qm03","src":"0042_ttyUSB1"},)"
                       R"("timestamp":"2024-05-01T12:00:00.000Z","values":[)"
                       R"({"path":"notifications.electrical.chargers.qm030042ttyUSB1.silent",)"
                       R"("value":{"state":"warn","method":["visual"],"message":"QM-03-0042 ttyUSB1: NO DATA"}}]}]})");
    // Named again (its twin went): the old name says goodbye first.
    const std::vector<std::string> renamed =
        schedule.tick(1000, stamp(1000), PublishedDevice(42), running(), {LinkState::Silent, {}});
    // A changed PublishedDevice counts as a new converter: a goodbye under the old name, then
    // units and values under the new one.
    ASSERT_EQ(renamed.size(), 3U);
    EXPECT_NE(renamed[0].find(R"("message":"QM-03-0042 ttyUSB1: NO DATA, publishing stopped")"), std::string::npos);
    EXPECT_NE(renamed[2].find(R"("src":"0042"})"), std::string::npos);
}

// Float wins when both voltage-reached lamps are lit; any other bit, or none at all, gives
// unknown.
TEST(PublishSignalK, ChargingModeFromTheInfoLamps) {
    const std::pair<std::vector<ActiveBit>, std::string_view> cases[] = {
        {{absReached}, "acceptance"},
        {{floatReached}, "float"},
        {{absReached, floatReached}, "float"},
        {{brakeOk, battShorted}, "unknown"},
        {{}, "unknown"},
    };
    for (const auto& [bits, mode] : cases) {
        EXPECT_EQ(signalKChargingMode(bits), mode) << (bits.empty() ? "none" : bits.front().name);
    }
}

// The device name is QM-03- followed by the serial padded to four digits. The whole word DEFAULT
// becomes FAULT in the lamp's own case, each time it occurs. DEFAULTS is a longer word and is left
// alone, as is all other text.
TEST(PublishSignalK, MessagesNameTheConverterAndSayFault) {
    const std::tuple<i64, std::string_view, std::string_view> cases[] = {
        {42, "OUTPUT DIODE DEFAULT", "QM-03-0042: OUTPUT DIODE FAULT"},
        {42, "HYDROGENERATOR DEFAULT", "QM-03-0042: HYDROGENERATOR FAULT"},
        {42, "default", "QM-03-0042: fault"},
        {42, "DEFAULT DEFAULT", "QM-03-0042: FAULT FAULT"},
        {42, "DEFAULTS", "QM-03-0042: DEFAULTS"},
        {42, "BATT SHORTED", "QM-03-0042: BATT SHORTED"},
        {65535, "clamping voltage (ecreteur)", "QM-03-65535: clamping voltage (ecreteur)"},
    };
    for (const auto& [serial, lamp, message] : cases) EXPECT_EQ(signalKMessage(serial, lamp), message) << lamp;
}

// signalKValueEntries returns each entry as a separate string. A reading without a value is left
// out along with the output power it feeds, while the other output's power stays. Temperature and
// chargingMode are written for each output from the shared box temperature and bits.
TEST(PublishSignalK, ValueEntries) {
    ConverterStatus oneCurrentMissing = running();
    oneCurrentMissing.output2Current = none;
    oneCurrentMissing.power = none;
    oneCurrentMissing.bits = {floatReached};
    ConverterStatus cold{};
    // -273.151 °C converts to about -0.001 K, which is written as 0 with no minus sign.
    cold.boxTemperature = -273.151;

    struct Case {
        const char* name;
        ConverterStatus status;
        SignalKOptions options;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a quantity without a value is left out, with the power that needs it; batteries on request",
         oneCurrentMissing, {.batteries = true},
         {R"({"path":"electrical.chargers.qm030042out1.voltage","value":12.5})",
          R"({"path":"electrical.chargers.qm030042out1.current","value":2})",
          R"({"path":"electrical.chargers.qm030042out1.power","value":25})",
          R"({"path":"electrical.chargers.qm030042out1.temperature","value":298.45})",
          R"({"path":"electrical.chargers.qm030042out1.chargingMode","value":"float"})",
          R"({"path":"electrical.chargers.qm030042out2.voltage","value":27.123})",
          R"({"path":"electrical.chargers.qm030042out2.temperature","value":298.45})",
          R"({"path":"electrical.chargers.qm030042out2.chargingMode","value":"float"})",
          R"({"path":"electrical.solar.qm030042.panelVoltage","value":18.2})",
          R"({"path":"electrical.batteries.qm030042out1.voltage","value":12.5})",
          R"({"path":"electrical.batteries.qm030042out2.voltage","value":27.123})"}},
        {"a tiny negative writes no minus sign", cold, {},
         {R"({"path":"electrical.chargers.qm030042out1.temperature","value":0})",
          R"({"path":"electrical.chargers.qm030042out1.chargingMode","value":"unknown"})",
          R"({"path":"electrical.chargers.qm030042out2.temperature","value":0})",
          R"({"path":"electrical.chargers.qm030042out2.chargingMode","value":"unknown"})"}},
    };
    for (const Case& c : cases) EXPECT_EQ(signalKValueEntries(42, c.status, c.options), c.expected) << c.name;
}

// The id is used as given: charger paths append out1 and out2 to it, and the solar path uses it
// alone. With default options no battery paths are listed.
TEST(PublishSignalK, ValuePaths) {
    const std::vector<std::string> paths = {
        "electrical.chargers.qm037out1.voltage",     "electrical.chargers.qm037out1.current",
        "electrical.chargers.qm037out1.power",       "electrical.chargers.qm037out1.temperature",
        "electrical.chargers.qm037out1.chargingMode", "electrical.chargers.qm037out2.voltage",
        "electrical.chargers.qm037out2.current",     "electrical.chargers.qm037out2.power",
        "electrical.chargers.qm037out2.temperature", "electrical.chargers.qm037out2.chargingMode",
        "electrical.solar.qm037.panelVoltage",
    };
    EXPECT_EQ(signalKValuePaths("qm037", {}), paths);
    // A notification path places the key under notifications.electrical.chargers.<id>.
    EXPECT_EQ(signalKNotificationPath("qm037", "noBatt1"), "notifications.electrical.chargers.qm037.noBatt1");
}

}  // namespace
}  // namespace qm03
