#include "engine/firmware_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include "common/resources.h"
#include "engine/services.h"
#include "engine/session.h"
#include "engine/translation.h"
#include "firmware/hex_check.h"
#include "firmware/run_outcome.h"

namespace qm03engine {

QtChildProcess::QtChildProcess() {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void QtChildProcess::start(const qm03::ProgrammerCommand& command) {
    QStringList arguments;
    for (const std::string& argument : command.arguments) arguments << QString::fromStdString(argument);
    process_.setProgram(QString::fromStdString(command.program));
    process_.setArguments(arguments);
    process_.start(QIODevice::ReadOnly);
}

std::string QtChildProcess::readOutput() { return process_.readAll().toStdString(); }

bool QtChildProcess::isRunning() { return process_.state() != QProcess::NotRunning; }

void QtChildProcess::terminate() { process_.terminate(); }

void QtChildProcess::kill() { process_.kill(); }

qm03::ChildExit QtChildProcess::exitStatus() const {
    qm03::ChildExit exit;
    exit.failedToStart = process_.error() == QProcess::FailedToStart;
    exit.exitedNormally = !exit.failedToStart && process_.state() == QProcess::NotRunning &&
                          process_.exitStatus() == QProcess::NormalExit;
    exit.exitCode = exit.exitedNormally ? process_.exitCode() : 0;
    return exit;
}

QString firmwareFileRefusal(const QString& path) {
    if (path.isEmpty()) return QCoreApplication::translate("qm03engine::FirmwareRun", "No firmware file is chosen.");
    const QFileInfo info(path);
    if (info.isDir()) return QCoreApplication::translate("qm03engine::FirmwareRun", "The file %1 is a folder.").arg(path);
    if (!info.exists()) return QCoreApplication::translate("qm03engine::FirmwareRun", "The file %1 does not exist.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QCoreApplication::translate("qm03engine::FirmwareRun", "The file %1 cannot be read: %2.").arg(path, file.errorString());
    }
    const QByteArray text = file.read(static_cast<qint64>(qm03::kLargestHexText) + 1);
    if (file.error() != QFileDevice::NoError) {
        return QCoreApplication::translate("qm03engine::FirmwareRun", "The file %1 cannot be read: %2.").arg(path, file.errorString());
    }
    const qm03::HexCheck check =
        qm03::checkHexText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (check.problem == qm03::HexProblem::None) return {};
    return QString::fromStdString(
        qm03::notIntelHexText(path.toStdString(), qm03::hexProblemText(check, coreLookup), coreLookup));
}

FirmwareRun::FirmwareRun(Session& session, qm03::ResourcesFolder& resources, QObject* parent)
    : QObject(parent),
      session_(session),
      resources_(resources),
      platform_(systemPlatform()),
      makeChild_([] { return std::make_unique<QtChildProcess>(); }),
      decoder_(QStringDecoder::System) {
    // A named child, so that tests can find it.
    pollTimer_.setParent(this);
    pollTimer_.setObjectName(QStringLiteral("pollTimer"));
    pollTimer_.setInterval(qm03::ProgrammerRun::pollPeriodMs);
    phaseTimer_.setSingleShot(true);
    phaseTimer_.setTimerType(Qt::PreciseTimer);
    stopTimer_.setInterval(stopLookMs);
    connect(&pollTimer_, &QTimer::timeout, this, &FirmwareRun::pollTick);
    connect(&stopTimer_, &QTimer::timeout, this, &FirmwareRun::stopLook);
    connect(&phaseTimer_, &QTimer::timeout, this, [this] {
        if (phase_ == Phase::Releasing) launch();
        else if (phase_ == Phase::Reconnecting) giveBackPort();
    });
}

FirmwareRun::~FirmwareRun() = default;

QString FirmwareRun::decoded(const std::string& bytes) {
    // Stateful: a character split between two reads comes out whole.
    return decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void FirmwareRun::start(const QString& firmwarePath) {
    if (phase_ != Phase::Idle) return;
    startWithFirstLine(firmwarePath, beforeRun_ ? beforeRun_() : QString());
}

void FirmwareRun::startAfterBackup(const QString& firmwarePath, const QString& backupLine) {
    if (phase_ != Phase::Idle) return;
    startWithFirstLine(firmwarePath, backupLine);
}

void FirmwareRun::startWithFirstLine(const QString& firmwarePath, const QString& before) {
    phase_ = Phase::Releasing;
    firmwarePath_ = firmwarePath;
    // The link lets go of the port, and Connect stays disabled until the run is over.
    session_.beginFlashing();

    run_.reset();
    child_ = makeChild_();
    run_ = std::make_unique<qm03::ProgrammerRun>(*child_, firmwarePath.toStdString(), resources_.path());
    decoder_.resetState();
    lastWritten_ = false;
    emit outputCleared();
    if (!before.isEmpty()) emit outputAppended(before + QLatin1Char('\n'));
    emit progressChanged(0);
    // The port needs a moment after closing before another program opens it.
    phaseTimer_.start(launchDelayMs);
}

void FirmwareRun::launch() {
    phase_ = Phase::Programming;
    qm03::ProgrammerInputs in;
    in.resourcesFolder = resources_.path();
    in.platform = platform_;
    in.devicePath = session_.devicePath().toStdString();
    in.firmwarePath = firmwarePath_.toStdString();
    in.isFile = [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); };
    command_ = qm03::programmerCommand(in);
    emit outputAppended(QString::fromStdString(qm03::commandLineText(command_)) + QLatin1Char('\n'));
    run_->start(command_);
    // Started only now: no tick can come before the programmer has been launched.
    pollTimer_.start();
}

void FirmwareRun::pollTick() {
    if (phase_ != Phase::Programming || !run_ || run_->end() != qm03::RunEnd::Running) return;
    const qm03::ProgrammerRun::Step step = run_->poll();
    emit outputAppended(decoded(step.output));
    if (step.percent >= 0) emit progressChanged(step.percent);
    if (step.end != qm03::RunEnd::Running) endProgramming();
}

void FirmwareRun::interrupt() {
    if (phase_ == Phase::Releasing) {
        // Nothing was started: the port goes back as after any run.
        phaseTimer_.stop();
        emit verdict(coreText(qm03::kNotWrittenText));
        lastEnd_ = qm03::RunEnd::Exited;
        lastStopped_ = false;
        phase_ = Phase::Reconnecting;
        phaseTimer_.start(reconnectDelayMs);
    } else if (phase_ == Phase::Programming) {
        endProgramming();
    }
}

// The programmer is ended before anyone reopens its port, and what it said last is read.
void FirmwareRun::endProgramming() {
    pollTimer_.stop();
    phase_ = Phase::Stopping;
    if (!run_->beginStop()) {
        conclude();
        return;
    }
    stopStartMs_ = QDeadlineTimer::current().deadline();
    stopTimer_.start();
}

void FirmwareRun::stopLook() {
    const auto elapsed = static_cast<int>(QDeadlineTimer::current().deadline() - stopStartMs_);
    if (!run_->stopStep(elapsed)) return;
    stopTimer_.stop();
    conclude();
}

void FirmwareRun::conclude() {
    const qm03::ProgrammerRun::Ending ending = run_->conclude(coreLookup);
    emit outputAppended(decoded(ending.output));
    if (run_->output().writingPercent() >= 0) emit progressChanged(run_->output().writingPercent());
    const QString line = QString::fromStdString(ending.verdict);
    lastEnd_ = run_->end();
    lastStopped_ = ending.stopped;
    lastWritten_ = ending.verdict == coreLookup(qm03::kFirmwareWrittenText.data());
    emit verdict(line);
    phase_ = Phase::Reconnecting;
    // The converter restarts into its new firmware before the link opens the port again.
    phaseTimer_.start(reconnect_ ? reconnectDelayMs : 0);
}

void FirmwareRun::giveBackPort() {
    phase_ = Phase::Idle;
    if (reconnect_) session_.endFlashing();
    emit runEnded();
}

}  // namespace qm03engine
