// Keeping the port popup in step with the serial devices while disconnected. The
// list is rebuilt only when the number of devices changes, so an adapter swapped
// for another between two looks keeps the old name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qm03 {

struct PortListUpdate {
    bool rebuild = false;
    std::vector<std::string> rows;  // the popup's new rows, when rebuilt
    int selectedRow = -1;           // the row to select after a rebuild; -1 selects none
};

// `rowCount` is the popup's current number of rows, `devices` the names of the
// devices present now, in the system's order. After a rebuild the last row is
// selected when the list grew (normally the device just plugged in), the first
// when it shrank, none when it is empty.
PortListUpdate updatePortList(std::size_t rowCount, const std::vector<std::string>& devices);

}  // namespace qm03
