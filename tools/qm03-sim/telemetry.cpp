/*
 * Builds the telemetry snapshot the simulator reports, in two ways. steadyTelemetry copies the
 * constant table. The table's position i holds field i, so each Field gets its listed value.
 * movingTelemetry computes each field from the elapsed seconds, using sine waves from wave,
 * counters from step and a few constants. The protocol version chooses between 16-bit ranges and
 * ranges that reach past 65535 for the wide voltages.
 */
#include "telemetry.h"

#include <algorithm>
#include <cmath>

#include "steady_values.h"

namespace qm03sim {
namespace {

constexpr bool tableInFieldOrder() {
    for (std::size_t i = 0; i < kSteadyValues.size(); ++i)
        if (static_cast<std::size_t>(kSteadyValues[i].field) != i) return false;
    return true;
}
// This compile-time check lets steadyTelemetry trust the table's order. It also means the six
// DEF_DefautUC fields have consecutive indices.
static_assert(tableInFieldOrder(), "steady values must list every field once, in field order");

// A slow wave around `mid`, clamped to what the field can carry.
std::uint32_t wave(double seconds, double mid, double amplitude, double period, double phase = 0.0,
                   double top = 65535.0) {
    constexpr double kTwoPi = 6.283185307179586;
    const double v = mid + amplitude * std::sin(kTwoPi * seconds / period + phase);
    // The value is rounded to the nearest integer and then clamped to [0, top]. For example, mid
    // 80 with amplitude 40 swings between 40 and 120.
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, static_cast<long>(top)));
}

std::uint32_t step(double seconds, double every, std::uint32_t modulo) {
    // This counts whole `every` intervals elapsed and wraps them at modulo. For example, s = 7.5,
    // every = 3 and modulo = 16 give 2.
    return static_cast<std::uint32_t>(seconds / every) % modulo;
}

}  // namespace

Telemetry steadyTelemetry(int protocolVersion) {
    Telemetry t{};
    for (const SteadyValue& s : kSteadyValues) at(t, s.field) = s.value;
    // The table value 70536 needs more than 16 bits.
    if (protocolVersion < 2) at(t, Field::SOU_VBusUL) = kSteadyVBusVersion1;
    return t;
}

Telemetry movingTelemetry(double s, int protocolVersion) {
    const bool wide = protocolVersion >= 2;
    // 131071 is the largest 17-bit value. Version 2 peaks such as 62000 + 8000 = 70000 pass 65535
    // without being clamped.
    const double top = wide ? 131071.0 : 65535.0;
    Telemetry t{};
    at(t, Field::SOU_FHydroUS) = wave(s, 80, 40, 20);
    at(t, Field::SOU_VHydroUS) = wave(s, 20000, 8000, 20, 0.3);
    at(t, Field::SOU_CdeHydroUC) = step(s, 3, 16);
    at(t, Field::SOU_PBusTheoriqueUS) = wave(s, 110, 80, 20, 0.5);

    at(t, Field::SOU_VBusUL) = wide ? wave(s, 62000, 8000, 12, 0, top) : wave(s, 13000, 1000, 12);
    at(t, Field::SOU_IBusUS) = wave(s, 3000, 1500, 15);
    at(t, Field::SOU_SourceActiveUC) = step(s, 10, 3);
    at(t, Field::SOU_PBusUS) = wave(s, 10000, 5000, 15, 1.0);

    at(t, Field::SOU_VPanneauUL) = wide ? wave(s, 60000, 10000, 17, 0, top) : wave(s, 18000, 2000, 17);
    at(t, Field::SOU_CdePanneauUC) = step(s, 4, 8);
    at(t, Field::CHA_ConsigneVbusUL) = wide ? wave(s, 64000, 4000, 23, 0, top) : wave(s, 14000, 500, 23);
    at(t, Field::SOU_DispersionPBusUS) = wave(s, 200, 100, 9);

    at(t, Field::CHA_PWMFbIn1US) = wave(s, 500, 200, 11);
    at(t, Field::CHA_PWMFbOut1US) = wave(s, 600, 200, 13);
    at(t, Field::CHA_PWMMonOut1US) = wave(s, 300, 100, 7);
    at(t, Field::CHA_VMonOut1US) = wave(s, 400, 50, 19);
    at(t, Field::CHA_PWMFbIn2US) = wave(s, 450, 150, 11, 1.0);
    at(t, Field::CHA_PWMFbOut2US) = wave(s, 550, 150, 13, 1.0);
    at(t, Field::CHA_PWMMonOut2US) = wave(s, 250, 100, 7, 1.0);
    at(t, Field::CHA_VMonOut2US) = wave(s, 380, 50, 19, 1.0);

    at(t, Field::CHA_VChargeBatt1US) = wave(s, 12800, 600, 30);
    at(t, Field::CHA_VChargeBatt2US) = wave(s, 12300, 400, 30, 1.5);
    at(t, Field::CHA_IChargeBatt1US) = wave(s, 2500, 2000, 25);
    at(t, Field::CHA_IChargeBatt2US) = wave(s, 800, 600, 25, 2.0);

    at(t, Field::CHA_SignauxSRVOUC) = step(s, 5, 4);
    at(t, Field::SOU_TypeBatterieUC) = 12;
    at(t, Field::SYS_TBoitierUS) = wave(s, 250, 60, 60);
    at(t, Field::SYS_Calib14US) = 1400;
    at(t, Field::SYS_Calib34US) = 3400;

    at(t, Field::CHA_VChargeUS) = 14400;
    at(t, Field::CHA_VDebutChargeUS) = 12800;
    at(t, Field::CHA_CompteurChargeUS) = step(s, 2, 1000);
    at(t, Field::CHA_CdeChargeurUC) = step(s, 8, 10);
    at(t, Field::CHA_ChargeMonitorUC) = step(s, 6, 4);

    // Every 8 s window shows a different fault, and every third window is fault-free.
    const std::uint32_t window = step(s, 8, 1U << 20);
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::uint32_t k = window + i;
        // Windows 0, 3, 6 and so on stay clear. In other windows, only elements whose k is a
        // multiple of 4 get a bit. For example, window 1 covers k = 1..6, so element 3 (k = 4)
        // gets 1 << 4 = 16.
        const bool faulty = window % 3 != 0 && k % 4 == 0;
        // This writes by offset from DEF_DefautUC_0, which relies on the six fault fields being
        // consecutive.
        t[static_cast<std::size_t>(Field::DEF_DefautUC_0) + i] = faulty ? (1U << (k % 8)) : 0;
    }
    at(t, Field::COM_EtatLEDChargeUC) = step(s, 3, 3);
    // Only odd windows light an alarm bit. For example, window 3 gives 1 << 3 = 8.
    at(t, Field::DEF_DefautAlarmeLedUC) = (window % 2 == 1) ? (1U << (window % 4)) : 0;
    return t;
}

}  // namespace qm03sim
