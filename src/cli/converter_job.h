// One qm03 command run against a converter on the engine: the port opened, the answers
// waited for with a deadline, the data on stdout and the messages on stderr, and the
// exit code. Everything runs on the event loop; nothing blocks in a wait.
// The settings commands are in settings_commands.cpp, flash in flash_command.cpp.
#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "cli/cli_options.h"
#include "cli/output_stream.h"
#include "common/resources.h"
#include "engine/firmware_run.h"
#include "engine/services.h"
#include "engine/session.h"
#include "engine/settings_editor.h"
#include "engine/settings_storage.h"
#include "network_link/publisher.h"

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

    // Opens the port and runs the command; `done` gets the exit code once.
    void start(std::function<void(ExitCode)> done);
    // The reader of stdout went away: the program should end as a closed pipe ends it.
    bool outputClosed() const { return out_.status() == LineOutput::Status::Closed; }

public slots:
    // SIGINT, SIGTERM or SIGHUP.
    void signalled(int number);

private slots:
    // The converter's --timeout ran out.
    void deadlinePassed();
    void noticed(const qm03engine::Notice& notice);
    void dataFrameReceived(int type);
    void stateChanged(qm03engine::ConnectionState state);
    // monitor's second.
    void monitorTick();

private:
    // ---- The commands, from the first data frame on ----
    void runCommand();
    void info();
    void showInfo();
    void monitor();
    void record();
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

    // Asks for each of `addresses` that has not answered since the last clear of
    // answeredAddresses_, again whenever an answer is lost, then runs `then`; the
    // converter is given --timeout.
    void awaitAnswers(const QList<int>& addresses, std::function<void()> then);
    void askUntilAnswered(int address);

    void finish(ExitCode code, const QString& message = {});
    void say(const QString& line);    // stderr
    void print(const QString& line);  // stdout; a failed write ends the command
    QString deviceText() const;

    Options options_;
    std::optional<qm03::SettingsFileContent> file_;
    qm03::SteadyClock clock_;
    qm03engine::SystemPortEnumerator ports_;
    qm03::ResourcesFolder resources_;
    FolderCalendar calendar_;
    LineOutput out_;
    LineOutput err_;
    std::unique_ptr<qm03engine::Session> session_;
    std::unique_ptr<qm03engine::SettingsEditor> editor_;
    std::unique_ptr<qm03engine::SettingsStorage> storage_;
    std::unique_ptr<qm03engine::FirmwareRun> firmware_;
    std::unique_ptr<qm03publisher::Publisher> publisher_;
    std::optional<std::string> mqttPassword_;
    std::function<void(ExitCode)> done_;
    bool finished_ = false;
    bool answered_ = false;  // a data frame came since the port was opened
    bool protocolKnown_ = false;
    bool infoWaiting_ = false;  // info waits for a frame that tells the protocol
    int interrupts_ = 0;
    std::int64_t linesPrinted_ = 0;
    // Settings responses since the last awaitAnswers() or write began.
    QSet<int> answeredAddresses_;
    // What awaitAnswers() still waits for, and what runs then.
    QSet<int> missing_;
    std::function<void()> afterAnswers_;
    int awaitGeneration_ = 0;
    QTimer deadline_;  // the converter's --timeout
    QTimer ticker_;    // monitor's second
    QTimer stopAt_;    // --duration
};

inline QString qText(const std::string& s) { return QString::fromStdString(s); }

// The position of `device` in the system's port list (the status log's file name
// numbers it so), 0 when it is not listed.
int portPosition(const QString& device, const QList<qm03engine::PortDevice>& ports);

}  // namespace qm03cli
