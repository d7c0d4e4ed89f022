/*
 * Runs one command line command against one or more converters. The constructor builds a
 * ConverterUnit for each --port and connects its signals to the job. start() opens the ports, and
 * each unit's first data frame goes through firstAnswer() to runCommand(), which picks info,
 * monitor, record, publish, a settings command or flash. Data lines go to stdout through print()
 * and messages to stderr through say(). finish() is the only place that hands the exit code to the
 * done callback; with a publisher it waits until the publisher has stopped. With several ports, a
 * port that cannot be opened or stays silent is retried or waited for while the others run, and
 * the run fails only when none of them works.
 */
#include "cli/converter_job.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <unistd.h>

#include "cli/port_names.h"
#include "common/json_text.h"
#include "display/converter_status.h"
#include "display/raw_table.h"
#include "link/requests.h"
#include "log/csv_lines.h"

namespace qm03cli {

using qm03engine::ConnectionState;

namespace {

// Interval of each converter's ticker, so monitor prints about one line per converter each second.
constexpr int monitorPeriodMs = 1000;
// How often a port of several that could not be opened is tried again.
constexpr int reopenPeriodMs = 2000;

// Copies the raw table's row names into a vector of strings for the CSV header.
std::vector<std::string> rowNames() {
    const auto names = qm03::rawRowNames();
    return {names.begin(), names.end()};
}

// Commands that keep running: for these an interrupt ends the run with Done, and a vanished port
// is waited for instead of ending the run.
bool waitsForDevice(Command command) {
    return command == Command::Monitor || command == Command::Record || command == Command::Publish;
}

// Only these commands get a SettingsEditor and SettingsStorage, built on the first converter's
// session.
bool usesSettings(Command command) {
    return command == Command::SettingsRead || command == Command::SettingsWrite || command == Command::SettingsDiff ||
           command == Command::SettingsApply || command == Command::Flash;
}

// QFileInfo gives an empty canonical path when the file does not exist.
std::string resolved(const QString& path) { return QFileInfo(path).canonicalFilePath().toStdString(); }

// What a converter that has not answered yet shows: no values (a fresh record holds zeros).
qm03::ConverterStatus noData() {
    qm03::ConverterRecord record;
    qm03::stopDataConverter(record);
    return qm03::converterStatus(record, false, false);
}

}  // namespace

// Both the given devices and the enumerated ports are brought to canonical paths before the string
// overload matches them; the constructor reads positions[i] for options_.ports[i].
std::vector<int> logPositions(const std::vector<std::string>& devices, const QList<qm03engine::PortDevice>& ports) {
    std::vector<std::string> given;
    // As opened: macOS's /dev/tty.X is its /dev/cu.X twin in the list.
    for (const std::string& device : devices) given.push_back(resolved(qm03engine::deviceToOpen(qText(device))));
    std::vector<std::string> listed;
    for (const qm03engine::PortDevice& port : ports) listed.push_back(resolved(port.path));
    return logPositions(given, listed);
}

// calendar_ gets the --out folder only for record and publish; for every other command the empty
// folder makes FolderCalendar fall back to the Documents folder.
ConverterJob::ConverterJob(Options options, qm03::Catalogue catalogue, std::optional<qm03::SettingsFileContent> file)
    : options_(std::move(options)),
      file_(std::move(file)),
      resources_([] { return QDir::toNativeSeparators(qm03engine::applicationResourcesPath()).toStdString(); }),
      calendar_((options_.command == Command::Record || options_.command == Command::Publish) && options_.out
                    ? qText(*options_.out)
                    : QString()),
      out_(STDOUT_FILENO),
      err_(STDERR_FILENO) {
    // Read once, so every unit of the run is started in the same factory mode.
    const bool factoryMode = qm03engine::factoryModeAtStart(resources_);
    // Computed once before the loop, because each position depends on the whole port list.
    const std::vector<int> positions = logPositions(options_.ports, ports_.ports());
    for (std::size_t i = 0; i < options_.ports.size(); ++i) {
        auto converter = std::make_unique<Converter>();
        converter->unit = std::make_unique<ConverterUnit>(
            qText(options_.ports[i]), positions[i],
            qm03engine::Services{clock_, ports_, resources_, calendar_, {}, qm03::FrontEnd::CommandLine}, factoryMode,
            options_.timeout);
        // The raw pointers captured below stay valid: each Converter is on the heap and owned by
        // converters_ for the job's lifetime, and moving the unique_ptr into the vector does not
        // move the Converter or its QTimer.
        Converter* c = converter.get();
        ConverterUnit* u = c->unit.get();
        connect(u, &ConverterUnit::firstAnswer, this, [this, c] { firstAnswer(*c); });
        connect(u, &ConverterUnit::deadlinePassed, this, [this, c] { deadlinePassed(*c); });
        connect(u, &ConverterUnit::noticed, this, [this, u](const qm03engine::Notice& n) { noticed(*u, n); });
        connect(u, &ConverterUnit::stateChanged, this, [this, u](ConnectionState s) { stateChanged(*u, s); });
        // Used only by info: when the protocol was still unknown, info set infoWaiting_ and
        // restarted the deadline. The flag is cleared first, so later frames that tell the
        // protocol do nothing.
        connect(u, &ConverterUnit::protocolLearned, this, [this, u] {
            if (!infoWaiting_) return;
            infoWaiting_ = false;
            u->stopDeadline();
            showInfo();
        });
        // Only configured here; monitor() starts it.
        c->ticker.setInterval(monitorPeriodMs);
        connect(&c->ticker, &QTimer::timeout, this, [this, c] { monitorTick(*c); });
        converters_.push_back(std::move(converter));
    }
    if (usesSettings(options_.command)) {
        editor_ = std::make_unique<qm03engine::SettingsEditor>(unit().session(), std::move(catalogue));
        storage_ = std::make_unique<qm03engine::SettingsStorage>(unit().session(), *editor_, calendar_);
    }

    // --duration ends the run as a success.
    stopAt_.setSingleShot(true);
    connect(&stopAt_, &QTimer::timeout, this, [this] { finish(ExitCode::Done); });
    reopen_.setInterval(reopenPeriodMs);
    // Each tick retries only Disconnected units; units that are waiting for a device are skipped.
    // The timer stops once no retried port is still Disconnected right after reopen().
    connect(&reopen_, &QTimer::timeout, this, [this] {
        bool waiting = false;
        for (const auto& c : converters_) {
            ConverterUnit& u = *c->unit;
            if (u.session().state() != ConnectionState::Disconnected) continue;
            u.reopen();
            if (u.session().state() == ConnectionState::Disconnected) waiting = true;
            else say(u, QStringLiteral("the port is open now."));
        }
        if (!waiting) reopen_.stop();
    });
}

ConverterJob::~ConverterJob() = default;

// Nothing more can be told once stderr is gone; the exit code still says it.
void ConverterJob::say(const QString& line) { err_.writeLine(line.toStdString()); }

// With one converter the port is left out, as in "qm03: recording to …"; with two or more it reads
// "qm03: <port>: recording to …".
void ConverterJob::say(const ConverterUnit& unit, const QString& what) {
    say(several() ? QStringLiteral("qm03: %1: %2").arg(unit.device(), what) : QStringLiteral("qm03: ") + what);
}

// Nothing reaches stdout after finish(). A closed stdout ends the run with OtherFailure and no
// message, because nobody reads the output any more; any other write failure is reported on stderr
// with its error text.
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
    for (const auto& c : converters_) {
        c->unit->start();
        if (finished_) return;  // the open failed and was reported
    }
    // Several: a port that cannot be opened is waited for as an unplugged one is, unless none can.
    const auto closed = [](const auto& c) { return c->unit->session().state() == ConnectionState::Disconnected; };
    // With two ports where one opened, the run goes on and only the closed port is retried.
    if (std::all_of(converters_.begin(), converters_.end(), closed)) {
        finish(ExitCode::PortUnavailable);
        return;
    }
    // QTimer::start() restarts a running timer, so calling it for each closed port leaves one
    // timer ticking every 2 s.
    for (const auto& c : converters_) {
        if (!closed(c)) continue;
        say(*c->unit, QStringLiteral("trying again every %1 s while the others run.").arg(reopenPeriodMs / 1000));
        reopen_.start();
    }
    // Starts only after the ports are open, and only with --duration; count() is cast to int and
    // used as the timer's milliseconds.
    if (options_.duration) stopAt_.start(static_cast<int>(options_.duration->count()));
}

// The first call wins and later calls are ignored. Timers stop before the units shut down, so no
// tick or reopen touches a closed session.
void ConverterJob::finish(ExitCode code, const QString& message) {
    if (finished_) return;
    finished_ = true;
    if (!message.isEmpty()) say(message);
    stopAt_.stop();
    reopen_.stop();
    for (const auto& c : converters_) {
        c->ticker.stop();
        c->unit->shutDown();
    }
    // Without a publisher the callback runs at once.
    if (!publisher_) {
        if (done_) done_(code);
        return;
    }
    // The program ends once "offline" has gone out, or the broker link has given up.
    connect(publisher_.get(), &qm03engine::Publishing::stopped, this, [this, code] {
        if (done_) done_(code);
    });
    publisher_->stop();
}

void ConverterJob::signalled(int number) {
    if (finished_) return;
    if (firmware_ && firmware_->isRunning()) {
        // The post-increment together with the && short-circuit makes only the first SIGINT during
        // Programming warn. A second SIGINT, any other signal or any other phase interrupts the
        // run, and its runEnded then finishes the job.
        if (firmware_->phase() == qm03engine::FirmwareRun::Phase::Programming && number == SIGINT &&
            interrupts_++ == 0) {
            say(QStringLiteral("qm03: interrupting now can leave the converter without working firmware. Press Ctrl-C "
                               "again to stop avrdude."));
            return;
        }
        firmware_->interrupt();  // the run ends as usual, and with it the program
        return;
    }
    // Outside a firmware run, the commands that keep running treat an interrupt as a normal end.
    if (waitsForDevice(options_.command)) finish(ExitCode::Done);
    else finish(ExitCode::OtherFailure, QStringLiteral("qm03: interrupted."));
}

void ConverterJob::deadlinePassed(Converter& converter) {
    const ConverterUnit& unit = *converter.unit;
    // Broken firmware is the main reason to flash: a silent converter is flashed all the same.
    if (options_.command == Command::Flash && !firmware_) {
        flash();
        return;
    }
    // For example, a timeout of 2500 ms is shown as "2.5".
    const QString seconds = QString::number(static_cast<double>(options_.timeout.count()) / 1000.0);
    // A unit that has answered before only restarts its deadline for awaitAnswers() or info's
    // wait, so that wait ran out; this ends the run even when there are several converters.
    if (unit.answered()) {
        finish(ExitCode::NoAnswer, QStringLiteral("qm03: the converter on %1 did not answer every request within %2 s.")
                                       .arg(unit.device(), seconds));
        return;
    }
    const QString noAnswer = QStringLiteral("qm03: no answer from a converter on %1 within %2 s. Check that it is "
                                            "switched on and that this is its port")
                                 .arg(unit.device(), seconds);
    if (!several()) {
        finish(ExitCode::NoAnswer, noAnswer + QLatin1Char('.'));
        return;
    }
    // Several: the others go on, and this one is waited for, unless none has answered.
    const bool anyAnswered =
        std::any_of(converters_.begin(), converters_.end(), [](const auto& c) { return c->unit->answered(); });
    const bool allTimedOut =
        std::all_of(converters_.begin(), converters_.end(), [](const auto& c) { return c->unit->timedOut(); });
    // A port that could not be opened has said so.
    if (unit.session().state() != ConnectionState::Disconnected) say(noAnswer + QStringLiteral("; waiting for it."));
    if (!anyAnswered && allTimedOut) {
        finish(ExitCode::NoAnswer);
        return;
    }
    // Its lines say that it is not live, so that --count ends.
    if (options_.command == Command::Monitor && !converter.commandStarted) {
        // Marked started so that a later first frame through firstAnswer() does not start monitor
        // again; until then its ticker prints the no-data status.
        converter.commandStarted = true;
        monitor(converter);
    }
}

void ConverterJob::noticed(ConverterUnit& unit, const qm03engine::Notice& notice) {
    using Kind = qm03engine::Notice::Kind;
    // A failed log write ends any command and names the folder it was writing to.
    if (notice.kind == Kind::LogWriteFailed) {
        QString message = QStringLiteral("qm03: %1 in %2").arg(notice.text, QDir::toNativeSeparators(calendar_.documentsFolder()));
        if (!notice.detail.isEmpty()) message += QStringLiteral(" (%1)").arg(notice.detail);
        finish(ExitCode::OtherFailure, message + QStringLiteral(". Choose a folder you can write to with --out."));
        return;
    }
    // Other notices go to stderr with the detail in parentheses and the remedy on a line of its
    // own.
    QString message = notice.text;
    if (!notice.detail.isEmpty()) message += QStringLiteral(" (%1)").arg(notice.detail);
    if (!notice.remedy.isEmpty()) message += QLatin1Char('\n') + notice.remedy;
    // An OpenFailed notice ends a one-port run. With several ports, reopen_ is only started after
    // the first round of opens, so the message appears at startup but not on the retries.
    if (notice.kind != Kind::OpenFailed) {
        say(unit, message);
    } else if (!several()) {
        finish(ExitCode::PortUnavailable, QStringLiteral("qm03: ") + message);
    } else if (!reopen_.isActive()) {
        // Said once, at the start; the tries after it are quiet.
        say(unit, message);
    }
}

void ConverterJob::firstAnswer(Converter& converter) {
    // monitor may already have started from deadlinePassed(), and this keeps the command from
    // running twice on one converter.
    if (converter.commandStarted) return;
    converter.commandStarted = true;
    runCommand(converter);
}

// monitor, record and publish act on the converter that answered; the other commands use unit().
// Publish records only with --out, then publish() builds the one publisher for all converters.
// Flash reads the settings first unless --no-backup is given.
void ConverterJob::runCommand(Converter& converter) {
    switch (options_.command) {
        case Command::Info: info(); break;
        case Command::Monitor: monitor(converter); break;
        case Command::Record: record(*converter.unit); break;
        case Command::Publish:
            if (options_.out) record(*converter.unit);
            publish();
            break;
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

void ConverterJob::stateChanged(ConverterUnit& unit, ConnectionState state) {
    // Ignored after finish() and during flash, whose end comes from the firmware run.
    if (finished_ || options_.command == Command::Flash) return;
    const bool waits = waitsForDevice(options_.command);
    // A vanished port ends the commands that do not wait; the others report it and go on.
    if (state == ConnectionState::WaitingForDevice) {
        if (!waits) {
            finish(ExitCode::NoAnswer,
                   QStringLiteral("qm03: %1 vanished (unplugged or switched off).").arg(unit.device()));
            return;
        }
        say(QStringLiteral("qm03: %1 is gone (unplugged or switched off); waiting for it to come back.")
                .arg(unit.device()));
    } else if (state == ConnectionState::Connected && waits && unit.answered()) {
        // Another converter may be on the line now; the session asks for its identity.
        say(QStringLiteral("qm03: %1 is back.").arg(unit.device()));
    }
}

// ---- info ----

void ConverterJob::info() {
    // Reads the serial number and firmware version, skipping those already answered. The protocol
    // version comes only from certain data frames, so if it is still unknown the job waits for
    // protocolLearned under a fresh deadline.
    unit().awaitAnswers({qm03::kSerialNumberAddress, qm03::kFirmwareVersionAddress}, [this] {
        if (unit().protocolKnown()) {
            showInfo();
            return;
        }
        infoWaiting_ = true;
        unit().restartDeadline();
    });
}

// Prints the three fields either as one JSON object or as three "name value" lines, then ends the
// run with Done.
void ConverterJob::showInfo() {
    const qm03::ConverterStatus status = unit().session().status();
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

void ConverterJob::monitor(Converter& converter) {
    ConverterUnit& unit = *converter.unit;
    // For the status lines; nothing waits for it.
    unit.session().wantIdentity(&unit);
    // Each converter prints its own CSV header when monitor starts on it.
    if (options_.csv) print(qText(qm03::csvHeaderLine(rowNames(), unit.session().factoryMode())));
    converter.ticker.start();
}

void ConverterJob::monitorTick(Converter& converter) {
    const ConverterUnit& unit = *converter.unit;
    const qm03engine::Session& session = unit.session();
    // A unit that has not answered shows the no-data status instead of a fresh record's zeros.
    const qm03::ConverterStatus status = unit.answered() ? session.status() : noData();
    if (options_.csv) {
        const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        print(qText(qm03::csvDataLine(time.toStdString(), qm03::rawTableCells(session.record()).converted)));
    } else if (options_.json) {
        // The device name goes into the JSON only when there are several converters.
        print(qText(qm03::statusJson(status, several() ? unit.device().toStdString() : std::string())));
    } else {
        const QString line = qText(qm03::statusText(status));
        print(several() ? unit.device() + QStringLiteral(": ") + line : line);
    }
    countLine(converter);
}

void ConverterJob::countLine(Converter& converter) {
    // The pre-increment counts the line just printed, so with --count 3 the third tick stops this
    // converter's ticker. The run ends only once every converter has reached the count.
    if (finished_ || !options_.count || ++converter.linesPrinted < *options_.count) return;
    converter.ticker.stop();
    const auto count = *options_.count;
    if (std::all_of(converters_.begin(), converters_.end(), [count](const auto& c) { return c->linesPrinted >= count; })) {
        finish(ExitCode::Done);
    }
}

void ConverterJob::record(ConverterUnit& unit) {
    const QDate today = QDate::currentDate();
    // The file name is built from today's date and the unit's log position; the session does the
    // writing once recording is on.
    const QString name = qText(qm03::csvFileName(today.year(), today.month(), today.day(), unit.logPosition()));
    say(unit, QStringLiteral("recording to %1")
                  .arg(QDir::toNativeSeparators(QDir(calendar_.documentsFolder()).filePath(name))));
    unit.session().setRecording(true);
}

void ConverterJob::publish() {
    // runCommand calls this for each converter that answers, but one publisher is given every
    // converter's session, including those that have not answered yet.
    if (publisher_) return;  // another converter answered first
    qm03engine::PublisherOptions publishing;
    // MQTT settings are filled in only when --mqtt was given.
    if (options_.mqtt) {
        publishing.mqtt = qm03engine::MqttOptions{.host = options_.mqtt->host,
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
    std::vector<qm03engine::PublishedSession> sessions;
    for (const auto& c : converters_) sessions.push_back({c->unit->session(), c->unit->device()});
    Q_ASSERT(publishing_);  // main loads the plugin before any publish job starts
    publisher_ = publishing_->create(std::move(sessions), std::move(publishing));
    // The publisher's messages go to stderr; the MQTT ones are prefixed "MQTT:".
    connect(publisher_.get(), &qm03engine::Publishing::said, this,
            [this](const QString& line) { say(QStringLiteral("qm03: MQTT: ") + line); });
    connect(publisher_.get(), &qm03engine::Publishing::signalKSaid, this,
            [this](const QString& line) { say(QStringLiteral("qm03: ") + line); });
    connect(publisher_.get(), &qm03engine::Publishing::nameSaid, this,
            [this](const QString& line) { say(QStringLiteral("qm03: ") + line); });
    publisher_->start();
}

}  // namespace qm03cli
