#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace qm03app {

std::optional<Language> languageNamed(const QString& value) {
    if (value == QLatin1String("en")) return Language::English;
    if (value == QLatin1String("fr")) return Language::French;
    return std::nullopt;
}

Language chosenLanguage(const std::optional<Language>& asked, const QLocale& system) {
    if (asked) return *asked;
    return system.language() == QLocale::French ? Language::French : Language::English;
}

Translations::~Translations() { removeAll(); }

void Translations::removeAll() {
    if (programInstalled_) QCoreApplication::removeTranslator(&program_);
    if (qtInstalled_) QCoreApplication::removeTranslator(&qt_);
    programInstalled_ = qtInstalled_ = false;
}

bool Translations::use(Language language) {
    removeAll();
    if (language == Language::English) return true;
    // Built into the program, so an installed copy needs no file beside it.
    if (program_.load(QStringLiteral(":/i18n/qm03-diagnostic_fr.qm"))) {
        programInstalled_ = QCoreApplication::installTranslator(&program_);
    }
    if (qt_.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qtInstalled_ = QCoreApplication::installTranslator(&qt_);
    }
    return programInstalled_;
}

}  // namespace qm03app
