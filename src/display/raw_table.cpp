#include "display/raw_table.h"

#include "common/text.h"
#include "link/frame_layouts.h"

namespace qm03 {

namespace {

// Decimal: the converted column repeats the decimal text.
// Scaled: value x scale formatted with the mask, then the unit (which starts with a blank).
enum class RawConversion { Decimal, Scaled };

struct RawRow {
    std::string_view name;
    FieldRef field;
    RawConversion conversion = RawConversion::Decimal;
    double scale = 1.0;
    std::string_view mask;
    std::string_view unit;
};

constexpr RawRow decimal(std::string_view name, FieldRef field) {
    return {name, field, RawConversion::Decimal, 1.0, {}, {}};
}

constexpr RawRow scaled(std::string_view name, FieldRef field, double scale, std::string_view mask,
                        std::string_view unit) {
    return {name, field, RawConversion::Scaled, scale, mask, unit};
}

constexpr std::array<RawRow, rawRowCount> rows{{
    scaled("RPM hydro", QM03_FIELD(SOU_FHydroUS), 1.5, "0.0", " [RPM]"),
    scaled("Tension hydro", QM03_FIELD(SOU_VHydroUS), 0.001, "0.000", " [V]"),
    decimal("Commande hydro", QM03_FIELD(SOU_CdeHydroUC)),
    scaled("Puissance bus théorique", QM03_FIELD(SOU_PBusTheoriqueUS), 1.0, "0.0", " [W]"),
    scaled("Tension bus", QM03_FIELD(SOU_VBusUL), 0.001, "0.000", " [V]"),
    scaled("Courant bus", QM03_FIELD(SOU_IBusUS), 0.001, "0.000", " [A]"),
    decimal("Source", QM03_FIELD(SOU_SourceActiveUC)),
    scaled("Power (W)", QM03_FIELD(SOU_PBusUS), 0.01, "0.00", " [W]"),
    scaled("PV Voltage (V)", QM03_FIELD(SOU_VPanneauUL), 0.001, "0.000", " [V]"),
    decimal("PV command", QM03_FIELD(SOU_CdePanneauUC)),
    scaled("Consigne Vbus", QM03_FIELD(CHA_ConsigneVbusUL), 0.001, "0.000", " [V]"),
    scaled("Dispersion Pbus", QM03_FIELD(SOU_DispersionPBusUS), 0.01, "0.000", " [W]"),
    decimal("PWMFbIn1", QM03_FIELD(CHA_PWMFbIn1US)),
    decimal("PWMFbOut1", QM03_FIELD(CHA_PWMFbOut1US)),
    decimal("PWMMonOut1", QM03_FIELD(CHA_PWMMonOut1US)),
    decimal("VMonOut1", QM03_FIELD(CHA_VMonOut1US)),
    decimal("PWMFbIn2", QM03_FIELD(CHA_PWMFbIn2US)),
    decimal("PWMFbOut2", QM03_FIELD(CHA_PWMFbOut2US)),
    decimal("PWMMonOut2", QM03_FIELD(CHA_PWMMonOut2US)),
    decimal("VMonOut2", QM03_FIELD(CHA_VMonOut2US)),
    scaled("Batt 1 Voltage (mV)", QM03_FIELD(CHA_VChargeBatt1US), 0.001, "0.000", " [V]"),
    scaled("Batt 2 Voltage (mV)", QM03_FIELD(CHA_VChargeBatt2US), 0.001, "0.000", " [V]"),
    scaled("Batt 1 Current (mA)", QM03_FIELD(CHA_IChargeBatt1US), 0.001, "0.000", " [A]"),
    scaled("Batt 2 Current (mA)", QM03_FIELD(CHA_IChargeBatt2US), 0.001, "0.000", " [A]"),
    decimal("SignauxSRVO", QM03_FIELD(CHA_SignauxSRVOUC)),
    decimal("Battery detected 12/24", QM03_FIELD(SOU_TypeBatterieUC)),
    scaled("Box temp (°C)", QM03_FIELD(SYS_TBoitierUS), 0.1, "0.0", " [°C]"),
    decimal("Calib14", QM03_FIELD(SYS_Calib14US)),
    decimal("Calib34", QM03_FIELD(SYS_Calib34US)),
    scaled("Tension Charge", QM03_FIELD(CHA_VChargeUS), 0.001, "0.000", " [V]"),
    scaled("Tension Début charge", QM03_FIELD(CHA_VDebutChargeUS), 0.001, "0.000", " [V]"),
    decimal("Compteur charge", QM03_FIELD(CHA_CompteurChargeUS)),
    decimal("Consigne chargeur", QM03_FIELD(CHA_CdeChargeurUC)),
    decimal("charge monitor", QM03_FIELD(CHA_ChargeMonitorUC)),
    decimal("Défaut 0", FieldRef::fault(0)),
    decimal("Défaut 1", FieldRef::fault(1)),
    decimal("Défaut 2", FieldRef::fault(2)),
    decimal("Défaut 3", FieldRef::fault(3)),
    decimal("Défaut 4", FieldRef::fault(4)),
    decimal("Défaut 5", FieldRef::fault(5)),
    decimal("Etat LED charge", QM03_FIELD(COM_EtatLEDChargeUC)),
    decimal("Defaut alarme LED", QM03_FIELD(DEF_DefautAlarmeLedUC)),
}};

}  // namespace

std::array<std::string_view, rawRowCount> rawRowNames() {
    std::array<std::string_view, rawRowCount> names{};
    for (std::size_t i = 0; i < rawRowCount; ++i) names[i] = rows[i].name;
    return names;
}

FieldRef rawRowField(std::size_t row) { return rows.at(row).field; }
double rawRowScale(std::size_t row) { return rows.at(row).scale; }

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
