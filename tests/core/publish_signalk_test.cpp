#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/converter_status.h"
#include "publish/signalk.h"

namespace qm03 {
namespace {

constexpr auto none = std::nullopt;
constexpr auto live = LinkState::Live;
constexpr auto silent = LinkState::Silent;
constexpr auto waiting = LinkState::Waiting;

const ActiveBit battShorted{"batt_shorted", BitSeverity::Alarm, "BATT SHORTED"};
const ActiveBit hydroLow{"hydro_low", BitSeverity::Warning, "HYDRO LOW"};

ConverterStatus running() {
    return {.inputVoltage = 24.0, .output1Voltage = 12.5, .output1Current = 2.0, .output2Voltage = 27.123,
            .output2Current = 1.505, .power = 65.820115, .boxTemperature = 25.3, .generatorSpeed = 151.0,
            .panelVoltage = 18.2, .telemetryLive = true, .bits = {}, .serialNumber = 42, .firmwareVersion = 123,
            .protocolVersion = "V2"};
}

const ConverterStatus noValues{};

// The envelope around the given path-value entries.
std::string delta(const std::vector<std::string>& entries) {
    std::string values;
    for (const std::string& entry : entries) values += (values.empty() ? "" : ",") + entry;
    return R"({"context":"vessels.self","updates":[{"source":{"label":"qm03","type":"QM-03"},"values":[)" + values +
           "]}]}";
}

TEST(PublishSignalK, RunningConverterInFull) {
    EXPECT_EQ(signalKDelta(42, running(), {live, {}}, {live, {}}),
              R"({"context":"vessels.self","updates":[{"source":{"label":"qm03","type":"QM-03"},"values":[)"
              R"({"path":"electrical.chargers.qm030042out1.voltage","value":12.5},)"
              R"({"path":"electrical.chargers.qm030042out1.current","value":2},)"
              R"({"path":"electrical.chargers.qm030042out1.power","value":25},)"
              R"({"path":"electrical.chargers.qm030042out1.temperature","value":298.45},)"
              R"({"path":"electrical.chargers.qm030042out2.voltage","value":27.123},)"
              R"({"path":"electrical.chargers.qm030042out2.current","value":1.505},)"
              R"({"path":"electrical.chargers.qm030042out2.power","value":40.82},)"
              R"({"path":"electrical.chargers.qm030042out2.temperature","value":298.45},)"
              R"({"path":"electrical.solar.qm030042.panelVoltage","value":18.2}]}]})");
}

TEST(PublishSignalK, ValuesAndNotifications) {
    ConverterStatus oneCurrentMissing = running();
    oneCurrentMissing.output2Current = none;
    oneCurrentMissing.power = none;
    ConverterStatus panelOnly = noValues;
    panelOnly.panelVoltage = 0.0;
    ConverterStatus cold = noValues;
    cold.boxTemperature = -273.151;

    struct Case {
        const char* name;
        ConverterStatus status;
        AlertState previous;
        AlertState current;
        SignalKOptions options;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"a quantity without a value is left out, with the power that needs it; batteries on request; "
         "faults that came on",
         oneCurrentMissing, {live, {}}, {live, {battShorted, hydroLow}}, {.batteries = true},
         delta({R"({"path":"electrical.chargers.qm030042out1.voltage","value":12.5})",
                R"({"path":"electrical.chargers.qm030042out1.current","value":2})",
                R"({"path":"electrical.chargers.qm030042out1.power","value":25})",
                R"({"path":"electrical.chargers.qm030042out1.temperature","value":298.45})",
                R"({"path":"electrical.chargers.qm030042out2.voltage","value":27.123})",
                R"({"path":"electrical.chargers.qm030042out2.temperature","value":298.45})",
                R"({"path":"electrical.solar.qm030042.panelVoltage","value":18.2})",
                R"({"path":"electrical.batteries.qm030042out1.voltage","value":12.5})",
                R"({"path":"electrical.batteries.qm030042out2.voltage","value":27.123})",
                R"({"path":"notifications.electrical.chargers.qm030042.battShorted",)"
                R"("value":{"state":"alarm","method":["visual","sound"],"message":"BATT SHORTED"}})",
                R"({"path":"notifications.electrical.chargers.qm030042.hydroLow",)"
                R"("value":{"state":"warn","method":["visual"],"message":"HYDRO LOW"}})"})},
        {"a fault that went, one that stays", noValues, {live, {battShorted, hydroLow}}, {live, {hydroLow}}, {},
         delta({R"({"path":"notifications.electrical.chargers.qm030042.battShorted","value":null})"})},
        {"falling silent: no values, the faults go and silence comes", running(), {live, {battShorted}},
         {silent, {}}, {.batteries = true},
         delta({R"({"path":"notifications.electrical.chargers.qm030042.silent",)"
                R"("value":{"state":"warn","method":["visual"],"message":"NO DATA"}})",
                R"({"path":"notifications.electrical.chargers.qm030042.battShorted","value":null})"})},
        {"back: silence goes, the fault still on comes again", panelOnly, {silent, {}}, {live, {battShorted}}, {},
         delta({R"({"path":"electrical.solar.qm030042.panelVoltage","value":0})",
                R"({"path":"notifications.electrical.chargers.qm030042.silent","value":null})",
                R"({"path":"notifications.electrical.chargers.qm030042.battShorted",)"
                R"("value":{"state":"alarm","method":["visual","sound"],"message":"BATT SHORTED"}})"})},
        {"an empty previous state announces again", noValues, {}, {silent, {}}, {},
         delta({R"({"path":"notifications.electrical.chargers.qm030042.silent",)"
                R"("value":{"state":"warn","method":["visual"],"message":"NO DATA"}})"})},
        {"a tiny negative writes no minus sign", cold, {live, {}}, {live, {}}, {},
         delta({R"({"path":"electrical.chargers.qm030042out1.temperature","value":0})",
                R"({"path":"electrical.chargers.qm030042out2.temperature","value":0})"})},
        {"nothing changed and no value", noValues, {live, {hydroLow}}, {live, {hydroLow}}, {}, none},
        {"first data without a value: no silence to clear", noValues, {waiting, {}}, {live, {}}, {}, none},
        {"still waiting: values are not sent", running(), {waiting, {}}, {waiting, {}}, {}, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signalKDelta(42, c.status, c.previous, c.current, c.options), c.expected) << c.name;
    }
}

TEST(PublishSignalK, ValuePaths) {
    const std::vector<std::string> paths = {
        "electrical.chargers.qm037out1.voltage",     "electrical.chargers.qm037out1.current",
        "electrical.chargers.qm037out1.power",       "electrical.chargers.qm037out1.temperature",
        "electrical.chargers.qm037out2.voltage",     "electrical.chargers.qm037out2.current",
        "electrical.chargers.qm037out2.power",       "electrical.chargers.qm037out2.temperature",
        "electrical.solar.qm037.panelVoltage",
    };
    EXPECT_EQ(signalKValuePaths("qm037", {}), paths);
    EXPECT_EQ(signalKNotificationPath("qm037", "noBatt1"), "notifications.electrical.chargers.qm037.noBatt1");
}

}  // namespace
}  // namespace qm03
