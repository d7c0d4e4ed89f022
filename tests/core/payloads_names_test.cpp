/*
 * Pins down every name the publisher exposes to outside systems: device ids built from the serial
 * number, the suffixes that keep converters sharing one serial apart within a run, indicator-bit
 * display names and Signal K keys, and the full table of published names. Most checks feed fixed
 * inputs to the naming functions and compare exact strings, so any change to a name fails here
 * first. The state-key test ties three lists together: the keys published for the JSON state, the
 * keys statusJson actually writes, and the key of each published quantity. Because of that link,
 * the documented names cannot drift from the written JSON unnoticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "display/converter_status.h"
#include "display/indicators.h"
#include "link/requests.h"
#include "payloads/names.h"
#include "payloads/published_list.h"

namespace qm03 {
namespace {

// The serial is zero-padded to at least four digits, and wider serials such as 65535 are written
// in full, not cut. The MQTT id puts an underscore between the prefix and the number; the Signal K
// id has no separator.
TEST(PublishNames, DeviceIdsFromTheSerialNumber) {
    struct Case {
        i64 serial;
        const char* mqtt;
        const char* signalK;
    };
    // Zero and a five-digit serial cover both ends of the padding rule.
    const Case cases[] = {
        {42, "qm03_0042", "qm030042"},
        {0, "qm03_0000", "qm030000"},
        {7, "qm03_0007", "qm030007"},
        {1234, "qm03_1234", "qm031234"},
        {65535, "qm03_65535", "qm0365535"},
    };
    for (const Case& c : cases) {
        // Streaming the serial into each expectation makes a failing row identify itself.
        EXPECT_EQ(mqttDeviceId(c.serial), c.mqtt) << c.serial;
        EXPECT_EQ(signalKDeviceId(c.serial), c.signalK) << c.serial;
    }
}

// publishedDevices pairs the i-th serial with the i-th port, and a port whose converter gave no
// serial yields nullopt. By port order, the first port to carry a given serial keeps the bare
// name. Each later port with that serial is named after its port's file name, with characters such
// as space, '+' and '#' turned into '_' while '-' stays, so 'usb-FTDI A+#1' becomes
// 'usb-FTDI_A__1'.
TEST(PublishNames, ConvertersOfOneRunNeverShareANameEvenWithOneSerialNumber) {
    // Ports 0 and 2 share the file name ttyUSB0 in different directories, and port 1 has
    // characters that must be rewritten before they can name anything.
    const std::vector<std::string> ports = {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI A+#1", "/tmp/a/ttyUSB0",
                                            "/dev/ttyUSB3"};
    using Devices = std::vector<std::optional<PublishedDevice>>;
    struct Case {
        std::vector<std::optional<i64>> serials;
        Devices names;
    };
    // Distinct serials never get a suffix, and a missing serial leaves its neighbours' names
    // untouched.
    const Case cases[] = {
        {{42, 7, std::nullopt, 8}, Devices{PublishedDevice(42), PublishedDevice(7), std::nullopt, PublishedDevice(8)}},
        // The later port's converter takes its port's name, whichever answered first.
        {{std::nullopt, 42, 42}, Devices{std::nullopt, PublishedDevice(42), PublishedDevice(42, "ttyUSB0")}},
        {{42, 42, 7, 42},
         Devices{PublishedDevice(42), PublishedDevice(42, "usb-FTDI_A__1"), PublishedDevice(7),
                 PublishedDevice(42, "ttyUSB3")}},
    };
    // The result has one entry per serial, so the second case, with three serials against four
    // ports, expects three entries.
    for (const Case& c : cases) EXPECT_EQ(publishedDevices(c.serials, ports), c.names);
    // Clones on ports of one file name: a count after the second.
    EXPECT_EQ(publishedDevices({42, 42, 42}, {"/dev/ttyUSB0", "/x/ttyUSB0", "/y/ttyUSB0"}),
              (Devices{PublishedDevice(42), PublishedDevice(42, "ttyUSB0"), PublishedDevice(42, "ttyUSB0_2")}));

    // Each name form attaches the suffix its own way: '_' in the MQTT id and the Signal K source
    // id, a space in the display name, and nothing in the Signal K device id.
    const PublishedDevice clone(42, "ttyUSB1");
    EXPECT_EQ(std::vector<std::string>({mqttDeviceId(clone), signalKDeviceId(clone), signalKSourceId(clone),
                                        deviceName(clone)}),
              std::vector<std::string>({"qm03_0042_ttyUSB1", "qm030042ttyUSB1", "0042_ttyUSB1", "QM-03-0042 ttyUSB1"}));
    // The Signal K device id drops every character that is not a letter or digit, including the
    // '-' and '_' that the suffix itself keeps.
    EXPECT_EQ(signalKDeviceId(PublishedDevice(42, "usb-FTDI_A_1")), "qm030042usbFTDIA1");
    // portName keeps what follows the last '/', so a pseudo-terminal path gives just its number,
    // and a name with no '/' comes back whole.
    EXPECT_EQ(portName("/dev/pts/3"), "3");
    EXPECT_EQ(portName("ttyS0"), "ttyS0");
}

// bitDisplayName turns underscores into spaces and capitalises only the first letter.
// signalKFaultKey turns snake_case into camelCase by capitalising the letter after each
// underscore, so digits as in no_batt1 pass through unchanged. Empty names map to empty strings in
// both.
TEST(PublishNames, BitNamesForHomeAssistantAndSignalK) {
    const std::pair<const char*, const char*> displayNames[] = {
        {"batt_shorted", "Batt shorted"}, {"no_batt1", "No batt1"}, {"overpower", "Overpower"}, {"", ""}};
    for (const auto& [name, shown] : displayNames) EXPECT_EQ(bitDisplayName(name), shown) << name;

    const std::pair<const char*, const char*> keys[] = {{"batt_voltage_mismatch", "battVoltageMismatch"},
                                                       {"no_batt1", "noBatt1"},
                                                       {"overpower", "overpower"},
                                                       {"", ""}};
    for (const auto& [name, key] : keys) EXPECT_EQ(signalKFaultKey(name), key) << name;

    // Signal K notification keys: letters, digits and '-' only, and no two bits may share one.
    const std::regex allowed("[A-Za-z0-9-]+");
    std::set<std::string> seen;
    // All indicator bits are checked together, so a new bit whose camelCase form matches an
    // existing bit's fails here rather than silently sharing a notification path.
    for (const IndicatorBit& bit : indicatorBits()) {
        const std::string key = signalKFaultKey(bit.name);
        EXPECT_TRUE(std::regex_match(key, allowed)) << key;
        // insert's second member is false when the key was already in the set, which marks the
        // duplicate.
        EXPECT_TRUE(seen.insert(key).second) << key;
    }
}

// The top-level keys of a JSON object as written by statusJson: a string right after
// '{' or ',' and followed by ':'.
std::vector<std::string> topLevelKeys(const std::string& json) {
    std::vector<std::string> keys;
    // The regex is compiled once as a function-local static. Group 1 captures the key, limited to
    // lowercase letters, digits and '_', so keys of any other shape are not collected.
    static const std::regex key(R"re([{,]"([a-z0-9_]+)":)re");
    // Matches arrive in text order, so the result keeps the order in which statusJson writes the
    // keys.
    for (auto it = std::sregex_iterator(json.begin(), json.end(), key); it != std::sregex_iterator(); ++it) {
        keys.push_back((*it)[1]);
    }
    return keys;
}

// The record goes through stopDataConverter before its status is rendered. The comparison is exact
// and ordered, so adding, removing or reordering a state key needs the same change in
// stateJsonKeys.
TEST(PublishNames, StateKeysAreStatusJsonKeys) {
    ConverterRecord record;
    stopDataConverter(record);
    const std::vector<std::string> written = topLevelKeys(statusJson(converterStatus(record, false, false)));
    // The stateJsonKeys range is copied into a vector so it can be compared element by element
    // with the written order.
    EXPECT_EQ(std::vector<std::string>(stateJsonKeys().begin(), stateJsonKeys().end()), written);
    // Each published quantity's key must be one that statusJson writes; only presence is checked
    // here, not position.
    for (const PublishedQuantity& q : publishedQuantities()) {
        EXPECT_NE(std::ranges::find(written, q.key), written.end()) << q.key;
    }
}

// Renaming any of these orphans what users built on them.
TEST(PublishNames, EveryPublishedName) {
    // The raw text starts after its first line end.
    EXPECT_EQ(publishedNamesMarkdown(), std::string(R"md(
| kind | name |
|---|---|
| MQTT topic | `<base>/<id>/state` |
| MQTT topic | `<base>/<id>/availability` |
| MQTT topic | `<base>/publisher/<port>/availability` (several ports) |
| MQTT topic | `<base>/publisher/<port>/devices` (several ports) |
| state JSON key | `serial` |
| state JSON key | `firmware` |
| state JSON key | `protocol` |
| state JSON key | `live` |
| state JSON key | `input_voltage` |
| state JSON key | `output1_voltage` |
| state JSON key | `output1_current` |
| state JSON key | `output2_voltage` |
| state JSON key | `output2_current` |
| state JSON key | `power` |
| state JSON key | `box_temperature` |
| state JSON key | `generator_speed` |
| state JSON key | `panel_voltage` |
| state JSON key | `alarms` |
| state JSON key | `warnings` |
| state JSON key | `states` |
| Home Assistant topic | `homeassistant/sensor/<id>_input_voltage/config` |
| unique_id | `<id>_input_voltage` |
| Home Assistant topic | `homeassistant/sensor/<id>_output1_voltage/config` |
| unique_id | `<id>_output1_voltage` |
| Home Assistant topic | `homeassistant/sensor/<id>_output1_current/config` |
| unique_id | `<id>_output1_current` |
| Home Assistant topic | `homeassistant/sensor/<id>_output2_voltage/config` |
| unique_id | `<id>_output2_voltage` |
| Home Assistant topic | `homeassistant/sensor/<id>_output2_current/config` |
| unique_id | `<id>_output2_current` |
| Home Assistant topic | `homeassistant/sensor/<id>_power/config` |
| unique_id | `<id>_power` |
| Home Assistant topic | `homeassistant/sensor/<id>_box_temperature/config` |
| unique_id | `<id>_box_temperature` |
| Home Assistant topic | `homeassistant/sensor/<id>_generator_speed/config` |
| unique_id | `<id>_generator_speed` |
| Home Assistant topic | `homeassistant/sensor/<id>_panel_voltage/config` |
| unique_id | `<id>_panel_voltage` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_internal_short/config` |
| unique_id | `<id>_internal_short` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_output_diode_fault/config` |
| unique_id | `<id>_output_diode_fault` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_brake_fault/config` |
| unique_id | `<id>_brake_fault` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_pp_fault/config` |
| unique_id | `<id>_pp_fault` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_overpower/config` |
| unique_id | `<id>_overpower` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_settings_consistency/config` |
| unique_id | `<id>_settings_consistency` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_settings_integrity/config` |
| unique_id | `<id>_settings_integrity` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_calibration_warning/config` |
| unique_id | `<id>_calibration_warning` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_calibration_fault/config` |
| unique_id | `<id>_calibration_fault` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_charge_to_min/config` |
| unique_id | `<id>_charge_to_min` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_no_batt1/config` |
| unique_id | `<id>_no_batt1` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_no_batt2/config` |
| unique_id | `<id>_no_batt2` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_batt_shorted/config` |
| unique_id | `<id>_batt_shorted` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_batt_defective/config` |
| unique_id | `<id>_batt_defective` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_batt_voltage_mismatch/config` |
| unique_id | `<id>_batt_voltage_mismatch` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_voltage_limiter_fault/config` |
| unique_id | `<id>_voltage_limiter_fault` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_over_temperature/config` |
| unique_id | `<id>_over_temperature` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_hydrogenerator_fault/config` |
| unique_id | `<id>_hydrogenerator_fault` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_hydro_high/config` |
| unique_id | `<id>_hydro_high` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_hydro_low/config` |
| unique_id | `<id>_hydro_low` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_no_input/config` |
| unique_id | `<id>_no_input` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_no_source/config` |
| unique_id | `<id>_no_source` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_source_overpower/config` |
| unique_id | `<id>_source_overpower` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_abs_voltage_reached/config` |
| unique_id | `<id>_abs_voltage_reached` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_float_voltage_reached/config` |
| unique_id | `<id>_float_voltage_reached` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_brake_ok/config` |
| unique_id | `<id>_brake_ok` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_overheat/config` |
| unique_id | `<id>_overheat` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_generator_problem/config` |
| unique_id | `<id>_generator_problem` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_clamping_voltage/config` |
| unique_id | `<id>_clamping_voltage` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_general_fault/config` |
| unique_id | `<id>_general_fault` |
| Home Assistant topic | `homeassistant/binary_sensor/<id>_brake_impossible/config` |
| unique_id | `<id>_brake_impossible` |
| Signal K path | `electrical.chargers.<skid>out1.voltage` |
| Signal K path | `electrical.chargers.<skid>out1.current` |
| Signal K path | `electrical.chargers.<skid>out1.power` |
| Signal K path | `electrical.chargers.<skid>out1.temperature` |
| Signal K path | `electrical.chargers.<skid>out1.chargingMode` |
| Signal K path | `electrical.chargers.<skid>out2.voltage` |
| Signal K path | `electrical.chargers.<skid>out2.current` |
| Signal K path | `electrical.chargers.<skid>out2.power` |
| Signal K path | `electrical.chargers.<skid>out2.temperature` |
| Signal K path | `electrical.chargers.<skid>out2.chargingMode` |
| Signal K path | `electrical.solar.<skid>.panelVoltage` |
| Signal K path | `electrical.batteries.<skid>out1.voltage` (with the batteries option) |
| Signal K path | `electrical.batteries.<skid>out2.voltage` (with the batteries option) |
| Signal K path | `notifications.electrical.chargers.<skid>.silent` |
| Signal K path | `notifications.electrical.chargers.<skid>.internalShort` |
| Signal K path | `notifications.electrical.chargers.<skid>.outputDiodeFault` |
| Signal K path | `notifications.electrical.chargers.<skid>.brakeFault` |
| Signal K path | `notifications.electrical.chargers.<skid>.ppFault` |
| Signal K path | `notifications.electrical.chargers.<skid>.overpower` |
| Signal K path | `notifications.electrical.chargers.<skid>.settingsConsistency` |
| Signal K path | `notifications.electrical.chargers.<skid>.settingsIntegrity` |
| Signal K path | `notifications.electrical.chargers.<skid>.calibrationWarning` |
| Signal K path | `notifications.electrical.chargers.<skid>.calibrationFault` |
| Signal K path | `notifications.electrical.chargers.<skid>.chargeToMin` |
| Signal K path | `notifications.electrical.chargers.<skid>.noBatt1` |
| Signal K path | `notifications.electrical.chargers.<skid>.noBatt2` |
| Signal K path | `notifications.electrical.chargers.<skid>.battShorted` |
| Signal K path | `notifications.electrical.chargers.<skid>.battDefective` |
| Signal K path | `notifications.electrical.chargers.<skid>.battVoltageMismatch` |
| Signal K path | `notifications.electrical.chargers.<skid>.voltageLimiterFault` |
| Signal K path | `notifications.electrical.chargers.<skid>.overTemperature` |
| Signal K path | `notifications.electrical.chargers.<skid>.hydrogeneratorFault` |
| Signal K path | `notifications.electrical.chargers.<skid>.hydroHigh` |
| Signal K path | `notifications.electrical.chargers.<skid>.hydroLow` |
| Signal K path | `notifications.electrical.chargers.<skid>.noInput` |
| Signal K path | `notifications.electrical.chargers.<skid>.noSource` |
| Signal K path | `notifications.electrical.chargers.<skid>.sourceOverpower` |
| Signal K path | `notifications.electrical.chargers.<skid>.overheat` |
| Signal K path | `notifications.electrical.chargers.<skid>.generatorProblem` |
| Signal K path | `notifications.electrical.chargers.<skid>.clampingVoltage` |
| Signal K path | `notifications.electrical.chargers.<skid>.generalFault` |
| Signal K path | `notifications.electrical.chargers.<skid>.brakeImpossible` |
)md").substr(1));
}

}  // namespace
}  // namespace qm03
