// libFuzzer target: any bytes into the receive queue, link steps until it is empty.
// The first byte chooses the options (Raw Data page selected, request pending, version).
#include <cstddef>
#include <cstdint>

#include "fake_link.h"
#include "link/requests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    qm03::test::LinkFixture f;
    const std::uint8_t options = data[0];
    f.link.logReceivedFrames = options & 1;
    if (options & 2) qm03::lectureEEPROM(f.record, 29);
    if (options & 4) qm03::ecritureEEPROM(f.record, options, 70000);
    if (options & 8) f.record.ProtocoleVersion = "V1";
    if (options & 16) qm03::stopDataConverter(f.record);
    f.port.feed(std::vector<std::uint8_t>(data + 1, data + size));
    // A tick that stops short of its limit with bytes left is waiting for more input.
    while (f.port.bytesAvailable() > 0) {
        f.clock.advanceMilliseconds(10);
        if (qm03::runReceptionTick(f.record, f.link).steps < 64 && f.port.bytesAvailable() > 0) break;
    }
    return 0;
}
