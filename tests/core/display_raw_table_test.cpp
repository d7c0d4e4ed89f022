/*
 * Checks the raw table built from a ConverterRecord: fixed headings, one name per row, and for
 * each row a raw cell and a converted cell. The raw cell holds the field's decimal value; the
 * converted cell holds the field scaled, written with a fixed number of decimals and followed by
 * its unit. kWholeTable writes a different value into each field, so a row wired to the wrong
 * field, scale, decimals or unit fails on its own row. Further cases probe single rows at edge
 * values. The no-data marker -1 shows as -1 in the raw cells and is scaled like any other value in
 * the converted cells.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "common/text.h"
#include "display/raw_table.h"
#include "link/frame_layouts.h"
#include "link/requests.h"

namespace qm03 {
namespace {

TEST(RawTable, Headings) {
    // The second heading is a single blank.
    EXPECT_EQ(rawTableHeadings, (std::array<std::string_view, 3>{"Nom", " ", "Valeur Réelle"}));
}

struct RawRowCase {
    FieldRef field;
    i64 value;
    std::string_view name;
    std::string_view raw;
    std::string_view converted;
};

// A distinct value in every field, so a row wired to another field, or with another
// scale, mask or unit, changes its row.
const RawRowCase kWholeTable[rawRowCount] = {
    {QM03_FIELD(SOU_FHydroUS), 101, "RPM hydro", "101", "151.5 [RPM]"},
    {QM03_FIELD(SOU_VHydroUS), 24567, "Tension hydro", "24567", "24.567 [V]"},
    {QM03_FIELD(SOU_CdeHydroUC), 7, "Commande hydro", "7", "7"},
    {QM03_FIELD(SOU_PBusTheoriqueUS), 150, "Puissance bus théorique", "150", "150.0 [W]"},
    {QM03_FIELD(SOU_VBusUL), 70536, "Tension bus", "70536", "70.536 [V]"},
    {QM03_FIELD(SOU_IBusUS), 3500, "Courant bus", "3500", "3.500 [A]"},
    {QM03_FIELD(SOU_SourceActiveUC), 1, "Source", "1", "1"},
    {QM03_FIELD(SOU_PBusUS), 12345, "Power (W)", "12345", "123.45 [W]"},
    {QM03_FIELD(SOU_VPanneauUL), 18007, "PV Voltage (V)", "18007", "18.007 [V]"},
    {QM03_FIELD(SOU_CdePanneauUC), 3, "PV command", "3", "3"},
    {QM03_FIELD(CHA_ConsigneVbusUL), 14002, "Consigne Vbus", "14002", "14.002 [V]"},
    {QM03_FIELD(SOU_DispersionPBusUS), 251, "Dispersion Pbus", "251", "2.510 [W]"},
    {QM03_FIELD(CHA_PWMFbIn1US), 200, "PWMFbIn1", "200", "200"},
    {QM03_FIELD(CHA_PWMFbOut1US), 201, "PWMFbOut1", "201", "201"},
    {QM03_FIELD(CHA_PWMMonOut1US), 302, "PWMMonOut1", "302", "302"},
    {QM03_FIELD(CHA_VMonOut1US), 403, "VMonOut1", "403", "403"},
    {QM03_FIELD(CHA_PWMFbIn2US), 220, "PWMFbIn2", "220", "220"},
    {QM03_FIELD(CHA_PWMFbOut2US), 211, "PWMFbOut2", "211", "211"},
    {QM03_FIELD(CHA_PWMMonOut2US), 312, "PWMMonOut2", "312", "312"},
    {QM03_FIELD(CHA_VMonOut2US), 413, "VMonOut2", "413", "413"},
    {QM03_FIELD(CHA_VChargeBatt1US), 12500, "Batt 1 Voltage (mV)", "12500", "12.500 [V]"},
    {QM03_FIELD(CHA_VChargeBatt2US), 12001, "Batt 2 Voltage (mV)", "12001", "12.001 [V]"},
    {QM03_FIELD(CHA_IChargeBatt1US), 2000, "Batt 1 Current (mA)", "2000", "2.000 [A]"},
    {QM03_FIELD(CHA_IChargeBatt2US), 123, "Batt 2 Current (mA)", "123", "0.123 [A]"},
    {QM03_FIELD(CHA_SignauxSRVOUC), 5, "SignauxSRVO", "5", "5"},
    {QM03_FIELD(SOU_TypeBatterieUC), 12, "Battery detected 12/24", "12", "12"},
    {QM03_FIELD(SYS_TBoitierUS), 253, "Box temp (°C)", "253", "25.3 [°C]"},
    {QM03_FIELD(SYS_Calib14US), 1400, "Calib14", "1400", "1400"},
    {QM03_FIELD(SYS_Calib34US), 3400, "Calib34", "3400", "3400"},
    {QM03_FIELD(CHA_VChargeUS), 14400, "Tension Charge", "14400", "14.400 [V]"},
    {QM03_FIELD(CHA_VDebutChargeUS), 12800, "Tension Début charge", "12800", "12.800 [V]"},
    {QM03_FIELD(CHA_CompteurChargeUS), 42, "Compteur charge", "42", "42"},
    {QM03_FIELD(CHA_CdeChargeurUC), 9, "Consigne chargeur", "9", "9"},
    {QM03_FIELD(CHA_ChargeMonitorUC), 2, "charge monitor", "2", "2"},
    {FieldRef::fault(0), 16, "Défaut 0", "16", "16"},
    {FieldRef::fault(1), 17, "Défaut 1", "17", "17"},
    {FieldRef::fault(2), 18, "Défaut 2", "18", "18"},
    {FieldRef::fault(3), 19, "Défaut 3", "19", "19"},
    {FieldRef::fault(4), 20, "Défaut 4", "20", "20"},
    {FieldRef::fault(5), 21, "Défaut 5", "21", "21"},
    {QM03_FIELD(COM_EtatLEDChargeUC), 4, "Etat LED charge", "4", "4"},
    {QM03_FIELD(DEF_DefautAlarmeLedUC), 8, "Defaut alarme LED", "8", "8"},
};

TEST(RawTable, EveryRowNameRawAndConvertedCell) {
    ConverterRecord r;
    // FieldRef::write stores each value through its field, fault bytes included, so the record
    // holds every row's value before the cells are built.
    for (const RawRowCase& c : kWholeTable) c.field.write(r, c.value);
    const auto names = rawRowNames();
    const auto cells = rawTableCells(r);
    for (std::size_t row = 0; row < rawRowCount; ++row) {
        const RawRowCase& c = kWholeTable[row];
        // Comparing name, raw and converted cells as one tuple reports all three cells of a
        // failing row together. For example, speed 101 becomes 151.5 with one decimal, 12345 in
        // bus power (units of 0.01 W) shows as 123.45, and 251 in dispersion shows as 2.510.
        EXPECT_EQ(std::tuple(names[row], cells.raw[row], cells.converted[row]),
                  std::tuple(c.name, std::string(c.raw), std::string(c.converted)))
            << "row " << row << ", " << c.field.name;
    }
}

struct ConvertedCase {
    const char* name;
    std::size_t row;
    FieldRef field;
    i64 value;
    const char* expected;
};

TEST(RawTable, ConvertedColumn) {
    // row is the field's place in kWholeTable. Unlike converterStatus, this column keeps the
    // speed's half (3 gives 4.5) and shows the bus voltage below 3000 mV as is. 131071 still shows
    // in full as 131.071.
    const ConvertedCase cases[] = {
        {"speed x 1.5 keeps its half", 0, QM03_FIELD(SOU_FHydroUS), 3, "4.5 [RPM]"},
        {"decimal row repeats the raw text", 2, QM03_FIELD(SOU_CdeHydroUC), 200, "200"},
        {"bus voltage below the display threshold", 4, QM03_FIELD(SOU_VBusUL), 2999, "2.999 [V]"},
        {"bus voltage at the 17-bit top", 4, QM03_FIELD(SOU_VBusUL), 131071, "131.071 [V]"},
        {"bus power in 0.01 W", 7, QM03_FIELD(SOU_PBusUS), 5, "0.05 [W]"},
        {"dispersion in 0.01 W, three decimals", 11, QM03_FIELD(SOU_DispersionPBusUS), 12345, "123.450 [W]"},
        {"battery current mA", 22, QM03_FIELD(CHA_IChargeBatt1US), 65535, "65.535 [A]"},
        {"box temperature below zero", 26, QM03_FIELD(SYS_TBoitierUS), -5, "-0.5 [°C]"},
        {"zero keeps its mask", 30, QM03_FIELD(CHA_VDebutChargeUS), 0, "0.000 [V]"},
    };
    for (const auto& c : cases) {
        ConverterRecord r;
        c.field.write(r, c.value);
        const auto cells = rawTableCells(r);
        // The raw cell must match decimalText of the value written.
        EXPECT_EQ(cells.raw[c.row], decimalText(c.value)) << c.name;
        EXPECT_EQ(cells.converted[c.row], c.expected) << c.name;
    }
}

TEST(RawTable, NoDataMarker) {
    ConverterRecord r;
    // The marker is not blanked in this table: it goes through each row's scale like any value.
    stopDataConverter(r);
    const auto cells = rawTableCells(r);
    for (std::size_t row = 0; row < rawRowCount; ++row) EXPECT_EQ(cells.raw[row], "-1") << "row " << row;
    // -1 scales to -1 × 1.5 = -1.5 rpm, to -0.001 V in millivolt rows and to -0.1 °C in the box
    // row. Row 37 (Défaut 3) and row 41 (the alarm-LED byte) have no scale and show -1.
    EXPECT_EQ(cells.converted[0], "-1.5 [RPM]");
    EXPECT_EQ(cells.converted[4], "-0.001 [V]");
    EXPECT_EQ(cells.converted[26], "-0.1 [°C]");
    EXPECT_EQ(cells.converted[37], "-1");
    EXPECT_EQ(cells.converted[41], "-1");
}

}  // namespace
}  // namespace qm03
