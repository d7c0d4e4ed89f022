#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "link/record.h"
#include "settings/catalogue.h"

namespace qm03 {
namespace {

CatalogueRow row(std::initializer_list<const char*> cells) {
    CatalogueRow r{};
    std::size_t i = 0;
    for (const char* c : cells) r[i++] = c;
    return r;
}

TEST(CatalogueParser, Cases) {
    const CatalogueRow headings = row({"Adresse", "Nom", "Description", "Min", "Max", "Defaut", "Unité", "Value",
                                       "Real value"});
    const std::string head = "Adresse\tNom\tDescription\tMin\tMax\tDefaut\tUnité\tValue\tReal value";
    struct Case {
        const char* name;
        std::string text;
        std::vector<CatalogueRow> rows;
    } cases[] = {
        {"a full row, carriage returns", head + "\r41\tCHA_VAbsCharge12VUS\tABS Voltage 12V\t0\t32988\t14300\tmV",
         {row({"41", "CHA_VAbsCharge12VUS", "ABS Voltage 12V", "0", "32988", "14300", "mV"})}},
        {"a row starting with a tab is a plain text row", head + "\r\tNotes on the next rows",
         {row({"", "Notes on the next rows"})}},
        {"three cells leave the rest empty", head + "\r29\tSYS_NoEnsembleUS\tSerial", {row({"29", "SYS_NoEnsembleUS", "Serial"})}},
        {"line feeds", head + "\n29\ta\n30\tb\n", {row({"29", "a"}), row({"30", "b"})}},
        {"carriage return line feeds", head + "\r\n29\ta\r\n30\tb\r\n", {row({"29", "a"}), row({"30", "b"})}},
        {"byte-order mark skipped", "\xEF\xBB\xBF" + head + "\r29", {row({"29"})}},
        {"byte-order mark and carriage return line feeds, as Windows' Notepad saves",
         "\xEF\xBB\xBF" + head + "\r\n29\ta\r\n30\tb\r\n", {row({"29", "a"}), row({"30", "b"})}},
        {"an empty line inside is an empty row", head + "\r29\r\r30", {row({"29"}), row({}), row({"30"})}},
        {"cells past the ninth dropped", head + "\r1\t2\t3\t4\t5\t6\t7\t8\t9\t10", {row({"1", "2", "3", "4", "5", "6", "7", "8", "9"})}},
        {"headings only", head + "\r", {}},
    };
    for (const Case& c : cases) {
        const auto parsed = parseCatalogue(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed->headings, headings) << c.name;
        EXPECT_EQ(parsed->rows, c.rows) << c.name;
    }
    EXPECT_FALSE(parseCatalogue("").has_value()) << "an empty file keeps what the table held";
    EXPECT_FALSE(parseCatalogue("\xEF\xBB\xBF").has_value());
}

// Every cell of every row, Value and Real value included: a single wrong cell fails.
TEST(Catalogue, BuiltInWhole) {
    const Catalogue expected{
        {"Adresse", "Nom", "Description", "Min", "Max", "Defaut", "Unité", "Value", "Real value"},
        {
            {"29", "SYS_NoEnsembleUS", "No de série du boitier", "0", "9999", "0", "-", "", ""},
            {"30", "SYS_NoFilleUS", "No de série carte fille", "0", "9999", "0", "-", "", ""},
            {"31", "SYS_NoPuissanceUS", "No de série carte puissance", "0", "9999", "0", "-", "", ""},
            {"33", "CHA_IChargeBattMaxUS", "Max output current", "0", "45000", "40000", "mA", "", ""},
            {"37", "CHA_PChargeBattMaxUS", "Puissance maximale acceptable en sortie du chargeur en W", "0", "800",
             "600", "W", "", ""},
            {"34", "CHA_TEchSolaireMPPTUS", "Temps d'echantillonage du MPPT solaire en ms par pas de 40ms", "40",
             "1000", "120", "ms", "", ""},
            {"35", "CHA_IncrSolaireMPPTUS", "Valeur d'incrément de perturbation MPPT solaire", "0", "100", "5", "-",
             "", ""},
            {"36", "CHA_KPropSolaireMPPTUS", "Coefficient proportionnel de regulation MPPT solaire", "0", "65535", "0",
             "-", "", ""},
            {"74", "CHA_SelectionMPPTHydroUS", "Selection du mode MPPT pour l'hydrogénérateur", "0", "3", "5", "-", "",
             ""},
            {"75", "CHA_TEchHydroMPPTUS", "Temps d'echantillonage du MPPT hydro en ms par pas de 40ms", "40", "1000",
             "120", "ms", "", ""},
            {"76", "CHA_IncrHydroMPPTUS", "Valeur d'incrément de perturbation MPPT hydro", "0", "100", "5", "-", "",
             ""},
            {"77", "CHA_KPropHydroMPPTUS", "Coefficient proportionnel de regulation MPPT hydro", "0", "65535", "0", "-",
             "", ""},
            {"41", "CHA_VAbsCharge12VUS", "ABS Voltage 12V", "0", "32988", "14300", "mV", "", ""},
            {"42", "CHA_VAbsCharge24VUS", "ABS Voltage 24V", "0", "32988", "28600", "mV", "", ""},
            {"44", "CHA_VChargeFloat12VUS", "FLOAT Voltage 12V", "0", "32988", "13800", "mV", "", ""},
            {"45", "CHA_VChargeFloat24VUS", "FLOAT Voltage 24V", "0", "32988", "27600", "mV", "", ""},
            {"47", "CHA_VDecharge12VUS", "Reset-To-Abs Voltage 12V", "0", "32988", "12800", "mV", "", ""},
            {"48", "CHA_VDecharge24VUS", "Reset-To-Abs Voltage 24V", "0", "32988", "25600", "mV", "", ""},
            {"38", "CHA_TempsAbsUS", "ABS cycle duration", "0", "2000", "360", "min", "", ""},
            {"70", "CHA_TempsResetUS", "Min Reset-To-Abs duration", "0", "1200", "300", "s", "", ""},
            {"62", "SYS_TemperatureMaxUS", "Max box internal temperature", "0", "1000", "800", "0,1°C", "", ""},
            {"98", "COM_protocoleRS485", "Selection du protocole RS485", "0", "2", "0", "-", "", ""},
        }};
    const Catalogue& actual = builtInCatalogue();
    EXPECT_EQ(actual.headings, expected.headings);
    ASSERT_EQ(actual.rows.size(), expected.rows.size());
    for (std::size_t i = 0; i < expected.rows.size(); ++i) EXPECT_EQ(actual.rows[i], expected.rows[i]) << "row " << i;
}

TEST(Catalogue, DescriptionTooltips) {
    const struct {
        const char* address;
        const char* tooltip;
    } cases[] = {
        {"41", "Absorbtion voltage in 12V mode : \rDefault/Gel: 14.30V\rLead Acid/AGM1: 14.40V\rAGM2: 14.40V"},
        {"42", "Absorbtion voltage in 24V mode : \rDefault/Gel: 28.60V\rLead Acid/AGM1: 28.80V\rAGM2: 28.80V"},
        {"44", "Floating voltage in 12V mode : \rDefault/Gel: 13.80V\rLead Acid/AGM1: 13.45V\rAGM2: 13.50V"},
        {"45", "Floating voltage in 24V mode : \rDefault/Gel: 27.60V\rLead Acid/AGM1: 26.90V\rAGM2: 27.00V"},
        {"43", "edit value"},
        {"41.5", "edit value"},
        {"", "edit value"},
        {"abc", "edit value"},
    };
    for (const auto& c : cases) EXPECT_EQ(descriptionTooltip(c.address), c.tooltip) << c.address;
}

TEST(Catalogue, FactoryFileWinsOverEndUserFileOverBuiltIn) {
    using State = CatalogueFile::State;
    const CatalogueFile missing{};
    const CatalogueFile endUser{State::Read, "h\r41\tend user"};
    const CatalogueFile factory{State::Read, "h\r42\tfactory"};
    const CatalogueFile unreadable{State::Unreadable, ""};
    const CatalogueFile empty{State::Read, ""};
    const std::string builtIn = cell(builtInCatalogue().rows[0], SettingsColumn::Address);
    const struct {
        const char* name;
        const CatalogueFile& endUser;
        const CatalogueFile& factory;
        std::string firstAddress;
        bool message;
    } cases[] = {
        {"no file: built-in", missing, missing, builtIn, false},
        {"end-user file only", endUser, missing, "41", false},
        {"factory file only", missing, factory, "42", false},
        {"both: factory", endUser, factory, "42", false},
        {"unreadable end-user file: message, built-in kept", unreadable, missing, builtIn, true},
        {"unreadable end-user file, factory file read", unreadable, factory, "42", true},
        {"unreadable factory file: end-user kept, no message", endUser, unreadable, "41", false},
        {"empty factory file: end-user kept", endUser, empty, "41", false},
    };
    for (const auto& c : cases) {
        const CatalogueChoice choice = chooseCatalogue(c.endUser, c.factory);
        EXPECT_EQ(cell(choice.catalogue.rows.at(0), SettingsColumn::Address), c.firstAddress) << c.name;
        EXPECT_EQ(choice.message.has_value(), c.message) << c.name;
        if (c.message) {
            EXPECT_EQ(*choice.message, "Error accessing file eeprom_usine.txt.") << c.name;
        }
    }
}

}  // namespace
}  // namespace qm03

namespace qm03 {
namespace {

std::string readText(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// The factory catalogue shipped beside the resources: every settings address of the
// record once, with a unit the table knows and a default within its limits.
TEST(Catalogue, ShippedFactoryCatalogueCoversEverySetting) {
    const auto catalogue = parseCatalogue(readText(QM03_SOURCE_DIR "/catalogues/eeprom_usine.txt"));
    ASSERT_TRUE(catalogue.has_value());
    EXPECT_EQ(catalogue->headings, builtInCatalogue().headings);

    std::vector<int> expected;
    for (int a = 29; a <= 121; ++a) {
        if (settingValue(ConverterRecord{}, a)) expected.push_back(a);
    }
    std::vector<int> listed;
    const std::vector<std::string> units = {"mV", "mA", "W", "0,1°C", "0,1Hz", "ms", "s", "min", "Ah", "-"};
    for (const CatalogueRow& row : catalogue->rows) {
        const std::string& address = cell(row, SettingsColumn::Address);
        listed.push_back(std::stoi(address));
        for (SettingsColumn c : {SettingsColumn::Name, SettingsColumn::Description, SettingsColumn::Min,
                                 SettingsColumn::Max, SettingsColumn::Default}) {
            EXPECT_FALSE(cell(row, c).empty()) << address;
        }
        EXPECT_NE(std::find(units.begin(), units.end(), cell(row, SettingsColumn::Unit)), units.end()) << address;
        const int min = std::stoi(cell(row, SettingsColumn::Min));
        const int max = std::stoi(cell(row, SettingsColumn::Max));
        const int fallback = std::stoi(cell(row, SettingsColumn::Default));
        EXPECT_TRUE(min <= fallback && fallback <= max && max <= 65535) << address;
    }
    EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace qm03
