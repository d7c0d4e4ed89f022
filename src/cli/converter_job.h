// One qm03 command run against a converter on the engine: the port opened, the answers
// waited for with a deadline, the data on stdout and the messages on stderr, and the
// exit code. Everything runs on the event loop; nothing blocks in a wait.
#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "cli/cli_options.h"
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
    // SIGINT, SIGTERM or SIGHUP.
    void signalled(int number);

private:
    // ---- The commands, from the first data frame on ----
    void info();
    void monitor();
    void requestIdentity();
    void record();
    void publish();
    void readSettings(std::function<void()> then);
    void printSettings();
    void writeSettings();
    void diffSettings();
    void applySettings();
    void flash();

    // Requests `addresses` again every 400 ms until each has answered since `since`,
    // then runs `then`; the converter is given --timeout.
    void awaitAnswers(QList<int> addresses, std::function<void()> then);
    void verifyWrites(const std::vector<Assignment>& written);
    void startWrite(const std::vector<Assignment>& writes);

    void finish(ExitCode code, const QString& message = {});
    void say(const QString& line) const;  // stderr
    void print(const QString& line) const;  // stdout
    QString deviceText() const;

    Options options_;
    std::optional<qm03::SettingsFileContent> file_;
    qm03::SteadyClock clock_;
    qm03engine::SystemPortEnumerator ports_;
    qm03::ResourcesFolder resources_;
    FolderCalendar calendar_;
    std::unique_ptr<qm03engine::Session> session_;
    std::unique_ptr<qm03engine::SettingsEditor> editor_;
    std::unique_ptr<qm03engine::SettingsStorage> storage_;
    std::unique_ptr<qm03engine::FirmwareRun> firmware_;
    std::unique_ptr<qm03publisher::Publisher> publisher_;
    std::optional<std::string> mqttPassword_;
    std::function<void(ExitCode)> done_;
    bool finished_ = false;
    bool answered_ = false;   // a data frame came since the port was opened
    bool protocolKnown_ = false;
    int interrupts_ = 0;
    // Settings responses since the last awaitAnswers() or write began.
    QSet<int> answeredAddresses_;
    QTimer deadline_;  // the converter's --timeout
    QTimer ticker_;    // monitor's second, awaitAnswers' requests
    QTimer stopAt_;    // --duration
};

// The position of `device` in the system's port list (the status log's file name
// numbers it so), 0 when it is not listed.
int portPosition(const QString& device, const QList<qm03engine::PortDevice>& ports);

}  // namespace qm03cli
