// The window in French. This program runs with LANG=fr_FR.UTF-8 (see CMakeLists.txt),
// as on a French desktop; the other window tests run without, and stay English.
#include <QGroupBox>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>

#include "app/language.h"
#include "app/menu_bar.h"
#include "app/status_page.h"
#include "harness.h"

namespace qm03app::test {

namespace {

// Collects the texts of the menu bar's top-level actions, in order, mnemonic ampersands included.
QStringList menuTitles(MainWindow& w) {
    QStringList titles;
    for (const QAction* menu : w.menuBar()->actions()) titles << menu->text();
    return titles;
}

// Takes the first menu on the bar and collects its item texts, skipping separators, so the
// comparison ignores how items are grouped.
QStringList fileMenuItems(MainWindow& w) {
    QStringList items;
    for (const QAction* item : w.menuBar()->actions().front()->menu()->actions()) {
        if (!item->isSeparator()) items << item->text();
    }
    return items;
}

// The object name must match: findChild returns null otherwise, and the count call would
// dereference it.
QStringList tabCaptions(MainWindow& w) {
    const auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("pageTabs"));
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
    return captions;
}

// Looks up a control by type and object name and returns its text; the same null rule as for the
// tabs applies to the name.
template <typename Control>
QString textOf(MainWindow& w, const char* name) {
    return w.findChild<Control*>(QString::fromLatin1(name))->text();
}

// Every lamp lit, with several bits in one: each bit's text is translated on its own.
QStringList lampTexts(MainWindow& w) {
    // computeIndicators takes six fault values and one further value. showStatus then fills the
    // status page, and each lamp's text is read back in lamp order.
    qm03::StatusSnapshot snapshot;
    snapshot.indicators = qm03::computeIndicators({0b1, 0b11, 0b1, 0b1000100, 0b10, 0b11001}, 0b10000101);
    w.statusPage().showStatus(snapshot);
    QStringList texts;
    for (std::size_t i = 0; i < qm03::indicatorCount; ++i) texts << w.statusPage().lamp(i).text;
    return texts;
}

// A device that is gone when Connect is pressed.
FakeMessages failedOpenNotice() {
    // The listed device path does not exist, so Connect fails to open it. The messages are
    // returned by copy before the harness and its window are destroyed.
    WindowHarness h;
    h.ports.devices = {{"ttyGone", "/nonexistent/ttyGone"}};
    // The port list is refreshed so the window holds the fake device before Connect is pressed.
    h.window.session().refreshPortList();
    ui(h.window).pressConnect();
    return h.messages;
}

}  // namespace

class TranslationTest : public QObject {
    Q_OBJECT
private slots:
    void languageFollowsTheSystemUnlessAsked();
    void frenchSystemGivesAFrenchWindow();
    void langEnGivesEnglishOnAFrenchSystem();
};

void TranslationTest::languageFollowsTheSystemUnlessAsked() {
    // The environment's LANG reaches the system locale.
    QCOMPARE(QLocale::system().language(), QLocale::French);

    // An empty optional means no language was asked for, so the locale decides.
    const std::optional<Language> none;
    const struct {
        std::optional<Language> asked;
        const char* system;
        Language expected;
    } cases[] = {
        {none, "fr_FR", Language::French},   {none, "fr_CA", Language::French},
        {none, "en_US", Language::English},  {none, "C", Language::English},
        {none, "de_DE", Language::English},  {Language::English, "fr_FR", Language::English},
        {Language::French, "en_GB", Language::French}, {Language::French, "C", Language::French},
    };
    // With nothing asked, only French locales give French, whatever the region, and C, English or
    // any other language falls back to English. An asked language wins over any locale.
    for (const auto& c : cases) {
        QCOMPARE(chosenLanguage(c.asked, QLocale(QString::fromLatin1(c.system))), c.expected);
    }

    QCOMPARE(languageNamed(QStringLiteral("en")), std::optional<Language>(Language::English));
    QCOMPARE(languageNamed(QStringLiteral("fr")), std::optional<Language>(Language::French));
    // languageNamed accepts only the exact lowercase codes "en" and "fr". An empty string, another
    // language, upper case, a region suffix or a full name all give no language.
    for (const char* unknown : {"", "de", "FR", "fr_FR", "english"}) {
        QCOMPARE(languageNamed(QString::fromLatin1(unknown)), none);
    }
}

void TranslationTest::frenchSystemGivesAFrenchWindow() {
    Translations translations;
    // The system's choice, French here, is loaded before the harness builds the window. The
    // Translations object lives until the end of the test.
    QVERIFY(translations.use(chosenLanguage(std::nullopt)));
    WindowHarness h;
    MainWindow& w = h.window;

    QCOMPARE(w.windowTitle(), QStringLiteral("Outil de diagnostic QM-03"));
    QCOMPARE(menuTitles(w), QStringList({"&Fichier", "&Édition", "&Affichage"}));
    QCOMPARE(fileMenuItems(w),
             QStringList({"Connecter un &autre convertisseur…", "&Enregistrer les réglages (après une lecture des réglages)",
                          "&Charger des réglages…", "Co&mparer avec un fichier…", "&Publication…",
                          "pas de publication", "Ouvrir un &journal…", "&Quitter"}));
    QCOMPARE(tabCaptions(w), QStringList({"État", "Réglages", "Firmware", "Données brutes"}));
    QCOMPARE(QStringList({textOf<QLabel>(w, "portLabel"), textOf<QPushButton>(w, "connectButton"),
                          textOf<QCheckBox>(w, "recordBox"), textOf<QPushButton>(w, "readSettingsButton"),
                          textOf<QPushButton>(w, "writeSettingsButton")}),
             QStringList({"Port série", "Connecter", "Enregistrer", "Lire les réglages", "Écrire les réglages"}));
    QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("warningsGroup"))->title(), QStringLiteral("Avertissements et erreurs"));
    QStringList captions;
    for (const char* name : {"inputVoltageName", "outputVoltage1Name", "outputCurrent1Name", "outputVoltage2Name",
                             "outputCurrent2Name", "powerName", "boxTemperatureName", "generatorSpeedName"}) {
        captions << textOf<QLabel>(w, name);
    }
    QCOMPARE(captions, QStringList({"Tension d'entrée [V]", "Tension sortie 1 [V]", "Courant sortie 1 [A]",
                                    "Tension sortie 2 [V]", "Courant sortie 2 [A]", "Puissance [W]",
                                    "Temp. boîtier [°C]", "Tr/min"}));
    // Each bit's text is translated on its own and joined with the same " ;" and "; " separators
    // as in English, so lamp texts keep their shape across languages.
    QCOMPARE(lampTexts(w), QStringList({"COURT-CIRCUIT INTERNE ;", "COHÉRENCE DES RÉGLAGES ;INTÉGRITÉ DES RÉGLAGES",
                                        "ALERTE CALIBRATION ;", "PAS DE BATT#1 ;TENSION BATT INCOHÉRENTE",
                                        "SURCHAUFFE ;", "HYDRO HAUT ;PAS DE SOURCE ;SURPUISSANCE ",
                                        "Tension ABS atteinte; Frein ok; Frein impossible; "}));
    // Hidden columns are skipped, so only the three visible headings are compared.
    auto* settings = w.findChild<QTableWidget*>(QStringLiteral("settingsTable"));
    QStringList headings;
    for (int c = 0; c < settings->columnCount(); ++c) {
        if (!settings->isColumnHidden(c)) headings << settings->horizontalHeaderItem(c)->text();
    }
    QCOMPARE(headings, QStringList({"Description", "Valeur", "Valeur réelle"}));

    // A feature whose plugin is missing says so, naming it.
    w.menus().trendsAction->trigger();
    // The message names the missing module by its full path, here under a folder that does not
    // exist, and says how to get it back.
    QCOMPARE(h.messages.texts, QStringList({"La fenêtre Tendances n'est pas disponible : son module "
                                            "/nonexistent-plugins/qm03-trends.so est absent. Réinstallez "
                                            "qm03-diagnostic pour le retrouver."}));

    // Runs after the French translations are loaded, so both the notice and its remedy come out in
    // French.
    const FakeMessages notice = failedOpenNotice();
    QCOMPARE(notice.texts, QStringList({"La connexion série n'a pas pu être ouverte."}));
    QCOMPARE(notice.remedies, QStringList({"Le périphérique /nonexistent/ttyGone n'est plus là : son adaptateur a été "
                                           "débranché. Rebranchez-le, choisissez son port dans la liste et appuyez "
                                           "sur Connecter."}));
}

void TranslationTest::langEnGivesEnglishOnAFrenchSystem() {
    Translations translations;
    // French is loaded first, as the system would choose it; the second use replaces it rather
    // than adding to it, so the window comes out in English.
    QVERIFY(translations.use(Language::French));
    QVERIFY(translations.use(chosenLanguage(Language::English)));  // --lang en replaces the system's French
    WindowHarness h;
    MainWindow& w = h.window;

    QCOMPARE(w.windowTitle(), QStringLiteral("QM-03 Diagnostic tool"));
    QCOMPARE(menuTitles(w), QStringList({"&File", "&Edit", "&View"}));
    QCOMPARE(tabCaptions(w), QStringList({"Status", "Settings", "Firmware", "Raw Data"}));
    QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("warningsGroup"))->title(), QStringLiteral("Warnings and Errors"));
    QCOMPARE(lampTexts(w), QStringList({"INTERNAL SHORT ;", "SETTINGS CONSISTENCY ;SETTINGS INTEGRITY", "WARNING CALIB ;",
                                        "NO BATT#1 ;BATT VOLTAGE MISMATCH", "OVER TEMPERATURE ;",
                                        "HYDRO HIGH ;NO SOURCE ;OVERPOWER ", "ABS volt. reached; BRAKE ok; BRAKE impossible; "}));
    // The same failing device as in the French test now gives the English notice and remedy.
    const FakeMessages notice = failedOpenNotice();
    QCOMPARE(notice.texts, QStringList({"The serial connection could not be opened."}));
    QCOMPARE(notice.remedies, QStringList({"The device /nonexistent/ttyGone is no longer there: its adapter was "
                                           "unplugged. Plug it in again, choose its port in the list and press "
                                           "Connect."}));
}

}  // namespace qm03app::test

QTEST_MAIN(qm03app::test::TranslationTest)
#include "translation_test.moc"
