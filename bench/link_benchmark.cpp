// Throughput of frame extraction and decoding: a stream of every frame type goes
// through reception ticks on a fake port, as a fast converter would deliver it.
#include <benchmark/benchmark.h>

#include "fake_link.h"

namespace {

using qm03::test::LinkFixture;

std::vector<std::uint8_t> oneCycleOfFrames() {
    std::vector<std::uint8_t> bytes;
    for (int type = 0; type <= 8; ++type) {
        const int length = type == 0 ? 7 : 8;
        bytes.push_back(static_cast<std::uint8_t>(type));
        bytes.push_back(static_cast<std::uint8_t>(length));
        for (int i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(17 * type + i));
        bytes.push_back(0x0A);
        bytes.push_back(0x0D);
    }
    // A settings response, as during a settings read.
    for (int b : {0x1D, 0x02, 0x00, 0x2A, 0x0A, 0x0D}) bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

constexpr int framesPerCycle = 10;

// Bytes arrive in bursts of `cycles` cycles; ticks drain each burst.
void BM_ReceiveFrames(benchmark::State& state) {
    const auto cycle = oneCycleOfFrames();
    const auto cycles = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> burst;
    for (int i = 0; i < cycles; ++i) burst.insert(burst.end(), cycle.begin(), cycle.end());
    LinkFixture f;
    f.link.logReceivedFrames = state.range(1) != 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        f.port.feed(burst);
        while (f.port.bytesAvailable() > 0) qm03::runReceptionTick(f.record, f.link);
        frames += cycles * framesPerCycle;
        benchmark::DoNotOptimize(f.record.CHA_VChargeBatt1US);
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
// {cycles per burst, Raw Data page selected}
BENCHMARK(BM_ReceiveFrames)->Args({1, 0})->Args({6, 0})->Args({6, 1})->Args({100, 0});

}  // namespace

BENCHMARK_MAIN();
