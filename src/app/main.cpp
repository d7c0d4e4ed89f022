// Start-up: the application object with its version, the command line, the one window.
#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

#include "app/app_info.h"
#include "app/environment.h"
#include "app/language.h"
#include "app/main_window.h"
#include "engine/signal_watch.h"

namespace {

void nameTheApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("qm03-diagnostic"));
    QCoreApplication::setApplicationVersion(qm03app::appVersionText());
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Help and the version are answered on the terminal. Mistakes are reported later, once
// the window system has taken its own options (-platform, -style) off the command line.
bool asksForText(QCommandLineParser& parser, const QStringList& arguments) {
    parser.parse(arguments);
    const QStringList asked = parser.optionNames();
    for (const char* name : {"h", "help", "?", "help-all", "v", "version"}) {
        if (asked.contains(QLatin1String(name))) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    nameTheApplication();
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", "Diagnostic and configuration tool for the QM-03 converter."));
    parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QCoreApplication::translate("main", "Also list serial DEVICE (a path such as /dev/pts/3) after the system's ports. Repeatable."),
        QStringLiteral("DEVICE"));
    parser.addOption(portOption);
    const QCommandLineOption langOption(
        QStringLiteral("lang"),
        QCoreApplication::translate("main", "The window's language: en (English) or fr (French); the system's by default."),
        QStringLiteral("LANGUAGE"));
    parser.addOption(langOption);

    if (asksForText(parser, argumentsOf(argc, argv))) {
        // No window system is touched, so this works on a machine without a display.
        QCoreApplication app(argc, argv);
        if (parser.isSet(versionOption)) parser.showVersion();  // exits
        parser.showHelp();                                      // exits
    }

    QApplication app(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("qm03-diagnostic"));
    parser.process(app);
    // A mistyped language is refused like any other mistake on the command line, so a
    // launcher or script that asks for one never silently gets another.
    std::optional<qm03app::Language> asked;
    if (parser.isSet(langOption)) {
        asked = qm03app::languageNamed(parser.value(langOption));
        if (!asked) {
            std::fprintf(stderr, "qm03-diagnostic: unknown language \"%s\" for --lang: give en or fr.\n",
                         qPrintable(parser.value(langOption)));
            return 2;
        }
    }
    qm03app::Translations translations;
    translations.use(qm03app::chosenLanguage(asked));
    QApplication::setApplicationDisplayName(QCoreApplication::translate("qm03app::MainWindow", "QM-03 Diagnostic tool"));

    qm03app::SystemEnvironment system;
    qm03app::MainWindow window(system.environment(parser.values(portOption)));
    system.messages().setParent(&window);
    // A signal to end the program counts as Close Anyway: a firmware run is interrupted
    // as its guard would, never cut off.
    qm03engine::SignalWatch signalWatch;
    QObject::connect(&signalWatch, &qm03engine::SignalWatch::received, &window, &qm03app::MainWindow::closeAnyway);
    window.show();
    window.startSavedPublishing();
    return QApplication::exec();
}
