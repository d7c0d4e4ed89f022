// The window's language: French when the system's is French or --lang fr says so,
// English otherwise. qm03 has no translation: it stays English, as command-line tools do.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <optional>

namespace qm03app {

enum class Language { English, French };

// The value of --lang ("en" or "fr"); nullopt for anything else.
std::optional<Language> languageNamed(const QString& value);

// --lang's value when given (empty when not), else the system's language.
Language chosenLanguage(const std::optional<Language>& asked, const QLocale& system = QLocale::system());

// The program's translation and Qt's own (its standard dialogs, when the system has it),
// installed into the application while this lives.
class Translations {
public:
    Translations() = default;
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;
    ~Translations();

    // False when the program's own translation could not be loaded.
    bool use(Language language);

private:
    void removeAll();

    QTranslator program_;
    QTranslator qt_;
    bool programInstalled_ = false;
    bool qtInstalled_ = false;
};

}  // namespace qm03app
