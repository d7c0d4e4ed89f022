// The constant telemetry streamed with --steady, so end-to-end tests know what the program must show.
#pragma once

#include <array>
#include <cstdint>

#include "fields.h"

namespace qm03sim {

struct SteadyValue {
    Field field;
    const char* name;   // the program's record field name; DEF_DefautUC elements as DEF_DefautUC[i]
    int frameType;
    std::uint32_t value;  // value on the wire
};

// CHA_PWMFbIn1US/2US are wire values: a program that saw protocol version 2 shows them doubled (200, 220).
inline constexpr std::array<SteadyValue, kFieldCount> kSteadyValues{{
    {Field::SOU_FHydroUS, "SOU_FHydroUS", 0, 101},
    {Field::SOU_VHydroUS, "SOU_VHydroUS", 0, 24000},
    {Field::SOU_CdeHydroUC, "SOU_CdeHydroUC", 0, 7},
    {Field::SOU_PBusTheoriqueUS, "SOU_PBusTheoriqueUS", 0, 150},
    {Field::SOU_VBusUL, "SOU_VBusUL", 1, 70536},
    {Field::SOU_IBusUS, "SOU_IBusUS", 1, 3500},
    {Field::SOU_SourceActiveUC, "SOU_SourceActiveUC", 1, 1},
    {Field::SOU_PBusUS, "SOU_PBusUS", 1, 12345},
    {Field::SOU_VPanneauUL, "SOU_VPanneauUL", 2, 18000},
    {Field::SOU_CdePanneauUC, "SOU_CdePanneauUC", 2, 3},
    {Field::CHA_ConsigneVbusUL, "CHA_ConsigneVbusUL", 2, 14000},
    {Field::SOU_DispersionPBusUS, "SOU_DispersionPBusUS", 2, 250},
    {Field::CHA_PWMFbIn1US, "CHA_PWMFbIn1US", 3, 100},
    {Field::CHA_PWMFbOut1US, "CHA_PWMFbOut1US", 3, 200},
    {Field::CHA_PWMMonOut1US, "CHA_PWMMonOut1US", 3, 300},
    {Field::CHA_VMonOut1US, "CHA_VMonOut1US", 3, 400},
    {Field::CHA_PWMFbIn2US, "CHA_PWMFbIn2US", 4, 110},
    {Field::CHA_PWMFbOut2US, "CHA_PWMFbOut2US", 4, 210},
    {Field::CHA_PWMMonOut2US, "CHA_PWMMonOut2US", 4, 310},
    {Field::CHA_VMonOut2US, "CHA_VMonOut2US", 4, 410},
    {Field::CHA_VChargeBatt1US, "CHA_VChargeBatt1US", 5, 12500},
    {Field::CHA_VChargeBatt2US, "CHA_VChargeBatt2US", 5, 12000},
    {Field::CHA_IChargeBatt1US, "CHA_IChargeBatt1US", 5, 2000},
    {Field::CHA_IChargeBatt2US, "CHA_IChargeBatt2US", 5, 100},
    {Field::CHA_SignauxSRVOUC, "CHA_SignauxSRVOUC", 6, 5},
    {Field::SOU_TypeBatterieUC, "SOU_TypeBatterieUC", 6, 12},
    {Field::SYS_TBoitierUS, "SYS_TBoitierUS", 6, 253},
    {Field::SYS_Calib14US, "SYS_Calib14US", 6, 1400},
    {Field::SYS_Calib34US, "SYS_Calib34US", 6, 3400},
    {Field::CHA_VChargeUS, "CHA_VChargeUS", 7, 14400},
    {Field::CHA_VDebutChargeUS, "CHA_VDebutChargeUS", 7, 12800},
    {Field::CHA_CompteurChargeUS, "CHA_CompteurChargeUS", 7, 42},
    {Field::CHA_CdeChargeurUC, "CHA_CdeChargeurUC", 7, 9},
    {Field::CHA_ChargeMonitorUC, "CHA_ChargeMonitorUC", 7, 2},
    {Field::DEF_DefautUC_0, "DEF_DefautUC[0]", 8, 0},
    {Field::DEF_DefautUC_1, "DEF_DefautUC[1]", 8, 0},
    {Field::DEF_DefautUC_2, "DEF_DefautUC[2]", 8, 0},
    {Field::DEF_DefautUC_3, "DEF_DefautUC[3]", 8, 5},
    {Field::DEF_DefautUC_4, "DEF_DefautUC[4]", 8, 0},
    {Field::DEF_DefautUC_5, "DEF_DefautUC[5]", 8, 0},
    {Field::COM_EtatLEDChargeUC, "COM_EtatLEDChargeUC", 8, 1},
    {Field::DEF_DefautAlarmeLedUC, "DEF_DefautAlarmeLedUC", 8, 1},
}};

// Protocol version 1 carries 16 bits only, so SOU_VBusUL is this instead of 70536.
inline constexpr std::uint32_t kSteadyVBusVersion1 = 13000;

// The EEPROM words that identify the unit (the rest of the image holds the settings' defaults).
inline constexpr int kSerialNumberAddress = 29;
inline constexpr std::uint16_t kSerialNumber = 42;
inline constexpr int kFirmwareVersionAddress = 78;
inline constexpr std::uint16_t kFirmwareVersion = 123;

}  // namespace qm03sim
