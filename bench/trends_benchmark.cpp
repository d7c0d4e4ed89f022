// Opening a full day's CSV status log (86,400 lines) for the Trends charts, and
// thinning a day of points to a chart's width.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "display/raw_table.h"
#include "link/record.h"
#include "log/csv_lines.h"
#include "trends/log_reader.h"
#include "trends/trend_history.h"

namespace {

constexpr int secondsPerDay = 86400;

// A record whose values wander through the day, as the log would see them.
qm03::ConverterRecord recordAt(int second) {
    qm03::ConverterRecord r;
    r.SOU_FHydroUS = 100 + second % 97;
    r.SOU_VBusUL = 60000 + second % 10007;
    r.SOU_VPanneauUL = 18000 + second % 503;
    r.CHA_VChargeBatt1US = 12500 + second % 701;
    r.CHA_VChargeBatt2US = 12000 + second % 601;
    r.CHA_IChargeBatt1US = 2000 + second % 1009;
    r.CHA_IChargeBatt2US = second % 211;
    r.SYS_TBoitierUS = 200 + second % 150;
    return r;
}

std::string timeOfDay(int second) {
    return qm03::formatMask(second / 3600, "00") + ":" + qm03::formatMask(second / 60 % 60, "00") + ":" +
           qm03::formatMask(second % 60, "00");
}

// The day's file, written once per run.
const std::string& dayLogPath() {
    static const std::string path = [] {
        const std::string p = "/tmp/qm03_trends_benchmark_" + std::to_string(::getpid()) + ".csv";
        const auto names = qm03::rawRowNames();
        std::ofstream out(p, std::ios::binary);
        out << qm03::csvHeaderLine(std::vector<std::string>(names.begin(), names.end()), false) << "\n";
        for (int s = 0; s < secondsPerDay; ++s) {
            const qm03::RawTableCells cells = qm03::rawTableCells(recordAt(s));
            out << qm03::csvDataLine(timeOfDay(s), cells.converted) << "\n";
        }
        return p;
    }();
    return path;
}

void BM_OpenDayLog(benchmark::State& state) {
    const std::string& path = dayLogPath();
    std::size_t points = 0;
    for (auto _ : state) {
        const qm03::LogReading reading = qm03::readStatusLogFile(path);
        points = reading.points.size();
        benchmark::DoNotOptimize(reading.points.data());
    }
    if (points != secondsPerDay) state.SkipWithError("the day's file did not read whole");
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    state.counters["file_MB"] = static_cast<double>(file.tellg()) / 1e6;
    state.counters["lines"] = static_cast<double>(points);
}
BENCHMARK(BM_OpenDayLog)->Unit(benchmark::kMillisecond);

// One series of a full day thinned to a chart 1,000 pixels wide: what each redraw costs.
void BM_PlotDayInThousandColumns(benchmark::State& state) {
    qm03::TrendHistory history;
    for (int s = 0; s < secondsPerDay; ++s) history.add(s, qm03::trendValues(recordAt(s)));
    std::size_t drawn = 0;
    for (auto _ : state) {
        const auto segments =
            qm03::plotSegments(history.points(), qm03::Trend::Battery1Voltage, 0, secondsPerDay, 1000);
        drawn = segments.front().size();
        benchmark::DoNotOptimize(segments.data());
    }
    state.counters["points_drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_PlotDayInThousandColumns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(dayLogPath().c_str());
    return 0;
}
