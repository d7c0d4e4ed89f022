// The converter data record: the program's one image of the converter (telemetry,
// settings mirror, derived display values) and of the serial link's state.
// Plain data; the session owns the only instance.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qm03 {

using i64 = std::int64_t;

struct ConverterRecord {
    // ---- Link state ----
    i64 StatutRS232 = 0;
    std::array<i64, 61> TrameBuffer{};
    i64 TrameBufferSize = 0;
    std::array<i64, 41> TrameBufferEmission{};
    i64 TrameBufferEmissionSize = 0;
    bool emissionRequest = false;
    std::string ProtocoleVersion = "V2";
    i64 timeLastDataQM = 0;
    i64 connectionTime = 0;

    // ---- Telemetry (data frames); -1 is the no-data marker ----
    // type 0
    i64 SOU_FHydroUS = 0;
    i64 SOU_VHydroUS = 0;
    i64 SOU_CdeHydroUC = 0;
    i64 SOU_PBusTheoriqueUS = 0;
    // type 1
    i64 SOU_VBusUL = 0;
    i64 SOU_IBusUS = 0;
    i64 SOU_SourceActiveUC = 0;
    i64 SOU_PBusUS = 0;
    // type 2
    i64 SOU_VPanneauUL = 0;
    i64 SOU_CdePanneauUC = 0;
    i64 CHA_ConsigneVbusUL = 0;
    i64 SOU_DispersionPBusUS = 0;
    // type 3
    i64 CHA_PWMFbIn1US = 0;
    i64 CHA_PWMFbOut1US = 0;
    i64 CHA_PWMMonOut1US = 0;
    i64 CHA_VMonOut1US = 0;
    // type 4
    i64 CHA_PWMFbIn2US = 0;
    i64 CHA_PWMFbOut2US = 0;
    i64 CHA_PWMMonOut2US = 0;
    i64 CHA_VMonOut2US = 0;
    // type 5
    i64 CHA_VChargeBatt1US = 0;
    i64 CHA_VChargeBatt2US = 0;
    i64 CHA_IChargeBatt1US = 0;
    i64 CHA_IChargeBatt2US = 0;
    // type 6
    i64 CHA_SignauxSRVOUC = 0;
    i64 SOU_TypeBatterieUC = 0;
    i64 SYS_TBoitierUS = 0;
    i64 SYS_Calib14US = 0;
    i64 SYS_Calib34US = 0;
    // type 7
    i64 CHA_VChargeUS = 0;
    i64 CHA_VDebutChargeUS = 0;
    i64 CHA_CompteurChargeUS = 0;
    i64 CHA_CdeChargeurUC = 0;
    i64 CHA_ChargeMonitorUC = 0;
    // type 8
    std::array<i64, 6> DEF_DefautUC{};
    i64 COM_EtatLEDChargeUC = 0;
    i64 DEF_DefautAlarmeLedUC = 0;

    // ---- Settings mirror, one field per EEPROM address ----
    i64 SYS_NoEnsembleUS = 0;               // 29, serial number of the unit
    i64 SYS_NoFilleUS = 0;                  // 30
    i64 SYS_NoPuissanceUS = 0;              // 31
    i64 CHA_CapaciteBattUS = 0;             // 32
    i64 CHA_IChargeBattMaxUS = 0;           // 33
    i64 CHA_TEchSolaireMPPTUS = 0;          // 34
    i64 CHA_IncrSolaireMPPTUS = 0;          // 35
    i64 CHA_KPropSolaireMPPTUS = 0;         // 36
    i64 CHA_PChargeBattMaxUS = 0;           // 37
    i64 CHA_TempsAbsUS = 0;                 // 38
    i64 CHA_TempsChargeMaxUS = 0;           // 39
    i64 CHA_TempsChargeMinUS = 0;           // 40
    i64 CHA_VAbsCharge12VUS = 0;            // 41
    i64 CHA_VAbsCharge24VUS = 0;            // 42
    i64 CHA_VChargeCCUS = 0;                // 43
    i64 CHA_VChargeFloat12VUS = 0;          // 44
    i64 CHA_VChargeFloat24VUS = 0;          // 45
    i64 CHA_VChargeMinUS = 0;               // 46
    i64 CHA_VDecharge12VUS = 0;             // 47
    i64 CHA_VDecharge24VUS = 0;             // 48
    i64 SOU_FHydroMaxUS = 0;                // 49
    i64 SOU_FHydroMinUS = 0;                // 50
    i64 SOU_IBusMaxUS = 0;                  // 51
    i64 SOU_PBusMaxUS = 0;                  // 52
    i64 SOU_VBatt1MinUS = 0;                // 53
    i64 SOU_VBatt2MinUS = 0;                // 54
    i64 SOU_VBusMinUS = 0;                  // 55
    i64 SOU_VHydroMaxUS = 0;                // 56
    i64 SOU_VPanneauMaxUS = 0;              // 57
    i64 SOU_VPanneauMinUS = 0;              // 58
    i64 SYS_ADCDefaultEcartMaxUS = 0;       // 59
    i64 SYS_ADCWarningEcartMaxUS = 0;       // 60
    i64 SYS_HysteTemperatureUS = 0;         // 61
    i64 SYS_TemperatureMaxUS = 0;           // 62
    i64 SOU_TempsFreinageHydroUS = 0;       // 63
    i64 CHA_RegIMonOutPropPIDUS = 0;        // 64
    i64 CHA_RegIMonOutIntegPIDUS = 0;       // 65
    i64 CHA_RegFbOutPropPIDUS = 0;          // 66
    i64 CHA_RegFbOutIntegPIDUS = 0;         // 67
    i64 SOU_VHysteresisFreinageHydroUS = 0; // 68
    i64 SOU_FHysteresisFreinageHydroUS = 0; // 69
    i64 CHA_TempsResetUS = 0;               // 70
    i64 CHA_RegFbInPropPIDUS = 0;           // 71
    i64 CHA_RegFbInIntegPIDUS = 0;          // 72
    i64 CHA_SelectionBatterieUS = 0;        // 73
    i64 CHA_SelectionMPPTHydroUS = 0;       // 74
    i64 CHA_TEchHydroMPPTUS = 0;            // 75
    i64 CHA_IncrHydroMPPTUS = 0;            // 76
    i64 CHA_KPropHydroMPPTUS = 0;           // 77
    i64 SYS_Version = 0;                    // 78, firmware version number
    i64 SYS_LuminositeUS = 0;               // 79
    i64 SYS_VoltLedBlackUS = 0;             // 80
    i64 SYS_VoltLedRedUS = 0;               // 81
    i64 SYS_VoltLedGreenUS = 0;             // 82
    i64 CHA_VAbsCharge48VUS = 0;            // 83
    i64 CHA_VChargeFloat48VUS = 0;          // 84
    i64 CHA_VDecharge48VUS = 0;             // 85
    i64 COM_protocoleRS485 = 0;             // 98

    // Servo unit settings, 99 to 121 (no field at 119).
    std::uint16_t SER_ModeRegul = 0;             // 99
    std::uint16_t SER_PositionMax = 0;           // 100
    std::uint16_t SER_PositionMin = 0;           // 101
    std::uint16_t SER_IncrPosition = 0;          // 102
    std::uint16_t SER_UaltMax = 0;               // 103
    std::uint16_t SER_UaltMin = 0;               // 104
    std::uint16_t SER_RPMMin = 0;                // 105
    std::uint16_t SER_RPMMax = 0;                // 106
    std::uint16_t SER_Pmax = 0;                  // 107
    std::uint16_t SER_Pmin = 0;                  // 108
    std::uint16_t SER_PID_Kp = 0;                // 109
    std::uint16_t SER_PID_Ki = 0;                // 110
    std::uint16_t SER_PID_Kd = 0;                // 111
    std::uint16_t SER_Profile_Acceleration = 0;  // 112
    std::uint16_t SER_Profile_Velocity = 0;      // 113
    std::uint16_t SER_Temps_freq_nulle = 0;      // 114
    std::uint16_t SER_Position_Manuelle = 0;     // 115
    std::uint16_t SER_internal_Kp = 0;           // 116
    std::uint16_t SER_internal_Ki = 0;           // 117
    std::uint16_t SER_internal_Kd = 0;           // 118
    std::uint16_t SER_PID_Kfp = 0;               // 120
    std::uint16_t SER_PID_Kfi = 0;               // 121

    // ---- Derived display values, written by the status refresh ----
    double U_in = 0.0;
    double U_out_1 = 0.0;
    double U_out_2 = 0.0;
    double I_out_1 = 0.0;
    double I_out_2 = 0.0;
    double P_out = 0.0;
    double TempQM = 0.0;
    i64 RPM1 = 0;
    i64 RPM2 = 0;
};

// No data frame for longer than this: the converter is silent.
inline constexpr std::int64_t kSilenceMs = 2000;

// The settings that tell which converter this is: its serial number and firmware version.
inline constexpr int kSerialNumberAddress = 29;
inline constexpr int kFirmwareVersionAddress = 78;

// Stores a settings response in the mirror field of `address`; false when the
// address has no field (86 to 97, 119, anything outside 29 to 121).
bool storeSetting(ConverterRecord& record, int address, i64 value);

// The mirror field's value for `address`, or nothing when it has no field.
std::optional<i64> settingValue(const ConverterRecord& record, int address);

}  // namespace qm03
