#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/csv_lines.h"

namespace qm03 {
namespace {

const std::vector<std::string> kRowNames = {
    "RPM hydro", "Tension hydro", "Commande hydro", "Puissance bus théorique", "Tension bus",
    "Courant bus", "Source", "Power (W)", "PV Voltage (V)", "PV command", "Consigne Vbus",
    "Dispersion Pbus", "PWMFbIn1", "PWMFbOut1", "PWMMonOut1", "VMonOut1", "PWMFbIn2",
    "PWMFbOut2", "PWMMonOut2", "VMonOut2", "Batt 1 Voltage (mV)", "Batt 2 Voltage (mV)",
    "Batt 1 Current (mA)", "Batt 2 Current (mA)", "SignauxSRVO", "Battery detected 12/24",
    "Box temp (°C)", "Calib14", "Calib34", "Tension Charge", "Tension Début charge",
    "Compteur charge", "Consigne chargeur", "charge monitor", "Défaut 0", "Défaut 1",
    "Défaut 2", "Défaut 3", "Défaut 4", "Défaut 5", "Etat LED charge", "Defaut alarme LED"};

TEST(LogCsvFileName, DatePortAndPadding) {
    EXPECT_EQ(csvFileName(2024, 3, 7, 0), "2024_03_07_LogNorvane_COM0.csv");
    EXPECT_EQ(csvFileName(2025, 12, 31, 12), "2025_12_31_LogNorvane_COM12.csv");
    EXPECT_EQ(csvFileName(10000, 1, 1, 3), "10000_01_01_LogNorvane_COM3.csv");
}

TEST(LogCsvHeader, WholeLineInEachMode) {
    ASSERT_EQ(kRowNames.size(), 42u);
    EXPECT_EQ(csvHeaderLine(kRowNames, false),
              "  time  ; RPM hydro; data 1; data 2; data 3; data 4; data 5; data 6; Power (W)"
              "; PV Voltage (V); PV command; data 10; data 11; data 12; data 13; data 14; data 15"
              "; data 16; data 17; data 18; data 19; Batt 1 Voltage (mV); Batt 2 Voltage (mV)"
              "; Batt 1 Current (mA); Batt 2 Current (mA); data 24; Battery detected 12/24"
              "; Box temp (°C); data 27; data 28; data 29; data 30; data 31; data 32; data 33"
              "; data 34; data 35; data 36; data 37; data 38; data 39; data 40; data 41;");
    EXPECT_EQ(csvHeaderLine(kRowNames, true),
              "  time  ; data 0; data 1; data 2; data 3; data 4; data 5; data 6; data 7; data 8"
              "; data 9; data 10; data 11; data 12; data 13; data 14; data 15; data 16; data 17"
              "; data 18; data 19; data 20; data 21; data 22; data 23; data 24; data 25; data 26"
              "; data 27; data 28; data 29; data 30; data 31; data 32; data 33; data 34; data 35"
              "; data 36; data 37; data 38; data 39; data 40; data 41;");
}

TEST(LogCsvDataLine, UnitCut) {
    struct Case {
        const char* name;
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {"unit keeps the blank before it", "12.345 [V]", "12.345 "},
        {"bare number whole", "1", "1"},
        {"no-data marker whole", "-1", "-1"},
        {"bracket without blank before it whole", "12.345[V]", "12.345[V]"},
        {"cut at the first blank-bracket", "1 [a] [b]", "1 "},
        {"empty text", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(csvValueField(c.text), c.field) << c.name;
    }
}

TEST(LogCsvDataLine, TimeThenEveryValueThenFinalSemicolon) {
    const std::vector<std::string> values = {"12.345 [V]", "1", "-1.5 [RPM]"};
    EXPECT_EQ(csvDataLine("14:03:59", values), "14:03:59;12.345 ;1;-1.5 ;");
}

}  // namespace
}  // namespace qm03
