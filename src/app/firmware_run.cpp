#include "app/firmware_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QOperatingSystemVersion>

#include "app/session.h"
#include "common/resources.h"

namespace qm03app {

QtChildProcess::QtChildProcess() { process_.setProcessChannelMode(QProcess::MergedChannels); }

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

bool QtChildProcess::waitForExit(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (process_.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process_.waitForFinished(20);
        QCoreApplication::processEvents();
    }
    return process_.state() == QProcess::NotRunning;
}

qm03::ChildExit QtChildProcess::exitStatus() const {
    qm03::ChildExit exit;
    exit.failedToStart = process_.error() == QProcess::FailedToStart;
    exit.exitedNormally = !exit.failedToStart && process_.state() == QProcess::NotRunning &&
                          process_.exitStatus() == QProcess::NormalExit;
    exit.exitCode = exit.exitedNormally ? process_.exitCode() : 0;
    return exit;
}

qm03::SystemInfo currentSystem() {
    qm03::SystemInfo system;
#if defined(Q_OS_MACOS)
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    system.kind = qm03::SystemKind::MacOS;
    system.version = QStringLiteral("%1.%2.%3")
                         .arg(v.majorVersion())
                         .arg(qMax(0, v.minorVersion()))
                         .arg(qMax(0, v.microVersion()))
                         .toStdString();
#elif defined(Q_OS_LINUX)
    system.kind = qm03::SystemKind::Linux;
#else
    system.kind = qm03::SystemKind::Other;
#endif
    return system;
}

FirmwareRun::FirmwareRun(Session& session, qm03::ResourcesFolder& resources, QObject* parent)
    : QObject(parent),
      session_(session),
      resources_(resources),
      system_(currentSystem()),
      makeChild_([] { return std::make_unique<QtChildProcess>(); }),
      decoder_(QStringDecoder::System) {
    timer_.setInterval(qm03::ProgrammerRun::pollPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &FirmwareRun::pollTick);
}

FirmwareRun::~FirmwareRun() = default;

QString FirmwareRun::decoded(const std::string& bytes) {
    // Stateful: a character split between two reads comes out whole.
    return decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void FirmwareRun::start(const QString& firmwarePath) {
    if (running_) return;
    running_ = true;
    const QString before = beforeRun_ ? beforeRun_() : QString();
    // The link lets go of the port, and Connect stays disabled until the run is over.
    session_.beginFlashing();

    run_.reset();
    child_ = makeChild_();
    const std::string resourcesPath = resources_.path();
    run_ = std::make_unique<qm03::ProgrammerRun>(*child_, firmwarePath.toStdString(), resourcesPath);
    decoder_.resetState();
    emit outputCleared();
    if (!before.isEmpty()) emit outputAppended(before + QLatin1Char('\n'));
    emit progressChanged(0);
    session_.Wait(launchDelayMs);

    qm03::ProgrammerInputs in;
    in.resourcesFolder = resourcesPath;
    in.system = system_;
    in.devicePath = session_.devicePath().toStdString();
    in.firmwarePath = firmwarePath.toStdString();
    in.isShipped = [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); };
    command_ = qm03::programmerCommand(in);
    emit outputAppended(QString::fromStdString(qm03::commandLineText(command_)) + QLatin1Char('\n'));
    run_->start(command_);
    // Started only now: no tick can come before the programmer has been launched.
    timer_.start();
}

void FirmwareRun::pollTick() {
    if (!run_ || run_->end() != qm03::RunEnd::Running) return;
    const qm03::ProgrammerRun::Step step = run_->poll();
    emit outputAppended(decoded(step.output));
    if (step.percent >= 0) emit progressChanged(step.percent);
    if (step.end == qm03::RunEnd::Running) return;

    timer_.stop();
    // The programmer is ended before anyone reopens its port, and what it said last is read.
    const qm03::ProgrammerRun::Ending ending = run_->finish();
    emit outputAppended(decoded(ending.output));
    if (run_->output().writingPercent() >= 0) emit progressChanged(run_->output().writingPercent());
    emit verdict(QString::fromStdString(ending.verdict));
    lastEnd_ = run_->end();
    lastStopped_ = ending.stopped;

    session_.Wait(reconnectDelayMs);
    running_ = false;
    session_.endFlashing();
    emit runEnded();
}

}  // namespace qm03app
