// The firmware run: hands the session's port to the programmer, started as a child
// process without a shell and in a process group of its own, polls it every 100 ms,
// reports its output, and gives the port back at the end. A small state machine
// driven by timers: nothing here waits in a loop, so the program stays responsive.
// What the run decides (when it is over, what it said) is qm03::ProgrammerRun's.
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

namespace qm03engine {

class Session;

// A child process through QProcess: program and argument list, no shell, standard
// output and standard error merged. It runs in a process group of its own, so that a
// Ctrl-C or a hang-up meant for this program does not reach it: the run decides when
// it stops.
class QtChildProcess : public qm03::ChildProcess {
public:
    QtChildProcess();
    void start(const qm03::ProgrammerCommand& command) override;
    std::string readOutput() override;
    bool isRunning() override;
    void terminate() override;
    void kill() override;
    qm03::ChildExit exitStatus() const override;

private:
    QProcess process_;
};

// Why the file at `path` is not firmware the converter can take, naming the line at
// fault; empty when it is. Asked before a run, which would take the port and the
// backup for nothing.
QString firmwareFileRefusal(const QString& path);

class FirmwareRun : public QObject {
    Q_OBJECT
public:
    using ChildFactory = std::function<std::unique_ptr<qm03::ChildProcess>()>;
    static constexpr int launchDelayMs = 500;
    static constexpr int reconnectDelayMs = 2000;
    static constexpr int stopLookMs = 20;

    enum class Phase {
        Idle,
        Releasing,     // the link has let go of the port; the programmer starts soon
        Programming,   // the programmer runs and is polled
        Stopping,      // the run is over and a programmer still running is being ended
        Reconnecting,  // the programmer is done; the link starts again soon
    };

    FirmwareRun(Session& session, qm03::ResourcesFolder& resources, QObject* parent = nullptr);
    ~FirmwareRun() override;

    // What is done before the port is handed over (a backup of the settings); its
    // text is the first line of the output.
    void setBeforeRun(std::function<QString()> beforeRun) { beforeRun_ = std::move(beforeRun); }
    // Tests put a stand-in child process or another system here.
    void setChildFactory(ChildFactory factory) { makeChild_ = std::move(factory); }
    void setPlatform(qm03::Platform platform) { platform_ = std::move(platform); }
    // Without reconnecting, the port stays free after the run (the command line exits).
    void setReconnectAfterRun(bool reconnect) { reconnect_ = reconnect; }

    // Program pressed: runs the programmer on `firmwarePath`. Nothing while a run is on.
    void start(const QString& firmwarePath);
    // The same, when the settings were already backed up: `backupLine` is the output's
    // first line instead of what the before-run step would do.
    void startAfterBackup(const QString& firmwarePath, const QString& backupLine);
    // Ends the programmer as the run's own guard does (asked to end, killed a second
    // later), and then the run as usual. Nothing when no programmer runs yet: a run
    // still releasing the port ends without starting it.
    void interrupt();

    Phase phase() const { return phase_; }
    bool isRunning() const { return phase_ != Phase::Idle; }
    // The programmer has, or is about to have, the converter: stopping now can leave it
    // without working firmware.
    bool isProgramming() const {
        return phase_ == Phase::Releasing || phase_ == Phase::Programming || phase_ == Phase::Stopping;
    }
    // The last run's command and end, for the tests and the command line.
    const qm03::ProgrammerCommand& lastCommand() const { return command_; }
    qm03::RunEnd lastEnd() const { return lastEnd_; }
    bool lastStopped() const { return lastStopped_; }
    // The last run wrote the firmware.
    bool lastWritten() const { return lastWritten_; }

signals:
    void outputCleared();
    void outputAppended(const QString& text);
    void progressChanged(int percent);
    // The run's last line, in plain words.
    void verdict(const QString& line);
    // The port is back with the session (reconnected, or the connection failed).
    void runEnded();

private slots:
    // One polling step, and the end of the run when it is over.
    void pollTick();

private:
    QString decoded(const std::string& bytes);
    void startWithFirstLine(const QString& firmwarePath, const QString& before);
    void launch();
    void endProgramming();
    void stopLook();
    void conclude();
    void giveBackPort();

    Session& session_;
    qm03::ResourcesFolder& resources_;
    qm03::Platform platform_;  // the programmer is chosen for it
    ChildFactory makeChild_;
    std::function<QString()> beforeRun_;
    Phase phase_ = Phase::Idle;
    QString firmwarePath_;
    QTimer pollTimer_;   // the programmer's output, every 100 ms
    QTimer phaseTimer_;  // the waits before launching and before reconnecting
    QTimer stopTimer_;   // looks at a programmer being ended
    qint64 stopStartMs_ = 0;
    std::unique_ptr<qm03::ChildProcess> child_;
    std::unique_ptr<qm03::ProgrammerRun> run_;
    QStringDecoder decoder_;
    qm03::ProgrammerCommand command_;
    qm03::RunEnd lastEnd_ = qm03::RunEnd::Running;
    bool lastStopped_ = false;
    bool lastWritten_ = false;
    bool reconnect_ = true;
};

}  // namespace qm03engine
