// libFuzzer target: any bytes into the receive queue, link steps while they take bytes,
// and the link's invariants checked after every step.
// The first byte chooses the options: bit 0 Raw Data page selected, bit 1 read request
// pending, bit 2 write request pending, bit 3 version 1, bit 4 no-data marker, bits 5-7
// the size of the chunks the bytes arrive in (0: all at once, k: 2^k bytes).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fake_link.h"
#include "link/requests.h"

namespace {

// Aborts so that libFuzzer keeps the input.
void require(bool holds) {
    if (!holds) __builtin_trap();
}

struct Counts {
    std::size_t fed = 0;
    std::size_t taken = 0;
};

// Link steps until one takes nothing: then the queue waits for more input (or is empty).
void stepWhileTaking(qm03::test::LinkFixture& f, Counts& counts) {
    for (;;) {
        f.clock.advanceMilliseconds(10);
        const qm03::LinkStepResult step = qm03::Update_RS232_State_Machine(f.record, f.link);
        counts.taken += step.bytesTaken;
        require(f.record.StatutRS232 == 0);
        require(f.record.TrameBufferSize >= 0 && f.record.TrameBufferSize <= 61);
        require(f.record.TrameBufferEmissionSize >= 0 && f.record.TrameBufferEmissionSize <= 41);
        require(counts.taken <= counts.fed);
        require(f.port.bytesAvailable() == counts.fed - counts.taken);
        if (step.bytesTaken == 0) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    qm03::test::LinkFixture f;
    const std::uint8_t options = data[0];
    f.link.logReceivedFrames = options & 1;
    if (options & 2) qm03::lectureEEPROM(f.record, 29);
    if (options & 4) qm03::ecritureEEPROM(f.record, options, 70000);
    if (options & 8) f.record.ProtocoleVersion = "V1";
    if (options & 16) qm03::stopDataConverter(f.record);
    const int chunkShift = options >> 5;
    const std::size_t chunk = chunkShift == 0 ? size : std::size_t{1} << chunkShift;

    Counts counts;
    for (std::size_t at = 1; at < size; at += chunk) {
        const std::size_t end = at + chunk < size ? at + chunk : size;
        f.port.feed(std::vector<std::uint8_t>(data + at, data + end));
        counts.fed += end - at;
        stepWhileTaking(f, counts);
    }
    return 0;
}
