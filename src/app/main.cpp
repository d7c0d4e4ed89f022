// Start-up: the application object with its version, the command line, the one window.
#include <QApplication>
#include <QCommandLineParser>

#include "app/app_info.h"
#include "app/environment.h"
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
    parser.setApplicationDescription(QStringLiteral("Diagnostic and configuration tool for the QM-03 converter."));
    parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Also list serial DEVICE (a path such as /dev/pts/3) after the system's ports. Repeatable."),
        QStringLiteral("DEVICE"));
    parser.addOption(portOption);

    if (asksForText(parser, argumentsOf(argc, argv))) {
        // No window system is touched, so this works on a machine without a display.
        QCoreApplication app(argc, argv);
        if (parser.isSet(versionOption)) parser.showVersion();  // exits
        parser.showHelp();                                      // exits
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("QM-03 Diagnostic tool"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("qm03-diagnostic"));
    parser.process(app);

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
