// qm03: the converter from the command line. One command per job, the data on stdout,
// messages and progress on stderr, and exit codes a script can test (qm03 --help).
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "cli/cli_checks.h"
#include "cli/cli_options.h"
#include "cli/converter_job.h"
#include "cli/output_stream.h"
#include "cli/port_names.h"
#include "engine/plugins.h"
#include "engine/publishing.h"
#include "engine/signal_watch.h"
#include "engine/settings_editor.h"

namespace {

using namespace qm03cli;

// A closed pipe ends the program as it ends any other: by SIGPIPE, which the shell
// reports quietly. Until then it is ignored, so that everything can be closed first.
[[noreturn]] void endByClosedPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(141);
}

// What a command that ends at once writes; a lost output is an error of its own.
int written(int code, std::ostream& out) {
    out.flush();
    if (out) return code;
    const int error = errno;
    if (error == EPIPE) endByClosedPipe();
    std::cerr << "qm03: the output could not be written (" << std::strerror(error) << ").\n";
    return static_cast<int>(ExitCode::OtherFailure);
}

int listPorts(const Options& options) {
    std::vector<SerialDevice> devices;
    for (const qm03engine::PortDevice& device : qm03engine::SystemPortEnumerator().ports()) {
        devices.push_back({device.name.toStdString(), device.path.toStdString()});
    }
    std::string text = portsText(devices, readByIdLinks(), options.json);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    LineOutput out(STDOUT_FILENO);
    if (text.empty()) return 0;
    switch (out.writeLine(text)) {
        case LineOutput::Status::Ok: return 0;
        case LineOutput::Status::Closed: endByClosedPipe();
        case LineOutput::Status::Failed: break;
    }
    std::cerr << "qm03: the output could not be written (" << out.errorText() << ").\n";
    return static_cast<int>(ExitCode::OtherFailure);
}

// The catalogue the command works with: --catalogue's file, or the window's choice.
std::variant<qm03::Catalogue, Outcome> catalogueFor(const Options& options) {
    if (options.catalogue) return checkCatalogueFile(options.command, *options.catalogue);
    qm03::ResourcesFolder resources([] { return qm03engine::applicationResourcesPath().toStdString(); });
    qm03::CatalogueChoice choice = qm03engine::loadCatalogue(resources);
    if (choice.message) std::cerr << "qm03: " << *choice.message << '\n';
    return std::move(choice.catalogue);
}

// What can be refused before a port is opened: two paths to one device, the files, and
// addresses the catalogue in use does not have.
std::optional<Outcome> refusal(const Options& options, const qm03::Catalogue& catalogue,
                               std::optional<qm03::SettingsFileContent>& file) {
    if (auto outcome = checkDistinctPorts(options)) return outcome;
    if (options.command == Command::SettingsDiff || options.command == Command::SettingsApply) {
        auto checked = checkSettingsFile(options.command, options.file);
        if (auto* outcome = std::get_if<Outcome>(&checked)) return *outcome;
        file = std::get<qm03::SettingsFileContent>(std::move(checked));
    }
    if (options.command == Command::Flash) {
        if (auto outcome = checkFirmwareFile(options.file)) return outcome;
    }
    if (options.command == Command::SettingsWrite) {
        const qm03::SettingsTable table(catalogue);
        for (const Assignment& assignment : options.assignments) {
            if (table.rowOf(assignment.address)) continue;
            return Outcome{ExitCode::Refused, "qm03: settings write: address " + std::to_string(assignment.address) +
                                                  " is not in the catalogue in use (qm03 settings read lists it)"};
        }
    }
    return std::nullopt;
}

// What to reinstall when the plugin is gone: qm03's own package, or the program's bundle
// that qm03 is part of.
QString packageOfQm03() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return QStringLiteral("qm03-diagnostic");
#else
    return QStringLiteral("qm03");
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);
    const ParseResult parsed = parseCommandLine(argumentsOf(argc, argv));
    if (const auto* outcome = std::get_if<Outcome>(&parsed)) return written(finish(*outcome, std::cout, std::cerr), std::cout);
    const Options& options = std::get<Options>(parsed);

    // No desktop to share a main loop with: Qt's own event dispatcher leaves GLib's code
    // out of memory (some 150 kB of a command's resident memory).
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    // Not passed on to avrdude, nor to anything else qm03 starts.
    qunsetenv("QT_NO_GLIB");
    QCoreApplication::setApplicationName(QStringLiteral("qm03"));
    if (options.command == Command::Ports) return listPorts(options);

    auto catalogue = catalogueFor(options);
    if (const auto* outcome = std::get_if<Outcome>(&catalogue)) return finish(*outcome, std::cout, std::cerr);
    std::optional<qm03::SettingsFileContent> file;
    if (auto outcome = refusal(options, std::get<qm03::Catalogue>(catalogue), file)) {
        return finish(*outcome, std::cout, std::cerr);
    }

    std::optional<std::string> mqttPassword;
    if (options.command == Command::Publish) {
        auto checked = checkPublishFiles(options);
        if (const auto* outcome = std::get_if<Outcome>(&checked)) return finish(*outcome, std::cout, std::cerr);
        mqttPassword = std::get<std::optional<std::string>>(std::move(checked));
    }

    // Only publish loads the network's libraries, before any port is opened, so that a
    // broken installation says so at once.
    qm03engine::Plugin publishPlugin(qm03engine::applicationPluginsFolder(), QStringLiteral("qm03-publish"),
                                     QStringLiteral("Publishing"), packageOfQm03());
    qm03engine::PublishingFactory* publishing = nullptr;
    if (options.command == Command::Publish) {
        publishing = publishPlugin.instance<qm03engine::PublishingFactory>();
        if (!publishing) {
            return finish(Outcome{ExitCode::OtherFailure, "qm03: " + publishPlugin.problem().toStdString()}, std::cout,
                          std::cerr);
        }
    }

    ConverterJob job(options, std::get<qm03::Catalogue>(std::move(catalogue)), std::move(file));
    job.setMqttPassword(std::move(mqttPassword));
    job.setPublishing(publishing);
    qm03engine::SignalWatch signalWatch;
    QObject::connect(&signalWatch, &qm03engine::SignalWatch::received, &job, &ConverterJob::signalled);
    QTimer::singleShot(0, &job, [&job] { job.start([](ExitCode code) { QCoreApplication::exit(static_cast<int>(code)); }); });
    const int code = QCoreApplication::exec();
    if (job.outputClosed()) endByClosedPipe();
    return code;
}
