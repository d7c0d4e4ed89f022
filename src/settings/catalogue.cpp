#include "settings/catalogue.h"

#include "common/text.h"

namespace qm03 {

namespace {

CatalogueRow splitCells(std::string_view line) {
    CatalogueRow row{};
    std::size_t column = 0;
    while (column < settingsColumnCount) {
        const std::size_t tab = line.find('\t');
        row[column++] = std::string(line.substr(0, tab));
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    return row;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::optional<Catalogue> parseCatalogue(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
    const std::vector<std::string_view> lines = splitLines(text);
    if (lines.empty()) return std::nullopt;

    Catalogue catalogue;
    catalogue.headings = splitCells(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) catalogue.rows.push_back(splitCells(lines[i]));
    return catalogue;
}

const Catalogue& builtInCatalogue() {
    // Address, name, description, min, max, default, unit; display and read order.
    static const Catalogue catalogue{
        // Marked so the window can show them in its language; a file's own headings that match
        // these are shown so too.
        {QT_TRANSLATE_NOOP("qm03", "Adresse"), QT_TRANSLATE_NOOP("qm03", "Nom"), QT_TRANSLATE_NOOP("qm03", "Description"),
         QT_TRANSLATE_NOOP("qm03", "Min"), QT_TRANSLATE_NOOP("qm03", "Max"), QT_TRANSLATE_NOOP("qm03", "Defaut"),
         QT_TRANSLATE_NOOP("qm03", "Unité"), QT_TRANSLATE_NOOP("qm03", "Value"), QT_TRANSLATE_NOOP("qm03", "Real value")},
        {
            {"29", "SYS_NoEnsembleUS", "No de série du boitier", "0", "9999", "0", "-"},
            {"30", "SYS_NoFilleUS", "No de série carte fille", "0", "9999", "0", "-"},
            {"31", "SYS_NoPuissanceUS", "No de série carte puissance", "0", "9999", "0", "-"},
            {"33", "CHA_IChargeBattMaxUS", "Max output current", "0", "45000", "40000", "mA"},
            {"37", "CHA_PChargeBattMaxUS", "Puissance maximale acceptable en sortie du chargeur en W", "0", "800",
             "600", "W"},
            {"34", "CHA_TEchSolaireMPPTUS", "Temps d'echantillonage du MPPT solaire en ms par pas de 40ms", "40",
             "1000", "120", "ms"},
            {"35", "CHA_IncrSolaireMPPTUS", "Valeur d'incrément de perturbation MPPT solaire", "0", "100", "5", "-"},
            {"36", "CHA_KPropSolaireMPPTUS", "Coefficient proportionnel de regulation MPPT solaire", "0", "65535", "0",
             "-"},
            // The default above the maximum is the catalogue's own; nothing compares them.
            {"74", "CHA_SelectionMPPTHydroUS", "Selection du mode MPPT pour l'hydrogénérateur", "0", "3", "5", "-"},
            {"75", "CHA_TEchHydroMPPTUS", "Temps d'echantillonage du MPPT hydro en ms par pas de 40ms", "40", "1000",
             "120", "ms"},
            {"76", "CHA_IncrHydroMPPTUS", "Valeur d'incrément de perturbation MPPT hydro", "0", "100", "5", "-"},
            {"77", "CHA_KPropHydroMPPTUS", "Coefficient proportionnel de regulation MPPT hydro", "0", "65535", "0",
             "-"},
            {"41", "CHA_VAbsCharge12VUS", "ABS Voltage 12V", "0", "32988", "14300", "mV"},
            {"42", "CHA_VAbsCharge24VUS", "ABS Voltage 24V", "0", "32988", "28600", "mV"},
            {"44", "CHA_VChargeFloat12VUS", "FLOAT Voltage 12V", "0", "32988", "13800", "mV"},
            {"45", "CHA_VChargeFloat24VUS", "FLOAT Voltage 24V", "0", "32988", "27600", "mV"},
            {"47", "CHA_VDecharge12VUS", "Reset-To-Abs Voltage 12V", "0", "32988", "12800", "mV"},
            {"48", "CHA_VDecharge24VUS", "Reset-To-Abs Voltage 24V", "0", "32988", "25600", "mV"},
            {"38", "CHA_TempsAbsUS", "ABS cycle duration", "0", "2000", "360", "min"},
            {"70", "CHA_TempsResetUS", "Min Reset-To-Abs duration", "0", "1200", "300", "s"},
            {"62", "SYS_TemperatureMaxUS", "Max box internal temperature", "0", "1000", "800", "0,1°C"},
            {"98", "COM_protocoleRS485", "Selection du protocole RS485", "0", "2", "0", "-"},
        }};
    return catalogue;
}

std::string descriptionTooltip(std::string_view addressCell) {
    struct BatteryTip {
        double address;
        const char* text;
    };
    static constexpr BatteryTip tips[] = {
        {41, QT_TRANSLATE_NOOP("qm03", "Absorbtion voltage in 12V mode : \rDefault/Gel: 14.30V\rLead Acid/AGM1: 14.40V\rAGM2: 14.40V")},
        {42, QT_TRANSLATE_NOOP("qm03", "Absorbtion voltage in 24V mode : \rDefault/Gel: 28.60V\rLead Acid/AGM1: 28.80V\rAGM2: 28.80V")},
        {44, QT_TRANSLATE_NOOP("qm03", "Floating voltage in 12V mode : \rDefault/Gel: 13.80V\rLead Acid/AGM1: 13.45V\rAGM2: 13.50V")},
        {45, QT_TRANSLATE_NOOP("qm03", "Floating voltage in 24V mode : \rDefault/Gel: 27.60V\rLead Acid/AGM1: 26.90V\rAGM2: 27.00V")},
    };
    const double address = numericValue(addressCell);
    for (const BatteryTip& tip : tips) {
        if (address == tip.address) return tip.text;
    }
    return QT_TRANSLATE_NOOP("qm03", "edit value");
}

CatalogueChoice chooseCatalogue(const CatalogueFile& endUser, const CatalogueFile& factory) {
    CatalogueChoice choice{builtInCatalogue(), std::nullopt};
    if (endUser.state == CatalogueFile::State::Unreadable) choice.message = std::string(catalogueErrorText);
    for (const CatalogueFile* file : {&endUser, &factory}) {
        if (file->state != CatalogueFile::State::Read) continue;
        if (auto parsed = parseCatalogue(file->text)) choice.catalogue = std::move(*parsed);
    }
    return choice;
}

}  // namespace qm03
