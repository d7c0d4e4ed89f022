#include "cli/converter_job.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <map>
#include <unistd.h>

#include "cli/port_names.h"
#include "display/converter_status.h"
#include "display/raw_table.h"
#include "link/requests.h"
#include "log/csv_lines.h"

namespace qm03cli {

using qm03engine::ConnectionState;

namespace {

constexpr int requestPeriodMs = 400;  // the settings read's pacing
constexpr int monitorPeriodMs = 1000;
constexpr int serialNumberAddress = 29;
constexpr int firmwareVersionAddress = 78;

QString qText(const std::string& s) { return QString::fromStdString(s); }

void writeLine(FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString json(const QString& text) { return qText(jsonString(text.toStdString())); }

// "14.400 [V]" as its number and its unit.
std::pair<QString, QString> splitRealValue(const std::string& text) {
    const QString real = qText(text);
    const qsizetype bracket = real.indexOf(QStringLiteral(" ["));
    if (bracket < 0) return {real, QString()};
    QString unit = real.mid(bracket + 2);
    unit.chop(unit.endsWith(QLatin1Char(']')) ? 1 : 0);
    return {real.left(bracket), unit};
}

std::vector<std::string> rowNames() {
    const auto names = qm03::rawRowNames();
    return {names.begin(), names.end()};
}

// The last value given for each address, in the order the addresses first appear.
std::vector<Assignment> lastValuePerAddress(const std::vector<Assignment>& writes) {
    std::vector<Assignment> result;
    for (const Assignment& write : writes) {
        auto same = std::find_if(result.begin(), result.end(),
                                 [&write](const Assignment& a) { return a.address == write.address; });
        if (same == result.end()) result.push_back(write);
        else same->value = write.value;
    }
    return result;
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
                    : QString()) {
    using qm03engine::Session;
    session_ = std::make_unique<Session>(qm03engine::Services{clock_, ports_, resources_, calendar_, {}},
                                         qm03engine::factoryModeAtStart(resources_));
    editor_ = std::make_unique<qm03engine::SettingsEditor>(*session_, std::move(catalogue));
    storage_ = std::make_unique<qm03engine::SettingsStorage>(*session_, *editor_, calendar_);

    deadline_.setSingleShot(true);
    deadline_.setInterval(static_cast<int>(options_.timeout.count()));
    connect(&deadline_, &QTimer::timeout, this, [this] {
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
    });
    stopAt_.setSingleShot(true);
    connect(&stopAt_, &QTimer::timeout, this, [this] { finish(ExitCode::Done); });

    connect(session_.get(), &Session::noticed, this, [this](const qm03engine::Notice& notice) {
        using Kind = qm03engine::Notice::Kind;
        QString message = QStringLiteral("qm03: ") + notice.text;
        if (!notice.detail.isEmpty()) message += QStringLiteral(" (%1)").arg(notice.detail);
        if (!notice.remedy.isEmpty()) message += QLatin1Char('\n') + notice.remedy;
        if (notice.kind == Kind::OpenFailed) {
            finish(ExitCode::PortUnavailable, message);
        } else if (notice.kind == Kind::LogWriteFailed) {
            finish(ExitCode::OtherFailure, message + QStringLiteral(" in %1. Choose a folder you can write to with --out.")
                                                        .arg(QDir::toNativeSeparators(calendar_.documentsFolder())));
        } else {
            say(message);
        }
    });
    connect(session_.get(), &Session::settingReceived, this, [this](int address, qint64) {
        answeredAddresses_.insert(address);
    });
    connect(session_.get(), &Session::dataFrameReceived, this, [this](int type) {
        if (type == 1 || type == 2) protocolKnown_ = true;
        if (answered_) return;
        answered_ = true;
        deadline_.stop();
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
    });
    connect(session_.get(), &Session::stateChanged, this, [this](ConnectionState state) {
        if (finished_ || options_.command == Command::Flash) return;
        const bool waits = options_.command == Command::Monitor || options_.command == Command::Record ||
                           options_.command == Command::Publish;
        if (state == ConnectionState::WaitingForDevice) {
            if (!waits) {
                finish(ExitCode::NoAnswer, QStringLiteral("qm03: %1 vanished (unplugged or switched off).").arg(deviceText()));
                return;
            }
            say(QStringLiteral("qm03: %1 is gone (unplugged or switched off); waiting for it to come back.")
                    .arg(deviceText()));
        } else if (state == ConnectionState::Connected && waits && answered_) {
            say(QStringLiteral("qm03: %1 is back.").arg(deviceText()));
            // Another converter may have been plugged in: its identity is asked anew.
            if (options_.command == Command::Monitor) requestIdentity();
        }
    });
}

ConverterJob::~ConverterJob() = default;

QString ConverterJob::deviceText() const { return qText(options_.port); }

void ConverterJob::say(const QString& line) const { writeLine(stderr, line); }

void ConverterJob::print(const QString& line) const { writeLine(stdout, line); }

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
    if (options_.command == Command::Monitor || options_.command == Command::Record ||
        options_.command == Command::Publish) {
        finish(ExitCode::Done);
    } else {
        finish(ExitCode::OtherFailure, QStringLiteral("qm03: interrupted."));
    }
}

void ConverterJob::awaitAnswers(QList<int> addresses, std::function<void()> then) {
    auto missing = std::make_shared<QList<int>>();
    const auto update = [this, addresses, missing] {
        missing->clear();
        for (int address : addresses) {
            if (!answeredAddresses_.contains(address) && !missing->contains(address)) missing->append(address);
        }
    };
    update();
    if (missing->isEmpty()) {
        then();
        return;
    }
    auto next = std::make_shared<qsizetype>(0);
    const auto request = [this, missing, next] {
        if (missing->isEmpty()) return;
        qm03::lectureEEPROM(session_->record(), missing->at(*next % missing->size()));
        ++*next;
    };
    ticker_.disconnect();
    ticker_.setInterval(requestPeriodMs);
    connect(&ticker_, &QTimer::timeout, this, request);
    auto finished = std::make_shared<QMetaObject::Connection>();
    *finished = connect(session_.get(), &qm03engine::Session::settingReceived, this, [=, this] {
        update();
        if (!missing->isEmpty()) return;
        disconnect(*finished);
        ticker_.stop();
        deadline_.stop();
        then();
    });
    request();
    ticker_.start();
    deadline_.start();
}

// ---- info ----

void ConverterJob::info() {
    awaitAnswers({serialNumberAddress, firmwareVersionAddress}, [this] {
        const auto show = [this] {
            const qm03::ConverterStatus status = session_->status();
            const QString serial = qText(qm03::serialNumberText(*status.serialNumber));
            const QString firmware = qText(qm03::firmwareVersionText(*status.firmwareVersion));
            const QString protocol = qText(status.protocolVersion);
            if (options_.json) {
                print(QStringLiteral("{\"serial\":%1,\"firmware\":%2,\"protocol\":%3}")
                          .arg(json(serial), json(firmware), json(protocol)));
            } else {
                print(QStringLiteral("serial %1\nfirmware %2\nprotocol %3").arg(serial, firmware, protocol));
            }
            finish(ExitCode::Done);
        };
        if (protocolKnown_) {
            show();
            return;
        }
        // Only the frames of types 1 and 2 tell the protocol version.
        deadline_.start();
        auto waiting = std::make_shared<QMetaObject::Connection>();
        *waiting = connect(session_.get(), &qm03engine::Session::dataFrameReceived, this, [this, show, waiting] {
            if (!protocolKnown_) return;
            disconnect(*waiting);
            deadline_.stop();
            show();
        });
    });
}

// ---- monitor and record ----

// The identity, for the status lines; nothing waits for it.
void ConverterJob::requestIdentity() {
    qm03::lectureEEPROM(session_->record(), serialNumberAddress);
    QTimer::singleShot(requestPeriodMs, this, [this] {
        if (!finished_) qm03::lectureEEPROM(session_->record(), firmwareVersionAddress);
    });
}

void ConverterJob::monitor() {
    requestIdentity();
    if (options_.csv) print(qText(qm03::csvHeaderLine(rowNames(), session_->factoryMode())));
    auto lines = std::make_shared<std::int64_t>(0);
    ticker_.disconnect();
    ticker_.setInterval(monitorPeriodMs);
    connect(&ticker_, &QTimer::timeout, this, [this, lines] {
        if (options_.csv) {
            const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
            print(qText(qm03::csvDataLine(time.toStdString(), qm03::rawTableCells(session_->record()).converted)));
        } else {
            const qm03::ConverterStatus status = session_->status();
            print(qText(options_.json ? qm03::statusJson(status) : qm03::statusText(status)));
        }
        if (options_.count && ++*lines >= *options_.count) finish(ExitCode::Done);
    });
    ticker_.start();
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

// ---- settings ----

void ConverterJob::readSettings(std::function<void()> then) {
    answeredAddresses_.clear();
    connect(
        editor_.get(), &qm03engine::SettingsEditor::readFinished, this,
        [this, then] {
            // Flashing needs what the read found, not every answer.
            if (options_.command == Command::Flash) {
                then();
                return;
            }
            QList<int> addresses;
            const qm03::SettingsTable& table = editor_->table();
            for (std::size_t row = 0; row < table.size(); ++row) {
                if (const auto address = table.address(row)) addresses.append(static_cast<int>(*address));
            }
            awaitAnswers(addresses, [this, then] {
                editor_->redraw();
                then();
            });
        },
        Qt::SingleShotConnection);
    editor_->startRead();
}

void ConverterJob::printSettings() {
    if (options_.out) {
        const QString path = qText(*options_.out);
        if (const auto failure = storage_->writeSettings(path)) {
            finish(ExitCode::OtherFailure, QStringLiteral("qm03: the settings could not be written to %1 (%2).")
                                               .arg(QDir::toNativeSeparators(path), *failure));
            return;
        }
        say(QStringLiteral("qm03: settings saved to %1").arg(QDir::toNativeSeparators(path)));
        finish(ExitCode::Done);
        return;
    }
    const qm03::SettingsTable& table = editor_->table();
    for (std::size_t row = 0; row < table.size(); ++row) {
        const auto address = table.address(row);
        if (!address) continue;
        const qm03::SettingsRow& r = table.row(row);
        const QString name = qText(r.cell(qm03::SettingsColumn::Name));
        if (options_.json) {
            const auto [number, unit] = splitRealValue(r.held.realValue);
            print(QStringLiteral("{\"address\":%1,\"name\":%2,\"value\":%3,\"real_value\":%4,\"unit\":%5}")
                      .arg(*address)
                      .arg(json(name), qText(r.held.value), number, json(unit)));
        } else {
            print(QStringLiteral("%1\t%2\t%3\t%4").arg(*address).arg(name, qText(r.held.value), qText(r.held.realValue)));
        }
    }
    finish(ExitCode::Done);
}

void ConverterJob::startWrite(const std::vector<Assignment>& writes) {
    const qm03::SettingsTable& table = editor_->table();
    for (const Assignment& write : writes) {
        if (const auto row = table.rowOf(write.address)) editor_->type(static_cast<int>(*row), QString::number(write.value));
    }
    answeredAddresses_.clear();
    connect(
        editor_.get(), &qm03engine::SettingsEditor::writeFinished, this, [this, writes] { verifyWrites(writes); },
        Qt::SingleShotConnection);
    editor_->startWrite();
}

void ConverterJob::writeSettings() { startWrite(lastValuePerAddress(options_.assignments)); }

void ConverterJob::verifyWrites(const std::vector<Assignment>& written) {
    QList<int> addresses;
    for (const Assignment& write : written) addresses.append(static_cast<int>(write.address));
    awaitAnswers(addresses, [this, written] {
        int refused = 0;
        const qm03::SettingsTable& table = editor_->table();
        for (const Assignment& write : written) {
            const qm03::i64 held = qm03::settingValue(session_->record(), static_cast<int>(write.address)).value_or(-1);
            const QString name = qText(table.row(*table.rowOf(write.address)).cell(qm03::SettingsColumn::Name));
            if (options_.json) {
                print(QStringLiteral("{\"address\":%1,\"name\":%2,\"written\":%3,\"holds\":%4}")
                          .arg(write.address)
                          .arg(json(name))
                          .arg(write.value)
                          .arg(held));
            } else {
                print(QStringLiteral("%1\t%2\t%3\t%4")
                          .arg(write.address)
                          .arg(name)
                          .arg(write.value)
                          .arg(held == write.value ? QStringLiteral("ok")
                                                   : QStringLiteral("refused, the converter holds %1").arg(held)));
            }
            if (held != write.value) ++refused;
        }
        if (refused > 0) {
            finish(ExitCode::ReadBackMismatch,
                   QStringLiteral("qm03: %1 of %2 written settings are not what the converter holds.")
                       .arg(refused)
                       .arg(written.size()));
        } else {
            finish(ExitCode::Done);
        }
    });
}

void ConverterJob::diffSettings() {
    const qm03::SettingsTable& table = editor_->table();
    const qm03::LoadPlan plan = qm03::planLoad(*file_, table.addressCells(), table.valueCells());
    const std::vector<qm03::RowValue> differences = storage_->compare(*file_);
    for (const qm03::RowValue& difference : differences) {
        const qm03::SettingsRow& r = table.row(difference.row);
        const qm03::i64 address = *table.address(difference.row);
        const QString name = qText(r.cell(qm03::SettingsColumn::Name));
        if (options_.json) {
            print(QStringLiteral("{\"address\":%1,\"name\":%2,\"converter\":%3,\"file\":%4}")
                      .arg(address)
                      .arg(json(name), qText(r.valueText()))
                      .arg(difference.value));
        } else {
            print(QStringLiteral("%1\t%2\tconverter %3\tfile %4")
                      .arg(address)
                      .arg(name, qText(r.valueText()))
                      .arg(difference.value));
        }
    }
    for (const qm03::i64 address : plan.unknownAddresses) {
        print(options_.json ? QStringLiteral("{\"address\":%1,\"not_in_catalogue\":true}").arg(address)
                            : QStringLiteral("%1\t-\tnot in the catalogue").arg(address));
    }
    for (const std::string& refused : plan.refused) {
        say(QStringLiteral("qm03: %1: no converter can take %2").arg(qText(options_.file), qText(refused)));
    }
    finish(differences.empty() ? ExitCode::Done : ExitCode::Differs);
}

void ConverterJob::applySettings() {
    const qm03::SettingsTable& table = editor_->table();
    const qm03::LoadPlan plan = qm03::planLoad(*file_, table.addressCells(), table.valueCells());
    for (const qm03::i64 address : plan.unknownAddresses) {
        say(QStringLiteral("qm03: not written: address %1 is not in the catalogue in use.").arg(address));
    }
    std::vector<Assignment> writes;
    for (const qm03::RowValue& change : plan.changes) {
        const qm03::i64 address = *table.address(change.row);
        writes.push_back({address, change.value});
        if (!options_.dryRun) continue;
        const QString name = qText(table.row(change.row).cell(qm03::SettingsColumn::Name));
        const QString from = qText(table.row(change.row).valueText());
        print(options_.json ? QStringLiteral("{\"address\":%1,\"name\":%2,\"converter\":%3,\"write\":%4}")
                                  .arg(address)
                                  .arg(json(name), from)
                                  .arg(change.value)
                            : QStringLiteral("%1\t%2\t%3 -> %4").arg(address).arg(name, from).arg(change.value));
    }
    if (options_.dryRun) {
        finish(ExitCode::Done);
    } else if (writes.empty()) {
        finish(ExitCode::Done,
               QStringLiteral("qm03: the converter already holds every value of %1.").arg(qText(options_.file)));
    } else {
        startWrite(writes);
    }
}

// ---- flash ----

void ConverterJob::flash() {
    deadline_.stop();
    firmware_ = std::make_unique<qm03engine::FirmwareRun>(*session_, resources_);
    firmware_->setReconnectAfterRun(false);
    const bool verbose = options_.verbose;
    if (!options_.noBackup) {
        firmware_->setBeforeRun([this, verbose] {
            const QString line = storage_->backupBeforeFlash();
            if (!verbose) say(QStringLiteral("qm03: ") + line);
            return line;
        });
    }
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    auto shown = std::make_shared<int>(-1);
    connect(firmware_.get(), &qm03engine::FirmwareRun::outputAppended, this, [verbose](const QString& text) {
        if (!verbose || text.isEmpty()) return;
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    });
    connect(firmware_.get(), &qm03engine::FirmwareRun::progressChanged, this, [terminal, verbose, shown](int percent) {
        if (verbose || percent == *shown) return;
        if (terminal) {
            const int filled = percent / 5;
            std::fprintf(stderr, "\rWriting [%s%s] %3d%%", QByteArray(filled, '#').constData(),
                         QByteArray(20 - filled, ' ').constData(), percent);
        } else if (percent % 25 == 0) {
            std::fprintf(stderr, "Writing %d%%\n", percent);
        }
        std::fflush(stderr);
        *shown = percent;
    });
    connect(firmware_.get(), &qm03engine::FirmwareRun::verdict, this, [this, terminal, verbose, shown](const QString& line) {
        if (terminal && !verbose && *shown >= 0) std::fputc('\n', stderr);
        if (!verbose) say(QStringLiteral("qm03: ") + line);
    });
    connect(firmware_.get(), &qm03engine::FirmwareRun::runEnded, this, [this] {
        finish(firmware_->lastWritten() ? ExitCode::Done : ExitCode::FlashFailed);
    });
    firmware_->start(qText(options_.file));
}

}  // namespace qm03cli
