#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/version.h"
#include "display/converter_status.h"
#include "payloads/mqtt.h"

namespace qm03 {

static void PrintTo(const MqttMessage& m, std::ostream* os) { *os << m.topic << " <- " << m.payload; }

namespace {

TEST(PublishMqtt, BaseTopicCheck) {
    const std::string longest(65511, 'a');
    struct Case {
        std::string base;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"qm03", std::nullopt},
        {"boat/qm03", std::nullopt},
        {"my boat/\xC3\xA9lectrique", std::nullopt},  // spaces and UTF-8 are allowed
        {longest, std::nullopt},
        {"", "the base topic is empty"},
        {"qm03/#", "the base topic holds the wildcard '#'"},
        {"boat/+/qm03", "the base topic holds the wildcard '+'"},
        {"/qm03", "the base topic starts with '/'"},
        {"/", "the base topic starts with '/'"},
        {"qm03/", "the base topic ends with '/'"},
        {"boat//qm03", "the base topic has an empty level ('//')"},
        {std::string("qm\0" "03", 5), "the base topic holds a NUL character"},
        {"qm03\n", "the base topic holds a control character"},
        {"qm\x7F" "03", "the base topic holds a control character"},
        {"qm\xC2\x85" "03", "the base topic holds a control character"},  // U+0085, a C1 control
        {"$SYS/qm03", "the base topic starts with '$', which brokers keep for their own topics"},
        {"qm03\xFF", "the base topic is not valid UTF-8"},
        {"\xC0\xAF", "the base topic is not valid UTF-8"},          // an overlong '/'
        {"\xED\xA0\x80", "the base topic is not valid UTF-8"},      // a UTF-16 surrogate
        {"qm03\xE2\x82", "the base topic is not valid UTF-8"},      // cut short
        {"\xF4\x90\x80\x80", "the base topic is not valid UTF-8"},  // beyond U+10FFFF
        {longest + "a", "the base topic is longer than 65511 bytes"},
    };
    // The discovery prefix is checked by the same rules, and named in the reason.
    for (const Case& c : cases) {
        EXPECT_EQ(mqttBaseRefusal(c.base), c.refusal) << c.base.substr(0, 20);
        std::optional<std::string> prefixRefusal = c.refusal;
        if (prefixRefusal) prefixRefusal->replace(0, std::string("the base topic").size(), "the discovery prefix");
        EXPECT_EQ(discoveryPrefixRefusal(c.base), prefixRefusal) << c.base.substr(0, 20);
    }
}

TEST(PublishMqtt, APasswordInClearTextToAnotherMachineIsWarnedOf) {
    struct Case {
        const char* host;
        bool tls;
        bool password;
        std::optional<std::string> warning;
    };
    const Case cases[] = {
        {"boat-pi.local", false, true, "the password goes to boat-pi.local in clear text; switch on TLS"},
        {"192.168.1.10", false, true, "the password goes to 192.168.1.10 in clear text; switch on TLS"},
        {"boat-pi.local", true, true, std::nullopt},
        {"boat-pi.local", false, false, std::nullopt},
        {"localhost", false, true, std::nullopt},
        {"127.0.0.1", false, true, std::nullopt},
        {"127.1.2.3", false, true, std::nullopt},
        {"::1", false, true, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(clearPasswordWarning(c.host, c.tls, c.password), c.warning) << c.host;
}

TEST(PublishMqtt, StateAndAvailability) {
    EXPECT_EQ(mqttStateTopic("qm03", "qm03_0042"), "qm03/qm03_0042/state");
    EXPECT_EQ(mqttAvailabilityTopic("boat/engine room", "qm03_0042"), "boat/engine room/qm03_0042/availability");

    const ConverterStatus status{.inputVoltage = 24.0, .output1Voltage = 12.5, .output1Current = 2.0,
                                 .output2Voltage = std::nullopt, .output2Current = 1.505, .power = std::nullopt,
                                 .boxTemperature = 25.3, .generatorSpeed = 151.0, .panelVoltage = 18.2,
                                 .telemetryLive = false, .bits = {{"batt_shorted", BitSeverity::Alarm, "BATT SHORTED"}},
                                 .serialNumber = 42, .firmwareVersion = 123, .protocolVersion = "V2"};
    EXPECT_EQ(mqttStateMessage("qm03", 42, status),
              (MqttMessage{"qm03/qm03_0042/state",
                           R"({"serial":"QM-03-0042","firmware":"1.23","protocol":"V2","live":false,)"
                           R"("input_voltage":24,"output1_voltage":12.5,"output1_current":2,"output2_voltage":null,)"
                           R"("output2_current":1.505,"power":null,"box_temperature":25.3,"generator_speed":151,)"
                           R"("panel_voltage":18.2,"alarms":["batt_shorted"],"warnings":[],"states":[]})"}));

    const std::pair<LinkState, const char*> availability[] = {
        {LinkState::Waiting, "offline"}, {LinkState::Live, "online"}, {LinkState::Silent, "offline"}};
    for (const auto& [link, payload] : availability) {
        EXPECT_EQ(mqttAvailabilityMessage("qm03", 7, link), (MqttMessage{"qm03/qm03_0007/availability", payload}));
    }
    EXPECT_EQ(mqttLastWill("boat", 65535), (MqttMessage{"boat/qm03_65535/availability", "offline"}));
}

TEST(PublishMqtt, HomeAssistantConfigsInFull) {
    const std::string origin = R"("origin":{"name":"qm03","sw_version":")" + std::string(programVersion()) + R"("})";
    const std::vector<MqttMessage> configs = homeAssistantConfigs("qm03", 42, 123);
    ASSERT_EQ(configs.size(), 40U);
    EXPECT_EQ(configs[0],
              (MqttMessage{"homeassistant/sensor/qm03_0042_input_voltage/config",
                           R"({"name":"Input voltage","unique_id":"qm03_0042_input_voltage",)"
                           R"("state_topic":"qm03/qm03_0042/state",)"
                           R"("value_template":)"
                           R"("{{ value_json.input_voltage if value_json.input_voltage is not none else 'None' }}",)"
                           R"("availability_topic":"qm03/qm03_0042/availability","device_class":"voltage",)"
                           R"("state_class":"measurement","unit_of_measurement":"V",)"
                           R"("device":{"identifiers":["qm03_0042"],"name":"QM-03-0042","manufacturer":"Norvane",)"
                           R"("model":"QM-03","serial_number":"QM-03-0042","sw_version":"1.23"},)" +
                               origin + "}"}));
    EXPECT_EQ(configs[12 + 9],
              (MqttMessage{"homeassistant/binary_sensor/qm03_0042_batt_shorted/config",
                           R"({"name":"Batt shorted","unique_id":"qm03_0042_batt_shorted",)"
                           R"("state_topic":"qm03/qm03_0042/state",)"
                           R"("value_template":"{{ 'ON' if 'batt_shorted' in value_json.alarms else 'OFF' }}",)"
                           R"("availability_topic":"qm03/qm03_0042/availability","device_class":"problem",)"
                           R"("device":{"identifiers":["qm03_0042"],"name":"QM-03-0042","manufacturer":"Norvane",)"
                           R"("model":"QM-03","serial_number":"QM-03-0042","sw_version":"1.23"},)" +
                               origin + "}"}));

    // An info bit is no problem; without a known firmware the device block has no version;
    // another discovery prefix moves the configs, not the state.
    const std::vector<MqttMessage> other = homeAssistantConfigs("boat/engine room", 7, std::nullopt, "ha/boat");
    EXPECT_EQ(other[25 + 9],
              (MqttMessage{"ha/boat/binary_sensor/qm03_0007_brake_ok/config",
                           R"({"name":"Brake ok","unique_id":"qm03_0007_brake_ok",)"
                           R"("state_topic":"boat/engine room/qm03_0007/state",)"
                           R"("value_template":"{{ 'ON' if 'brake_ok' in value_json.states else 'OFF' }}",)"
                           R"("availability_topic":"boat/engine room/qm03_0007/availability",)"
                           R"("device":{"identifiers":["qm03_0007"],"name":"QM-03-0007","manufacturer":"Norvane",)"
                           R"("model":"QM-03","serial_number":"QM-03-0007"},)" + origin + "}"}));
}

// Several converters on one connection: each entity needs its converter and the run
// online; a clone's names carry its port's.
TEST(PublishMqtt, ConvertersSharingAConnection) {
    EXPECT_EQ(mqttPublisherAvailabilityMessage("boat", "ttyUSB0", true),
              (MqttMessage{"boat/publisher/ttyUSB0/availability", "online"}));
    EXPECT_EQ(mqttPublisherAvailabilityMessage("boat", "ttyUSB0", false),
              (MqttMessage{"boat/publisher/ttyUSB0/availability", "offline"}));
    EXPECT_EQ(mqttPublisherDevicesMessage("boat", "ttyUSB0", {"qm03_0042", "qm03_0042_ttyUSB1"}),
              (MqttMessage{"boat/publisher/ttyUSB0/devices", R"(["qm03_0042","qm03_0042_ttyUSB1"])"}));
    EXPECT_EQ(mqttLastWill("qm03", PublishedDevice(42, "ttyUSB1")),
              (MqttMessage{"qm03/qm03_0042_ttyUSB1/availability", "offline"}));

    const std::string origin = R"("origin":{"name":"qm03","sw_version":")" + std::string(programVersion()) + R"("})";
    const std::vector<MqttMessage> configs = homeAssistantConfigs("qm03", PublishedDevice(42, "ttyUSB1"), 123,
                                                                  "homeassistant", "qm03/publisher/ttyUSB0/availability");
    ASSERT_EQ(configs.size(), 40U);
    EXPECT_EQ(configs[12 + 9],
              (MqttMessage{"homeassistant/binary_sensor/qm03_0042_ttyUSB1_batt_shorted/config",
                           R"({"name":"Batt shorted","unique_id":"qm03_0042_ttyUSB1_batt_shorted",)"
                           R"("state_topic":"qm03/qm03_0042_ttyUSB1/state",)"
                           R"("value_template":"{{ 'ON' if 'batt_shorted' in value_json.alarms else 'OFF' }}",)"
                           R"("availability":[{"topic":"qm03/qm03_0042_ttyUSB1/availability"},)"
                           R"({"topic":"qm03/publisher/ttyUSB0/availability"}],"availability_mode":"all",)"
                           R"("device_class":"problem",)"
                           R"("device":{"identifiers":["qm03_0042_ttyUSB1"],"name":"QM-03-0042 ttyUSB1",)"
                           R"("manufacturer":"Norvane","model":"QM-03","serial_number":"QM-03-0042","sw_version":"1.23"},)" +
                               origin + "}"}));
    for (const MqttMessage& config : configs) {
        EXPECT_EQ(config.payload.find("availability_topic"), std::string::npos) << config.topic;
        EXPECT_NE(config.payload.find(R"("availability_mode":"all")"), std::string::npos) << config.topic;
    }
}

// Every entity's config, built here from one row each.
TEST(PublishMqtt, HomeAssistantConfigsEveryEntity) {
    const std::string device = R"({"identifiers":["qm03_0042"],"name":"QM-03-0042","manufacturer":"Norvane",)"
                               R"("model":"QM-03","serial_number":"QM-03-0042","sw_version":"1.23"})";
    const std::string origin = R"("origin":{"name":"qm03","sw_version":")" + std::string(programVersion()) + R"("})";
    const std::string common = R"("state_topic":"qm03/qm03_0042/state",)";
    const std::string availability = R"("availability_topic":"qm03/qm03_0042/availability",)";

    struct Sensor {
        const char* key;
        const char* name;
        const char* deviceClass;  // empty: none
        const char* unit;
        bool diagnostic;  // how the converter is doing rather than what it delivers
    };
    const Sensor sensors[] = {
        {"input_voltage", "Input voltage", "voltage", "V", false},
        {"output1_voltage", "Output 1 voltage", "voltage", "V", false},
        {"output1_current", "Output 1 current", "current", "A", false},
        {"output2_voltage", "Output 2 voltage", "voltage", "V", false},
        {"output2_current", "Output 2 current", "current", "A", false},
        {"power", "Output power", "power", "W", false},
        {"box_temperature", "Box temperature", "temperature", "\u00B0C", true},
        {"generator_speed", "Generator speed", "", "rpm", false},
        {"panel_voltage", "Panel voltage", "voltage", "V", false},
    };
    std::vector<MqttMessage> expected;
    for (const Sensor& s : sensors) {
        const std::string key = s.key;
        const std::string deviceClass =
            *s.deviceClass ? R"("device_class":")" + std::string(s.deviceClass) + "\"," : "";
        expected.push_back(
            {"homeassistant/sensor/qm03_0042_" + key + "/config",
             R"({"name":")" + std::string(s.name) + R"(","unique_id":"qm03_0042_)" + key + "\"," + common +
                 R"("value_template":"{{ value_json.)" + key + " if value_json." + key +
                 R"( is not none else 'None' }}",)" + availability + deviceClass +
                 R"("state_class":"measurement","unit_of_measurement":")" + s.unit + "\"," +
                 (s.diagnostic ? R"("entity_category":"diagnostic",)" : "") + R"("device":)" + device + "," + origin +
                 "}"});
    }

    struct Binary {
        const char* key;
        const char* name;
        const char* array;  // alarms, warnings or states
    };
    const Binary binaries[] = {
        {"internal_short", "Internal short", "warnings"},
        {"output_diode_fault", "Output diode fault", "warnings"},
        {"brake_fault", "Brake fault", "warnings"},
        {"pp_fault", "Pp fault", "alarms"},
        {"overpower", "Overpower", "alarms"},
        {"settings_consistency", "Settings consistency", "warnings"},
        {"settings_integrity", "Settings integrity", "warnings"},
        {"calibration_warning", "Calibration warning", "warnings"},
        {"calibration_fault", "Calibration fault", "warnings"},
        {"charge_to_min", "Charge to min", "warnings"},
        {"no_batt1", "No batt1", "warnings"},
        {"no_batt2", "No batt2", "warnings"},
        {"batt_shorted", "Batt shorted", "alarms"},
        {"batt_defective", "Batt defective", "alarms"},
        {"batt_voltage_mismatch", "Batt voltage mismatch", "alarms"},
        {"voltage_limiter_fault", "Voltage limiter fault", "warnings"},
        {"over_temperature", "Over temperature", "alarms"},
        {"hydrogenerator_fault", "Hydrogenerator fault", "warnings"},
        {"hydro_high", "Hydro high", "warnings"},
        {"hydro_low", "Hydro low", "warnings"},
        {"no_input", "No input", "warnings"},
        {"no_source", "No source", "warnings"},
        {"source_overpower", "Source overpower", "alarms"},
        {"abs_voltage_reached", "Abs voltage reached", "states"},
        {"float_voltage_reached", "Float voltage reached", "states"},
        {"brake_ok", "Brake ok", "states"},
        {"overheat", "Overheat", "alarms"},
        {"generator_problem", "Generator problem", "alarms"},
        {"clamping_voltage", "Clamping voltage", "alarms"},
        {"general_fault", "General fault", "alarms"},
        {"brake_impossible", "Brake impossible", "alarms"},
    };
    for (const Binary& b : binaries) {
        const std::string key = b.key;
        const bool problem = std::string_view(b.array) != "states";
        expected.push_back({"homeassistant/binary_sensor/qm03_0042_" + key + "/config",
                            R"({"name":")" + std::string(b.name) + R"(","unique_id":"qm03_0042_)" + key + "\"," +
                                common + R"("value_template":"{{ 'ON' if ')" + key + "' in value_json." + b.array +
                                R"( else 'OFF' }}",)" + availability +
                                (problem ? R"("device_class":"problem",)" : "") + R"("device":)" + device + "," +
                                origin + "}"});
    }
    EXPECT_EQ(homeAssistantConfigs("qm03", 42, 123), expected);
}

}  // namespace
}  // namespace qm03
