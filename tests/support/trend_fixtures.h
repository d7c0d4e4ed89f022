// Fixtures of the Trends tests: a record at the simulator's steady values, and
// comparing points so that NaN (no data) equals NaN and failures print whole points.
#pragma once

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "display/raw_table.h"
#include "link/record.h"
#include "log/csv_lines.h"
#include "trends/trend_plot.h"

namespace qm03 {

inline void PrintTo(const TrendPoint& point, std::ostream* out) {
    *out << "{" << point.seconds << (point.breakBefore ? " break" : "") << " :";
    for (double v : point.values) *out << " " << v;
    *out << "}";
}

namespace test {

// The telemetry the charts follow, at qm03-sim's steady values: 70.536 V in, 18 V
// solar, 12.5 V x 2 A and 12 V x 0.1 A out (26.2 W), 25.3 °C, 151.5 RPM.
inline ConverterRecord steadyRecord() {
    ConverterRecord r;
    r.SOU_VBusUL = 70536;
    r.SOU_VPanneauUL = 18000;
    r.CHA_VChargeBatt1US = 12500;
    r.CHA_VChargeBatt2US = 12000;
    r.CHA_IChargeBatt1US = 2000;
    r.CHA_IChargeBatt2US = 100;
    r.SYS_TBoitierUS = 253;
    r.SOU_FHydroUS = 101;
    return r;
}

// A status log's header, and a line of it for `record`, as the Record box writes them.
inline std::string statusLogHeader() {
    const auto names = rawRowNames();
    return csvHeaderLine(std::vector<std::string>(names.begin(), names.end()), false) + "\n";
}
inline std::string statusLogLine(const char* time, const ConverterRecord& record) {
    return csvDataLine(time, rawTableCells(record).converted) + "\n";
}

inline bool sameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9; }

inline bool sameValues(const TrendValues& a, const TrendValues& b) {
    for (std::size_t i = 0; i < trendCount; ++i) {
        if (!sameValue(a[i], b[i])) return false;
    }
    return true;
}

inline bool samePoint(const TrendPoint& a, const TrendPoint& b) {
    return a.seconds == b.seconds && a.breakBefore == b.breakBefore && sameValues(a.values, b.values);
}

}  // namespace test
}  // namespace qm03
