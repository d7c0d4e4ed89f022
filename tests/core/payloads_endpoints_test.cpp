#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "payloads/endpoints.h"

namespace qm03 {

static void PrintTo(const Endpoint& e, std::ostream* os) { *os << "host \"" << e.host << "\" port " << e.port; }
static void PrintTo(const Refusal& r, std::ostream* os) { *os << "refused: " << r.reason; }

namespace {

struct Case {
    std::string text;
    EndpointResult mqtt;
    EndpointResult signalK;
};

TEST(PublishEndpoints, Parsing) {
    const Refusal noPort{"the port is missing: give HOST:PORT"};
    const Case cases[] = {
        {"broker.local", Endpoint{"broker.local", 1883}, noPort},
        {"broker.local:8883", Endpoint{"broker.local", 8883}, Endpoint{"broker.local", 8883}},
        {"192.168.1.10:1", Endpoint{"192.168.1.10", 1}, Endpoint{"192.168.1.10", 1}},
        {"h:65535", Endpoint{"h", 65535}, Endpoint{"h", 65535}},
        {"h:010000", Endpoint{"h", 10000}, Endpoint{"h", 10000}},
        {"[::1]:1883", Endpoint{"::1", 1883}, Endpoint{"::1", 1883}},
        {"[fe80::1%eth0]", Endpoint{"fe80::1%eth0", 1883}, noPort},
        {"h:0", Refusal{"the port 0 is outside 1 to 65535"}, Refusal{"the port 0 is outside 1 to 65535"}},
        {"h:70000", Refusal{"the port 70000 is outside 1 to 65535"}, Refusal{"the port 70000 is outside 1 to 65535"}},
        {"h:65536", Refusal{"the port 65536 is outside 1 to 65535"}, Refusal{"the port 65536 is outside 1 to 65535"}},
        {"h:99999999999999999999", Refusal{"the port 99999999999999999999 is outside 1 to 65535"},
         Refusal{"the port 99999999999999999999 is outside 1 to 65535"}},
        {"h:", Refusal{"no port after ':'"}, Refusal{"no port after ':'"}},
        {"h:+80", Refusal{"the port \"+80\" is not a whole number"}, Refusal{"the port \"+80\" is not a whole number"}},
        {"h:80 ", Refusal{"the port \"80 \" is not a whole number"}, Refusal{"the port \"80 \" is not a whole number"}},
        {"", Refusal{"the host is empty"}, Refusal{"the host is empty"}},
        {":1883", Refusal{"the host is empty"}, Refusal{"the host is empty"}},
        {"[]:1883", Refusal{"the host is empty"}, Refusal{"the host is empty"}},
        {"my host:1883", Refusal{"the host holds a space"}, Refusal{"the host holds a space"}},
        {"host\t:1883", Refusal{"the host holds a control character"}, Refusal{"the host holds a control character"}},
        {std::string("ho\0st:1883", 10), Refusal{"the host holds a control character"},
         Refusal{"the host holds a control character"}},
        {"::1", Refusal{"an IPv6 address goes in brackets, as [::1]:1883"},
         Refusal{"an IPv6 address goes in brackets, as [::1]:1883"}},
        {"[::1:1883", Refusal{"the '[' of an IPv6 address is not closed"},
         Refusal{"the '[' of an IPv6 address is not closed"}},
        {"[::1]1883", Refusal{"only :PORT may follow ']'"}, Refusal{"only :PORT may follow ']'"}},
        {"host]:1883", Refusal{"the host holds a bracket outside an IPv6 address"},
         Refusal{"the host holds a bracket outside an IPv6 address"}},
        {"mqtt://broker:1883", Refusal{"give the host without a scheme such as mqtt://"},
         Refusal{"give the host without a scheme such as mqtt://"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseMqttEndpoint(c.text), c.mqtt) << c.text;
        EXPECT_EQ(parseSignalKEndpoint(c.text), c.signalK) << c.text;
    }
}

TEST(PublishEndpoints, TlsHasItsOwnDefaultPort) {
    EXPECT_EQ(parseMqttEndpoint("broker.local", true), (EndpointResult{Endpoint{"broker.local", 8883}}));
    EXPECT_EQ(parseMqttEndpoint("[::1]", true), (EndpointResult{Endpoint{"::1", 8883}}));
    EXPECT_EQ(parseMqttEndpoint("broker.local:1883", true), (EndpointResult{Endpoint{"broker.local", 1883}}));
}

}  // namespace
}  // namespace qm03
