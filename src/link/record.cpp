#include "link/record.h"

#include <variant>

namespace qm03 {

namespace {

using WideField = i64 ConverterRecord::*;
using ServoField = std::uint16_t ConverterRecord::*;
using Field = std::variant<std::monostate, WideField, ServoField>;

struct AddressMap {
    static constexpr int first = 29;
    static constexpr int last = 121;
    std::array<Field, last - first + 1> fields{};

    void set(int address, Field field) { fields[static_cast<std::size_t>(address - first)] = field; }

    AddressMap() {
        using R = ConverterRecord;
        const WideField wide[] = {
            &R::SYS_NoEnsembleUS, &R::SYS_NoFilleUS, &R::SYS_NoPuissanceUS, &R::CHA_CapaciteBattUS,
            &R::CHA_IChargeBattMaxUS, &R::CHA_TEchSolaireMPPTUS, &R::CHA_IncrSolaireMPPTUS,
            &R::CHA_KPropSolaireMPPTUS, &R::CHA_PChargeBattMaxUS, &R::CHA_TempsAbsUS,
            &R::CHA_TempsChargeMaxUS, &R::CHA_TempsChargeMinUS, &R::CHA_VAbsCharge12VUS,
            &R::CHA_VAbsCharge24VUS, &R::CHA_VChargeCCUS, &R::CHA_VChargeFloat12VUS,
            &R::CHA_VChargeFloat24VUS, &R::CHA_VChargeMinUS, &R::CHA_VDecharge12VUS,
            &R::CHA_VDecharge24VUS, &R::SOU_FHydroMaxUS, &R::SOU_FHydroMinUS, &R::SOU_IBusMaxUS,
            &R::SOU_PBusMaxUS, &R::SOU_VBatt1MinUS, &R::SOU_VBatt2MinUS, &R::SOU_VBusMinUS,
            &R::SOU_VHydroMaxUS, &R::SOU_VPanneauMaxUS, &R::SOU_VPanneauMinUS,
            &R::SYS_ADCDefaultEcartMaxUS, &R::SYS_ADCWarningEcartMaxUS, &R::SYS_HysteTemperatureUS,
            &R::SYS_TemperatureMaxUS, &R::SOU_TempsFreinageHydroUS, &R::CHA_RegIMonOutPropPIDUS,
            &R::CHA_RegIMonOutIntegPIDUS, &R::CHA_RegFbOutPropPIDUS, &R::CHA_RegFbOutIntegPIDUS,
            &R::SOU_VHysteresisFreinageHydroUS, &R::SOU_FHysteresisFreinageHydroUS,
            &R::CHA_TempsResetUS, &R::CHA_RegFbInPropPIDUS, &R::CHA_RegFbInIntegPIDUS,
            &R::CHA_SelectionBatterieUS, &R::CHA_SelectionMPPTHydroUS, &R::CHA_TEchHydroMPPTUS,
            &R::CHA_IncrHydroMPPTUS, &R::CHA_KPropHydroMPPTUS, &R::SYS_Version, &R::SYS_LuminositeUS,
            &R::SYS_VoltLedBlackUS, &R::SYS_VoltLedRedUS, &R::SYS_VoltLedGreenUS,
            &R::CHA_VAbsCharge48VUS, &R::CHA_VChargeFloat48VUS, &R::CHA_VDecharge48VUS};
        int address = 29;  // 29 to 85, one after the other
        for (auto field : wide) set(address++, field);
        set(98, &R::COM_protocoleRS485);

        const ServoField servo[] = {
            &R::SER_ModeRegul, &R::SER_PositionMax, &R::SER_PositionMin, &R::SER_IncrPosition,
            &R::SER_UaltMax, &R::SER_UaltMin, &R::SER_RPMMin, &R::SER_RPMMax, &R::SER_Pmax,
            &R::SER_Pmin, &R::SER_PID_Kp, &R::SER_PID_Ki, &R::SER_PID_Kd,
            &R::SER_Profile_Acceleration, &R::SER_Profile_Velocity, &R::SER_Temps_freq_nulle,
            &R::SER_Position_Manuelle, &R::SER_internal_Kp, &R::SER_internal_Ki, &R::SER_internal_Kd};
        address = 99;  // 99 to 118
        for (auto field : servo) set(address++, field);
        set(120, &R::SER_PID_Kfp);
        set(121, &R::SER_PID_Kfi);
    }

    const Field* find(int address) const {
        if (address < first || address > last) return nullptr;
        const Field& field = fields[static_cast<std::size_t>(address - first)];
        return std::holds_alternative<std::monostate>(field) ? nullptr : &field;
    }
};

const AddressMap& addressMap() {
    static const AddressMap map;
    return map;
}

}  // namespace

bool storeSetting(ConverterRecord& record, int address, i64 value) {
    const Field* field = addressMap().find(address);
    if (!field) return false;
    if (auto wide = std::get_if<WideField>(field)) {
        record.**wide = value;
    } else {
        record.*std::get<ServoField>(*field) = static_cast<std::uint16_t>(value);
    }
    return true;
}

std::optional<i64> settingValue(const ConverterRecord& record, int address) {
    const Field* field = addressMap().find(address);
    if (!field) return std::nullopt;
    if (auto wide = std::get_if<WideField>(field)) return record.**wide;
    return record.*std::get<ServoField>(*field);
}

}  // namespace qm03
