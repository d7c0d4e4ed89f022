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

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1) {
        fields.push_back(line.substr(start, semi - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

TEST(LogCsvFileName, DatePortAndPadding) {
    EXPECT_EQ(csvFileName(2024, 3, 7, 0), "2024_03_07_LogNorvane_COM0.csv");
    EXPECT_EQ(csvFileName(2025, 12, 31, 12), "2025_12_31_LogNorvane_COM12.csv");
    EXPECT_EQ(csvFileName(10000, 1, 1, 3), "10000_01_01_LogNorvane_COM3.csv");
}

TEST(LogCsvHeader, EndUserNamesTenRowsAndNumbersTheRest) {
    ASSERT_EQ(kRowNames.size(), 42u);
    const std::string header = csvHeaderLine(kRowNames, false);
    const auto fields = splitFields(header);
    ASSERT_EQ(fields.size(), 44u);  // time, 42 rows, empty after the final ";"
    EXPECT_EQ(fields[0], "  time  ");
    EXPECT_EQ(fields[1], " RPM hydro");
    EXPECT_EQ(fields[2], " data 1");
    EXPECT_EQ(fields[8], " Power (W)");
    EXPECT_EQ(fields[25], " data 24");
    EXPECT_EQ(fields[26], " Battery detected 12/24");
    EXPECT_EQ(fields[27], " Box temp (°C)");
    EXPECT_EQ(fields[28], " data 27");
    EXPECT_EQ(fields[42], " data 41");
    EXPECT_EQ(fields[43], "");
    EXPECT_EQ(header.back(), ';');
}

TEST(LogCsvHeader, FactoryNumbersEveryRow) {
    const auto fields = splitFields(csvHeaderLine(kRowNames, true));
    ASSERT_EQ(fields.size(), 44u);
    EXPECT_EQ(fields[0], "  time  ");
    for (std::size_t row = 0; row < 42; ++row) {
        EXPECT_EQ(fields[row + 1], " data " + std::to_string(row));
    }
    EXPECT_EQ(fields[43], "");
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
