#include <gtest/gtest.h>

#include "common/text.h"
#include "display/raw_table.h"
#include "link/requests.h"

namespace qm03 {
namespace {

TEST(RawTable, NamesAndHeadings) {
    const auto names = rawRowNames();
    EXPECT_EQ(names[0], "RPM hydro");
    EXPECT_EQ(names[3], "Puissance bus théorique");
    EXPECT_EQ(names[26], "Box temp (°C)");
    EXPECT_EQ(names[34], "Défaut 0");
    EXPECT_EQ(names[39], "Défaut 5");
    EXPECT_EQ(names[41], "Defaut alarme LED");
    EXPECT_EQ(rawTableHeadings[0], "Nom");
    EXPECT_EQ(rawTableHeadings[1], " ");
    EXPECT_EQ(rawTableHeadings[2], "Valeur Réelle");
}

// Distinct values in every field: a row wired to the wrong field shows up.
TEST(RawTable, EachRowReadsItsOwnField) {
    ConverterRecord r;
    r.SOU_FHydroUS = 1000;
    r.SOU_VHydroUS = 1001;
    r.SOU_CdeHydroUC = 1002;
    r.SOU_PBusTheoriqueUS = 1003;
    r.SOU_VBusUL = 1004;
    r.SOU_IBusUS = 1005;
    r.SOU_SourceActiveUC = 1006;
    r.SOU_PBusUS = 1007;
    r.SOU_VPanneauUL = 1008;
    r.SOU_CdePanneauUC = 1009;
    r.CHA_ConsigneVbusUL = 1010;
    r.SOU_DispersionPBusUS = 1011;
    r.CHA_PWMFbIn1US = 1012;
    r.CHA_PWMFbOut1US = 1013;
    r.CHA_PWMMonOut1US = 1014;
    r.CHA_VMonOut1US = 1015;
    r.CHA_PWMFbIn2US = 1016;
    r.CHA_PWMFbOut2US = 1017;
    r.CHA_PWMMonOut2US = 1018;
    r.CHA_VMonOut2US = 1019;
    r.CHA_VChargeBatt1US = 1020;
    r.CHA_VChargeBatt2US = 1021;
    r.CHA_IChargeBatt1US = 1022;
    r.CHA_IChargeBatt2US = 1023;
    r.CHA_SignauxSRVOUC = 1024;
    r.SOU_TypeBatterieUC = 1025;
    r.SYS_TBoitierUS = 1026;
    r.SYS_Calib14US = 1027;
    r.SYS_Calib34US = 1028;
    r.CHA_VChargeUS = 1029;
    r.CHA_VDebutChargeUS = 1030;
    r.CHA_CompteurChargeUS = 1031;
    r.CHA_CdeChargeurUC = 1032;
    r.CHA_ChargeMonitorUC = 1033;
    r.DEF_DefautUC = {1034, 1035, 1036, 1037, 1038, 1039};
    r.COM_EtatLEDChargeUC = 1040;
    r.DEF_DefautAlarmeLedUC = 1041;

    const auto cells = rawTableCells(r);
    for (std::size_t row = 0; row < rawRowCount; ++row) {
        EXPECT_EQ(cells.raw[row], decimalText(1000 + static_cast<i64>(row))) << "row " << row;
    }
}

struct ConvertedCase {
    const char* name;
    std::size_t row;
    i64 value;
    const char* expected;
};

TEST(RawTable, ConvertedColumn) {
    const ConvertedCase cases[] = {
        {"speed x 1.5", 0, 101, "151.5 [RPM]"},
        {"hydro voltage mV", 1, 24567, "24.567 [V]"},
        {"decimal row repeats the raw text", 2, 200, "200"},
        {"theoretical power is not scaled", 3, 250, "250.0 [W]"},
        {"bus voltage below the display threshold", 4, 2999, "2.999 [V]"},
        {"bus voltage above 16 bits", 4, 70536, "70.536 [V]"},
        {"bus power in 0.01 W", 7, 12345, "123.45 [W]"},
        {"dispersion in 0.01 W, three decimals", 11, 12345, "123.450 [W]"},
        {"battery current mA", 22, 4000, "4.000 [A]"},
        {"box temperature in 0.1 degrees", 26, 253, "25.3 [°C]"},
        {"charge start voltage", 30, 13200, "13.200 [V]"},
    };
    for (const auto& c : cases) {
        ConverterRecord r;
        const RawField& field = rawRows()[c.row].field;
        if (field.member) r.*field.member = c.value; else r.DEF_DefautUC[field.faultIndex] = c.value;
        const auto cells = rawTableCells(r);
        EXPECT_EQ(cells.raw[c.row], decimalText(c.value)) << c.name;
        EXPECT_EQ(cells.converted[c.row], c.expected) << c.name;
    }
}

TEST(RawTable, NoDataMarker) {
    ConverterRecord r;
    stopDataConverter(r);
    const auto cells = rawTableCells(r);
    for (std::size_t row = 0; row < rawRowCount; ++row) EXPECT_EQ(cells.raw[row], "-1") << "row " << row;
    EXPECT_EQ(cells.converted[0], "-1.5 [RPM]");
    EXPECT_EQ(cells.converted[4], "-0.001 [V]");
    EXPECT_EQ(cells.converted[26], "-0.1 [°C]");
    EXPECT_EQ(cells.converted[37], "-1");
    EXPECT_EQ(cells.converted[41], "-1");
}

}  // namespace
}  // namespace qm03
