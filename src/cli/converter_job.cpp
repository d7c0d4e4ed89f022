#include "cli/converter_job.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

#include "common/json_text.h"
#include "display/converter_status.h"
#include "display/raw_table.h"
#include "log/csv_lines.h"

namespace qm03cli {

using qm03engine::ConnectionState;

namespace {

constexpr int monitorPeriodMs = 1000;

std::vector<std::string> rowNames() {
    const auto names = qm03::rawRowNames();
    return {names.begin(), names.end()};
}

bool waitsForDevice(Command command) {
    return command == Command::Monitor || command == Command::Record || command == Command::Publish;
}

}  // namespace

int portPosition(const QString& device, const QList<qm03engine::PortDevice>& ports) {
    const QString wanted = QFileInfo(device).canonicalFilePath();
    for (qsizetype i = 0; i < ports.size(); ++i) {
        const QString listed = QFileInfo(ports[i].path).canonicalFilePath();
        if (!wanted.isEmpty() && listed == wanted) return static_cast<int>(i);
    }
    return 0;
}

ConverterJob::ConverterJob(Options options, qm03::Catalogue catalogue, std::optional<qm03::SettingsFileContent> file)
    : options_(std::move(options)),
      file_(std::move(file)),
      resources_([] { return QDir::toNativeSeparators(qm03engine::applicationResourcesPath()).toStdString(); }),
      calendar_((options_.command == Command::Record || options_.command == Command::Publish) && options_.out
                    ? qText(*options_.out)
                    : QString()),
      out_(STDOUT_FILENO),
      err_(STDERR_FILENO) {
    using qm03engine::Session;
    session_ = std::make_unique<Session>(qm03engine::Services{clock_, ports_, resources_, calendar_, {}, qm03::FrontEnd::CommandLine},
                                         qm03engine::factoryModeAtStart(resources_));
    editor_ = std::make_unique<qm03engine::SettingsEditor>(*session_, std::move(catalogue));
    storage_ = std::make_unique<qm03engine::SettingsStorage>(*session_, *editor_, calendar_);

    deadline_.setSingleShot(true);
    deadline_.setInterval(static_cast<int>(options_.timeout.count()));
    connect(&deadline_, &QTimer::timeout, this, &ConverterJob::deadlinePassed);
    stopAt_.setSingleShot(true);
    connect(&stopAt_, &QTimer::timeout, this, [this] { finish(ExitCode::Done); });
    ticker_.setInterval(monitorPeriodMs);
    connect(&ticker_, &QTimer::timeout, this, &ConverterJob::monitorTick);

    connect(session_.get(), &Session::noticed, this, &ConverterJob::noticed);
    connect(session_.get(), &Session::settingReceived, this,
            [this](int address, qint64) { answeredAddresses_.insert(address); });
    connect(session_.get(), &Session::dataFrameReceived, this, &ConverterJob::dataFrameReceived);
    connect(session_.get(), &Session::stateChanged, this, &ConverterJob::stateChanged);
}

ConverterJob::~ConverterJob() = default;

QString ConverterJob::deviceText() const { return qText(options_.ports.front()); }

// Nothing more can be told once stderr is gone; the exit code still says it.
void ConverterJob::say(const QString& line) { err_.writeLine(line.toStdString()); }

void ConverterJob::print(const QString& line) {
    if (finished_) return;
    switch (out_.writeLine(line.toStdString())) {
        case LineOutput::Status::Ok: return;
        case LineOutput::Status::Closed: finish(ExitCode::OtherFailure); return;
        case LineOutput::Status::Failed:
            finish(ExitCode::OtherFailure,
                   QStringLiteral("qm03: the output could not be written (%1).").arg(qText(out_.errorText())));
            return;
    }
}

void ConverterJob::start(std::function<void(ExitCode)> done) {
    done_ = std::move(done);
    const QString device = deviceText();
    session_->connectTo(device, portPosition(device, ports_.ports()));
    if (finished_) return;  // the open failed and was reported
    deadline_.start();
    if (options_.duration) stopAt_.start(static_cast<int>(options_.duration->count()));
}

void ConverterJob::finish(ExitCode code, const QString& message) {
    if (finished_) return;
    finished_ = true;
    if (!message.isEmpty()) say(message);
    deadline_.stop();
    ticker_.stop();
    stopAt_.stop();
    session_->shutDown();
    if (!publisher_) {
        if (done_) done_(code);
        return;
    }
    // The program ends once "offline" has gone out, or the broker link has given up.
    connect(publisher_.get(), &qm03publisher::Publisher::stopped, this, [this, code] {
        if (done_) done_(code);
    });
    publisher_->stop();
}

void ConverterJob::signalled(int number) {
    if (finished_) return;
    if (firmware_ && firmware_->isRunning()) {
        if (firmware_->phase() == qm03engine::FirmwareRun::Phase::Programming && number == SIGINT &&
            interrupts_++ == 0) {
            say(QStringLiteral("qm03: interrupting now can leave the converter without working firmware. Press Ctrl-C "
                               "again to stop avrdude."));
            return;
        }
        firmware_->interrupt();  // the run ends as usual, and with it the program
        return;
    }
    if (waitsForDevice(options_.command)) finish(ExitCode::Done);
    else finish(ExitCode::OtherFailure, QStringLiteral("qm03: interrupted."));
}

void ConverterJob::deadlinePassed() {
    // Broken firmware is the main reason to flash: a silent converter is flashed all the same.
    if (options_.command == Command::Flash && !firmware_) {
        flash();
        return;
    }
    const QString seconds = QString::number(static_cast<double>(options_.timeout.count()) / 1000.0);
    if (!answered_) {
        finish(ExitCode::NoAnswer, QStringLiteral("qm03: no answer from a converter on %1 within %2 s. Check that it "
                                                  "is switched on and that this is its port.")
                                       .arg(deviceText(), seconds));
    } else {
        finish(ExitCode::NoAnswer, QStringLiteral("qm03: the converter on %1 did not answer every request within %2 s.")
                                       .arg(deviceText(), seconds));
    }
}

void ConverterJob::noticed(const qm03engine::Notice& notice) {
    using Kind = qm03engine::Notice::Kind;
    if (notice.kind == Kind::LogWriteFailed) {
        QString message = QStringLiteral("qm03: %1 in %2").arg(notice.text, QDir::toNativeSeparators(calendar_.documentsFolder()));
        if (!notice.detail.isEmpty()) message += QStringLiteral(" (%1)").arg(notice.detail);
        finish(ExitCode::OtherFailure, message + QStringLiteral(". Choose a folder you can write to with --out."));
        return;
    }
    QString message = QStringLiteral("qm03: ") + notice.text;
    if (!notice.detail.isEmpty()) message += QStringLiteral(" (%1)").arg(notice.detail);
    if (!notice.remedy.isEmpty()) message += QLatin1Char('\n') + notice.remedy;
    if (notice.kind == Kind::OpenFailed) finish(ExitCode::PortUnavailable, message);
    else say(message);
}

void ConverterJob::dataFrameReceived(int type) {
    // Only the frames of types 1 and 2 tell the protocol version.
    if (type == 1 || type == 2) protocolKnown_ = true;
    if (infoWaiting_ && protocolKnown_) {
        infoWaiting_ = false;
        deadline_.stop();
        showInfo();
    }
    if (answered_) return;
    answered_ = true;
    deadline_.stop();
    runCommand();
}

void ConverterJob::runCommand() {
    switch (options_.command) {
        case Command::Info: info(); break;
        case Command::Monitor: monitor(); break;
        case Command::Record: record(); break;
        case Command::Publish: publish(); break;
        case Command::SettingsRead: readSettings([this] { printSettings(); }); break;
        case Command::SettingsWrite: writeSettings(); break;
        case Command::SettingsDiff: readSettings([this] { diffSettings(); }); break;
        case Command::SettingsApply: readSettings([this] { applySettings(); }); break;
        case Command::Flash:
            if (options_.noBackup) flash();
            else readSettings([this] { flash(); });
            break;
        case Command::Ports: break;
    }
}

void ConverterJob::stateChanged(ConnectionState state) {
    if (finished_ || options_.command == Command::Flash) return;
    const bool waits = waitsForDevice(options_.command);
    if (state == ConnectionState::WaitingForDevice) {
        if (!waits) {
            finish(ExitCode::NoAnswer, QStringLiteral("qm03: %1 vanished (unplugged or switched off).").arg(deviceText()));
            return;
        }
        say(QStringLiteral("qm03: %1 is gone (unplugged or switched off); waiting for it to come back.")
                .arg(deviceText()));
    } else if (state == ConnectionState::Connected && waits && answered_) {
        // Another converter may be on the line now; the session asks for its identity.
        say(QStringLiteral("qm03: %1 is back.").arg(deviceText()));
    }
}

// ---- Answers ----

void ConverterJob::awaitAnswers(const QList<int>& addresses, std::function<void()> then) {
    ++awaitGeneration_;
    missing_.clear();
    for (int address : addresses) {
        if (!answeredAddresses_.contains(address)) missing_.insert(address);
    }
    if (missing_.isEmpty()) {
        then();
        return;
    }
    afterAnswers_ = std::move(then);
    deadline_.start();
    // In the order given; the session sends them one at a time.
    QSet<int> asked;
    for (int address : addresses) {
        if (missing_.contains(address) && !asked.contains(address)) {
            asked.insert(address);
            askUntilAnswered(address);
        }
    }
}

void ConverterJob::askUntilAnswered(int address) {
    const int generation = awaitGeneration_;
    session_->request(this, qm03::ConverterRequest::read(address),
                      [this, address, generation](const qm03::RequestOutcome& outcome) {
                          if (finished_ || generation != awaitGeneration_) return;
                          if (outcome.result != qm03::RequestOutcome::Result::Answered) {
                              // Lost on the line, or the converter fell silent: ask again
                              // while --timeout lasts.
                              QTimer::singleShot(qm03engine::SettingsEditor::readPeriod, this, [this, address, generation] {
                                  if (!finished_ && generation == awaitGeneration_) askUntilAnswered(address);
                              });
                              return;
                          }
                          missing_.remove(address);
                          if (!missing_.isEmpty()) return;
                          deadline_.stop();
                          ++awaitGeneration_;
                          std::function<void()> then = std::move(afterAnswers_);
                          then();
                      });
}

// ---- info ----

void ConverterJob::info() {
    awaitAnswers({qm03::kSerialNumberAddress, qm03::kFirmwareVersionAddress}, [this] {
        if (protocolKnown_) {
            showInfo();
            return;
        }
        infoWaiting_ = true;
        deadline_.start();
    });
}

void ConverterJob::showInfo() {
    const qm03::ConverterStatus status = session_->status();
    const std::string serial = qm03::serialNumberText(*status.serialNumber);
    const std::string firmware = qm03::firmwareVersionText(*status.firmwareVersion);
    if (options_.json) {
        namespace json = qm03::json;
        print(qText(json::object({{"serial", json::quoted(serial)},
                                  {"firmware", json::quoted(firmware)},
                                  {"protocol", json::quoted(status.protocolVersion)}})));
    } else {
        print(qText("serial " + serial));
        print(qText("firmware " + firmware));
        print(qText("protocol " + status.protocolVersion));
    }
    finish(ExitCode::Done);
}

// ---- monitor and record ----

void ConverterJob::monitor() {
    // For the status lines; nothing waits for it.
    session_->wantIdentity(this);
    if (options_.csv) print(qText(qm03::csvHeaderLine(rowNames(), session_->factoryMode())));
    ticker_.start();
}

void ConverterJob::monitorTick() {
    if (options_.csv) {
        const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        print(qText(qm03::csvDataLine(time.toStdString(), qm03::rawTableCells(session_->record()).converted)));
    } else {
        const qm03::ConverterStatus status = session_->status();
        print(qText(options_.json ? qm03::statusJson(status) : qm03::statusText(status)));
    }
    if (options_.count && ++linesPrinted_ >= *options_.count) finish(ExitCode::Done);
}

void ConverterJob::record() {
    const QDate today = QDate::currentDate();
    const QString name = qText(qm03::csvFileName(today.year(), today.month(), today.day(),
                                                 portPosition(deviceText(), ports_.ports())));
    say(QStringLiteral("qm03: recording to %1")
            .arg(QDir::toNativeSeparators(QDir(calendar_.documentsFolder()).filePath(name))));
    session_->setRecording(true);
}

void ConverterJob::publish() {
    if (options_.out) record();
    qm03publisher::PublisherOptions publishing;
    if (options_.mqtt) {
        publishing.mqtt = qm03publisher::MqttOptions{.host = options_.mqtt->host,
                                                     .port = options_.mqtt->port,
                                                     .user = options_.mqttUser,
                                                     .password = mqttPassword_,
                                                     .tls = options_.mqttTls,
                                                     .caFile = options_.mqttTlsCa,
                                                     .subscriptions = {}};
    }
    publishing.mqttBase = options_.mqttBase;
    publishing.discoveryPrefix = options_.discoveryPrefix;
    publishing.signalK = options_.signalK;
    publishing.signalKOptions.batteries = options_.signalKBatteries;
    publisher_ = std::make_unique<qm03publisher::Publisher>(*session_, std::move(publishing));
    connect(publisher_.get(), &qm03publisher::Publisher::said, this,
            [this](const QString& line) { say(QStringLiteral("qm03: MQTT: ") + line); });
    connect(publisher_.get(), &qm03publisher::Publisher::signalKSaid, this,
            [this](const QString& line) { say(QStringLiteral("qm03: ") + line); });
    publisher_->start();
}

}  // namespace qm03cli
