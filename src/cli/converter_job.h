// One qm03 command run on the engine against its converters, one ConverterUnit for each
// --port: the ports opened, the answers waited for with a deadline, the data on stdout
// and the messages on stderr, and the exit code. Everything runs on the event loop;
// nothing blocks in a wait. monitor, record and publish take several converters; the
// other commands one. The settings commands are in settings_commands.cpp, flash in
// flash_command.cpp.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cli/cli_options.h"
#include "cli/converter_unit.h"
#include "cli/output_stream.h"
#include "common/resources.h"
#include "engine/firmware_run.h"
#include "engine/publishing.h"
#include "engine/services.h"
#include "engine/settings_editor.h"
#include "engine/settings_storage.h"

namespace qm03cli {

// The Documents folder, or the folder given on the command line.
class FolderCalendar : public qm03engine::SystemCalendar {
public:
    explicit FolderCalendar(QString folder) : folder_(std::move(folder)) {}
    QString documentsFolder() const override {
        return folder_.isEmpty() ? qm03engine::SystemCalendar::documentsFolder() : folder_;
    }

private:
    QString folder_;
};

class ConverterJob : public QObject {
    Q_OBJECT
public:
    // `catalogue` is the checked --catalogue file's, or the resources folder's; `file`
    // the checked settings file of diff and apply.
    ConverterJob(Options options, qm03::Catalogue catalogue, std::optional<qm03::SettingsFileContent> file);
    ~ConverterJob() override;

    // publish: the password read from --mqtt-password-file.
    void setMqttPassword(std::optional<std::string> password) { mqttPassword_ = std::move(password); }
    // publish: the plugin's factory, which outlives the job.
    void setPublishing(qm03engine::PublishingFactory* factory) { publishing_ = factory; }

    // Opens the ports and runs the command; `done` gets the exit code once.
    void start(std::function<void(ExitCode)> done);
    // The reader of stdout went away: the program should end as a closed pipe ends it.
    bool outputClosed() const { return out_.status() == LineOutput::Status::Closed; }

public slots:
    // SIGINT, SIGTERM or SIGHUP.
    void signalled(int number);

private:
    // A converter of the run: its unit, and what the command keeps of it.
    struct Converter {
        std::unique_ptr<ConverterUnit> unit;
        QTimer ticker;  // monitor's second
        std::int64_t linesPrinted = 0;
        // The command runs on it: from its first frame, and monitor's lines also from the
        // end of its --timeout.
        bool commandStarted = false;
    };

    // ---- Each converter's reports ----
    void firstAnswer(Converter& converter);
    void deadlinePassed(Converter& converter);
    void noticed(ConverterUnit& unit, const qm03engine::Notice& notice);
    void stateChanged(ConverterUnit& unit, qm03engine::ConnectionState state);

    // ---- The commands, from a converter's first data frame on ----
    void runCommand(Converter& converter);
    void info();
    void showInfo();
    void monitor(Converter& converter);
    void monitorTick(Converter& converter);
    // --count is each converter's: the command ends once every one has printed them.
    void countLine(Converter& converter);
    void record(ConverterUnit& unit);
    void publish();
    // settings_commands.cpp
    void readSettings(std::function<void()> then);
    void printSettings();
    void writeSettings();
    void diffSettings();
    void applySettings();
    void startWrite(const std::vector<Assignment>& writes);
    void writeVerified();
    // flash_command.cpp
    void flash();

    // The one converter of the commands that take one.
    ConverterUnit& unit() { return *converters_.front()->unit; }
    bool several() const { return converters_.size() > 1; }

    void finish(ExitCode code, const QString& message = {});
    void say(const QString& line);    // stderr
    // stderr, "qm03: <port>: what" when there are several converters.
    void say(const ConverterUnit& unit, const QString& what);
    void print(const QString& line);  // stdout; a failed write ends the command

    Options options_;
    std::optional<qm03::SettingsFileContent> file_;
    qm03::SteadyClock clock_;
    qm03engine::SystemPortEnumerator ports_;
    qm03::ResourcesFolder resources_;
    FolderCalendar calendar_;
    LineOutput out_;
    LineOutput err_;
    std::vector<std::unique_ptr<Converter>> converters_;
    std::unique_ptr<qm03engine::SettingsEditor> editor_;
    std::unique_ptr<qm03engine::SettingsStorage> storage_;
    std::unique_ptr<qm03engine::FirmwareRun> firmware_;
    qm03engine::PublishingFactory* publishing_ = nullptr;
    std::unique_ptr<qm03engine::Publishing> publisher_;
    std::optional<std::string> mqttPassword_;
    std::function<void(ExitCode)> done_;
    bool finished_ = false;
    bool infoWaiting_ = false;  // info waits for a frame that tells the protocol
    int interrupts_ = 0;
    QTimer stopAt_;  // --duration
    QTimer reopen_;  // ports of several that could not be opened
};

inline QString qText(const std::string& s) { return QString::fromStdString(s); }

// The numbers the status logs' files give `devices`, from their positions in the
// system's port list (logPositions).
std::vector<int> logPositions(const std::vector<std::string>& devices, const QList<qm03engine::PortDevice>& ports);

}  // namespace qm03cli
