#include "display/raw_table.h"

#include "common/text.h"

namespace qm03 {

namespace {

using R = ConverterRecord;

constexpr RawRow decimal(std::string_view name, i64 R::*member) {
    return {name, {member, 0}, RawConversion::Decimal, 1.0, {}, {}};
}

constexpr RawRow fault(std::string_view name, std::size_t index) {
    return {name, {nullptr, index}, RawConversion::Decimal, 1.0, {}, {}};
}

constexpr RawRow scaled(std::string_view name, i64 R::*member, double scale, std::string_view mask,
                        std::string_view unit) {
    return {name, {member, 0}, RawConversion::Scaled, scale, mask, unit};
}

constexpr std::array<RawRow, rawRowCount> rows{{
    scaled("RPM hydro", &R::SOU_FHydroUS, 1.5, "0.0", " [RPM]"),
    scaled("Tension hydro", &R::SOU_VHydroUS, 0.001, "0.000", " [V]"),
    decimal("Commande hydro", &R::SOU_CdeHydroUC),
    scaled("Puissance bus théorique", &R::SOU_PBusTheoriqueUS, 1.0, "0.0", " [W]"),
    scaled("Tension bus", &R::SOU_VBusUL, 0.001, "0.000", " [V]"),
    scaled("Courant bus", &R::SOU_IBusUS, 0.001, "0.000", " [A]"),
    decimal("Source", &R::SOU_SourceActiveUC),
    scaled("Power (W)", &R::SOU_PBusUS, 0.01, "0.00", " [W]"),
    scaled("PV Voltage (V)", &R::SOU_VPanneauUL, 0.001, "0.000", " [V]"),
    decimal("PV command", &R::SOU_CdePanneauUC),
    scaled("Consigne Vbus", &R::CHA_ConsigneVbusUL, 0.001, "0.000", " [V]"),
    scaled("Dispersion Pbus", &R::SOU_DispersionPBusUS, 0.01, "0.000", " [W]"),
    decimal("PWMFbIn1", &R::CHA_PWMFbIn1US),
    decimal("PWMFbOut1", &R::CHA_PWMFbOut1US),
    decimal("PWMMonOut1", &R::CHA_PWMMonOut1US),
    decimal("VMonOut1", &R::CHA_VMonOut1US),
    decimal("PWMFbIn2", &R::CHA_PWMFbIn2US),
    decimal("PWMFbOut2", &R::CHA_PWMFbOut2US),
    decimal("PWMMonOut2", &R::CHA_PWMMonOut2US),
    decimal("VMonOut2", &R::CHA_VMonOut2US),
    scaled("Batt 1 Voltage (mV)", &R::CHA_VChargeBatt1US, 0.001, "0.000", " [V]"),
    scaled("Batt 2 Voltage (mV)", &R::CHA_VChargeBatt2US, 0.001, "0.000", " [V]"),
    scaled("Batt 1 Current (mA)", &R::CHA_IChargeBatt1US, 0.001, "0.000", " [A]"),
    scaled("Batt 2 Current (mA)", &R::CHA_IChargeBatt2US, 0.001, "0.000", " [A]"),
    decimal("SignauxSRVO", &R::CHA_SignauxSRVOUC),
    decimal("Battery detected 12/24", &R::SOU_TypeBatterieUC),
    scaled("Box temp (°C)", &R::SYS_TBoitierUS, 0.1, "0.0", " [°C]"),
    decimal("Calib14", &R::SYS_Calib14US),
    decimal("Calib34", &R::SYS_Calib34US),
    scaled("Tension Charge", &R::CHA_VChargeUS, 0.001, "0.000", " [V]"),
    scaled("Tension Début charge", &R::CHA_VDebutChargeUS, 0.001, "0.000", " [V]"),
    decimal("Compteur charge", &R::CHA_CompteurChargeUS),
    decimal("Consigne chargeur", &R::CHA_CdeChargeurUC),
    decimal("charge monitor", &R::CHA_ChargeMonitorUC),
    fault("Défaut 0", 0),
    fault("Défaut 1", 1),
    fault("Défaut 2", 2),
    fault("Défaut 3", 3),
    fault("Défaut 4", 4),
    fault("Défaut 5", 5),
    decimal("Etat LED charge", &R::COM_EtatLEDChargeUC),
    decimal("Defaut alarme LED", &R::DEF_DefautAlarmeLedUC),
}};

}  // namespace

const std::array<RawRow, rawRowCount>& rawRows() { return rows; }

std::array<std::string_view, rawRowCount> rawRowNames() {
    std::array<std::string_view, rawRowCount> names{};
    for (std::size_t i = 0; i < rawRowCount; ++i) names[i] = rows[i].name;
    return names;
}

RawTableCells rawTableCells(const ConverterRecord& record) {
    RawTableCells cells;
    for (std::size_t i = 0; i < rawRowCount; ++i) {
        const RawRow& row = rows[i];
        const i64 value = row.field.read(record);
        cells.raw[i] = decimalText(value);
        cells.converted[i] = row.conversion == RawConversion::Decimal
                                 ? cells.raw[i]
                                 : formatMask(static_cast<double>(value) * row.scale, row.mask) + std::string(row.unit);
    }
    return cells;
}

}  // namespace qm03
