#include "display/status_snapshot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/text.h"
#include "display/converter_status.h"

namespace qm03 {

namespace {

constexpr double millis = 0.001;

// Truncates toward zero; out-of-range values are clamped instead of overflowing the cast.
i64 truncatedInteger(double value) {
    constexpr double limit = 9223372036854775808.0;  // 2^63
    const double t = std::trunc(value);
    if (t >= limit) return std::numeric_limits<i64>::max();
    if (t < -limit) return std::numeric_limits<i64>::min();
    return static_cast<i64>(t);
}

double asDouble(i64 value) { return static_cast<double>(value); }

void computeDerivedValues(ConverterRecord& r) {
    r.U_in = r.SOU_VBusUL < 3000 ? 0.0 : asDouble(r.SOU_VBusUL) * millis;
    r.U_out_1 = asDouble(r.CHA_VChargeBatt1US) * millis;
    r.I_out_1 = asDouble(r.CHA_IChargeBatt1US) * millis;
    r.U_out_2 = asDouble(r.CHA_VChargeBatt2US) * millis;
    r.I_out_2 = asDouble(r.CHA_IChargeBatt2US) * millis;
    r.TempQM = asDouble(r.SYS_TBoitierUS) * 0.1;
    r.RPM1 = truncatedInteger(asDouble(r.SOU_FHydroUS) * 1.5);
    r.RPM2 = 0;
    r.P_out = r.U_out_1 * r.I_out_1 + r.U_out_2 * r.I_out_2;
}

}  // namespace

std::string firmwareText(i64 version, std::string_view protocol, TextLookup lookup) {
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "QM Firmware Version : %1 %2")), {firmwareVersionText(version), protocol});
}

std::string serialText(i64 serialNumber, TextLookup lookup) {
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Serial number : %1")), {serialNumberText(serialNumber)});
}

StatusSnapshot computeStatusSnapshot(ConverterRecord& r, TextLookup lookup) {
    StatusSnapshot s;
    s.rawTable = rawTableCells(r);
    computeDerivedValues(r);

    const auto set = [&s](StatusValue which, std::string text) {
        s.values[static_cast<std::size_t>(which)] = std::move(text);
    };
    set(StatusValue::Uin, formatMask(r.U_in, "0.00"));
    set(StatusValue::Uout_1, formatMask(r.U_out_1, "0.00"));
    set(StatusValue::Iout_1, formatMask(r.I_out_1, "0.00"));
    set(StatusValue::Uout_2, formatMask(r.U_out_2, "0.00"));
    set(StatusValue::Iout_2, formatMask(r.I_out_2, "0.00"));
    set(StatusValue::Pout, formatMask(r.P_out, "000"));
    set(StatusValue::T, formatMask(r.TempQM, "0.00"));
    set(StatusValue::RPM, formatMask(std::max(asDouble(r.RPM1), asDouble(r.RPM2)), "0"));

    s.indicators = computeIndicators(r.DEF_DefautUC, r.DEF_DefautAlarmeLedUC);
    s.firmware = firmwareText(r.SYS_Version, r.ProtocoleVersion, lookup);
    s.serial = serialText(r.SYS_NoEnsembleUS, lookup);
    return s;
}

}  // namespace qm03
