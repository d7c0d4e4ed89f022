// Start-up: the application object with its version, the command line, the one window.
#include <QApplication>
#include <QCommandLineParser>

#include "app/app_info.h"
#include "app/environment.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qm03-diagnostic"));
    QApplication::setApplicationDisplayName(QStringLiteral("QM-03 Diagnostic tool"));
    QApplication::setApplicationVersion(qm03app::appVersionText());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Diagnostic and configuration tool for the QM-03 converter."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Also list serial DEVICE (a path such as /dev/pts/3) after the system's ports. Repeatable."),
        QStringLiteral("DEVICE"));
    parser.addOption(portOption);
    parser.process(app);

    qm03app::SystemEnvironment system;
    qm03app::MainWindow window(system.environment(parser.values(portOption)));
    window.show();
    return QApplication::exec();
}
