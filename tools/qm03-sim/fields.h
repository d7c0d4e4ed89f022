// Telemetry fields the simulated converter streams, named as the program's record names them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm03sim {

enum class Field : std::size_t {
    SOU_FHydroUS, SOU_VHydroUS, SOU_CdeHydroUC, SOU_PBusTheoriqueUS,
    SOU_VBusUL, SOU_IBusUS, SOU_SourceActiveUC, SOU_PBusUS,
    SOU_VPanneauUL, SOU_CdePanneauUC, CHA_ConsigneVbusUL, SOU_DispersionPBusUS,
    CHA_PWMFbIn1US, CHA_PWMFbOut1US, CHA_PWMMonOut1US, CHA_VMonOut1US,
    CHA_PWMFbIn2US, CHA_PWMFbOut2US, CHA_PWMMonOut2US, CHA_VMonOut2US,
    CHA_VChargeBatt1US, CHA_VChargeBatt2US, CHA_IChargeBatt1US, CHA_IChargeBatt2US,
    CHA_SignauxSRVOUC, SOU_TypeBatterieUC, SYS_TBoitierUS, SYS_Calib14US, SYS_Calib34US,
    CHA_VChargeUS, CHA_VDebutChargeUS, CHA_CompteurChargeUS, CHA_CdeChargeurUC, CHA_ChargeMonitorUC,
    DEF_DefautUC_0, DEF_DefautUC_1, DEF_DefautUC_2, DEF_DefautUC_3, DEF_DefautUC_4, DEF_DefautUC_5,
    COM_EtatLEDChargeUC, DEF_DefautAlarmeLedUC,
    Count
};

inline constexpr std::size_t kFieldCount = static_cast<std::size_t>(Field::Count);

// One value per field, as the converter holds it (up to 17 bits for the UL fields).
using Telemetry = std::array<std::uint32_t, kFieldCount>;

inline std::uint32_t& at(Telemetry& t, Field f) { return t[static_cast<std::size_t>(f)]; }
inline std::uint32_t at(const Telemetry& t, Field f) { return t[static_cast<std::size_t>(f)]; }

}  // namespace qm03sim
