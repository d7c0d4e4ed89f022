#include "link/port_list.h"

namespace qm03 {

PortListUpdate updatePortList(std::size_t rowCount, const std::vector<std::string>& devices) {
    PortListUpdate update;
    if (devices.size() == rowCount) return update;
    update.rebuild = true;
    update.rows = devices;
    if (devices.empty()) {
        update.selectedRow = -1;
    } else if (devices.size() < rowCount) {
        update.selectedRow = 0;
    } else {
        update.selectedRow = static_cast<int>(devices.size()) - 1;
    }
    return update;
}

}  // namespace qm03
