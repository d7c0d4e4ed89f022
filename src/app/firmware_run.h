// The firmware run on the window's side: hands the session's port to the
// programmer, started as a child process without a shell, polls it every 100 ms with
// Timer_shell, shows its output, and gives the port back at the end. What the run
// decides (when it is over, what it said) is qm03::ProgrammerRun's.
#pragma once

#include <QObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include <functional>
#include <memory>

#include "firmware/child_process.h"
#include "firmware/programmer_command.h"
#include "firmware/programmer_run.h"

namespace qm03 {
class ResourcesFolder;
}

namespace qm03app {

class Session;

// A child process through QProcess: program and argument list, no shell, standard
// output and standard error merged.
class QtChildProcess : public qm03::ChildProcess {
public:
    QtChildProcess();
    void start(const qm03::ProgrammerCommand& command) override;
    std::string readOutput() override;
    bool isRunning() override;
    void terminate() override;
    void kill() override;
    // Keeps the window's events going while it waits.
    bool waitForExit(int milliseconds) override;
    qm03::ChildExit exitStatus() const override;

private:
    QProcess process_;
};

// The system the programmer is chosen for: its kind, and on macOS its version.
qm03::SystemInfo currentSystem();

class FirmwareRun : public QObject {
    Q_OBJECT
public:
    using ChildFactory = std::function<std::unique_ptr<qm03::ChildProcess>()>;
    static constexpr int launchDelayMs = 500;
    static constexpr int reconnectDelayMs = 2000;

    FirmwareRun(Session& session, qm03::ResourcesFolder& resources, QObject* parent = nullptr);
    ~FirmwareRun() override;

    // What is done before the port is handed over (a backup of the settings); its
    // text is the first line of the output.
    void setBeforeRun(std::function<QString()> beforeRun) { beforeRun_ = std::move(beforeRun); }
    // Tests put a stand-in child process or another system here.
    void setChildFactory(ChildFactory factory) { makeChild_ = std::move(factory); }
    void setSystem(qm03::SystemInfo system) { system_ = std::move(system); }

    // Program pressed: runs the programmer on `firmwarePath`. Nothing while a run is on.
    void start(const QString& firmwarePath);
    // Timer_shell's tick: one polling step, and the end of the run when it is over.
    void pollTick();

    bool isRunning() const { return running_; }
    bool isPolling() const { return timer_.isActive(); }
    // The last run's command and end, for the tests.
    const qm03::ProgrammerCommand& lastCommand() const { return command_; }
    qm03::RunEnd lastEnd() const { return lastEnd_; }
    bool lastStopped() const { return lastStopped_; }

signals:
    void outputCleared();
    void outputAppended(const QString& text);
    void progressChanged(int percent);
    // The run's last line, in plain words.
    void verdict(const QString& line);
    // The port is back with the session (reconnected, or the connection failed).
    void runEnded();

private:
    QString decoded(const std::string& bytes);

    Session& session_;
    qm03::ResourcesFolder& resources_;
    qm03::SystemInfo system_;
    ChildFactory makeChild_;
    std::function<QString()> beforeRun_;
    QTimer timer_;  // Timer_shell
    std::unique_ptr<qm03::ChildProcess> child_;
    std::unique_ptr<qm03::ProgrammerRun> run_;
    QStringDecoder decoder_;
    qm03::ProgrammerCommand command_;
    qm03::RunEnd lastEnd_ = qm03::RunEnd::Running;
    bool lastStopped_ = false;
    bool running_ = false;
};

}  // namespace qm03app
