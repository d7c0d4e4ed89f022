// What `qm03 ports` prints: each serial device with the stable names udev gives it in
// /dev/serial/by-id, which survive replugging and a changed ttyUSB number.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qm03cli {

struct SerialDevice {
    std::string name;  // the system's name, "ttyUSB0"
    std::string path;  // "/dev/ttyUSB0"
};

// Device path (links resolved) -> the links to it, as folder/name, sorted.
using ByIdLinks = std::map<std::string, std::vector<std::string>>;

inline const std::filesystem::path kByIdFolder = "/dev/serial/by-id";

// The symlinks of `folder`; a missing folder (no USB adapter plugged) or a dangling link
// gives nothing for it.
ByIdLinks readByIdLinks(const std::filesystem::path& folder = kByIdFolder);

// One line per device, in the given order: path, name, then each link, separated by tabs
// ("/dev/ttyUSB0\tttyUSB0\t/dev/serial/by-id/usb-FTDI_..."). With `json`, one object per
// line: {"path":"/dev/ttyUSB0","name":"ttyUSB0","by_id":["/dev/serial/by-id/usb-FTDI_..."]}.
std::string portsText(const std::vector<SerialDevice>& devices, const ByIdLinks& links, bool json);

// The numbers the status logs' file names give the ports of one run ("..._COM2.csv"):
// each port's position in the system's list. `given` and `listed` are paths with links
// resolved, empty for a port that does not exist. A port not in the list (a
// pseudo-terminal) is 0 when it is the only one; with several, those not in the list
// take the numbers after the list's, in the order given, so no two share a file.
std::vector<int> logPositions(const std::vector<std::string>& given, const std::vector<std::string>& listed);

// `text` as a JSON string, quotes included.
std::string jsonString(std::string_view text);

}  // namespace qm03cli
