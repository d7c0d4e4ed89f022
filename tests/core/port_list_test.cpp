#include <gtest/gtest.h>

#include "link/port_list.h"

namespace qm03 {
namespace {

struct PortListCase {
    const char* name;
    std::size_t rowCount;
    std::vector<std::string> devices;
    bool rebuild;
    int selectedRow;
};

TEST(UpdatePortList, CountDecidesRebuildAndSelection) {
    const PortListCase cases[] = {
        {"empty stays empty: nothing to do", 0, {}, false, -1},
        {"two appear at start: last selected", 0, {"ttyUSB0", "ttyUSB1"}, true, 1},
        {"third plugged in: last selected", 2, {"ttyUSB0", "ttyUSB1", "ttyUSB2"}, true, 2},
        {"one of three unplugged: first selected", 3, {"ttyUSB0", "ttyUSB2"}, true, 0},
        {"last one unplugged: none selected", 1, {}, true, -1},
        {"same count, other names: kept", 2, {"ttyACM0", "ttyACM1"}, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PortListUpdate update = updatePortList(c.rowCount, c.devices);
        EXPECT_EQ(update.rebuild, c.rebuild);
        EXPECT_EQ(update.selectedRow, c.selectedRow);
        if (c.rebuild) {
            EXPECT_EQ(update.rows, c.devices);
        } else {
            EXPECT_TRUE(update.rows.empty());
        }
    }
}

}  // namespace
}  // namespace qm03
