// qm03 settings read, write, diff and apply, on the engine's settings editor.
#include <QDir>

#include "cli/converter_job.h"
#include "common/json_text.h"

namespace qm03cli {

namespace json = qm03::json;

namespace {

// "14.400 [V]" as its number and its unit.
std::pair<std::string, std::string> splitRealValue(const std::string& text) {
    const std::size_t bracket = text.find(" [");
    if (bracket == std::string::npos) return {text, {}};
    std::string unit = text.substr(bracket + 2);
    if (!unit.empty() && unit.back() == ']') unit.pop_back();
    return {text.substr(0, bracket), unit};
}

// A number as JSON: the text when it is a plain decimal, null otherwise.
std::string jsonNumber(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_not_of("-0123456789.") == std::string::npos &&
                       text.find_first_of("0123456789") != std::string::npos;
    return plain ? text : "null";
}

std::string settingName(const qm03::SettingsTable& table, std::size_t row) {
    return table.row(row).cell(qm03::SettingsColumn::Name);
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

void ConverterJob::readSettings(std::function<void()> then) {
    unit().clearAnswers();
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
            unit().awaitAnswers(addresses, [this, then] {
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
    for (std::size_t row = 0; row < table.size() && !finished_; ++row) {
        const auto address = table.address(row);
        if (!address) continue;
        const qm03::SettingsRow& r = table.row(row);
        const std::string name = settingName(table, row);
        if (options_.json) {
            const auto [number, unit] = splitRealValue(r.held.realValue);
            print(qText(json::object({{"address", std::to_string(*address)},
                                      {"name", json::quoted(name)},
                                      {"value", jsonNumber(r.held.value)},
                                      {"real_value", jsonNumber(number)},
                                      {"unit", json::quoted(unit)}})));
        } else {
            print(qText(std::to_string(*address) + '\t' + name + '\t' + r.held.value + '\t' + r.held.realValue));
        }
    }
    finish(ExitCode::Done);
}

void ConverterJob::startWrite(const std::vector<Assignment>& writes) {
    const qm03::SettingsTable& table = editor_->table();
    for (const Assignment& write : writes) {
        if (const auto row = table.rowOf(write.address)) editor_->type(static_cast<int>(*row), QString::number(write.value));
    }
    connect(editor_.get(), &qm03engine::SettingsEditor::writeFinished, this, &ConverterJob::writeVerified,
            Qt::SingleShotConnection);
    editor_->startWrite();
}

void ConverterJob::writeSettings() { startWrite(lastValuePerAddress(options_.assignments)); }

// What the engine's verification found, a line per written setting.
void ConverterJob::writeVerified() {
    const qm03::SettingsTable& table = editor_->table();
    int refused = 0;
    int unanswered = 0;
    for (const qm03engine::VerifiedWrite& write : editor_->writeResults()) {
        const auto row = table.rowOf(write.address);
        const std::string name = row ? settingName(table, *row) : std::string();
        if (!write.held) ++unanswered;
        else if (!write.holds()) ++refused;
        if (options_.json) {
            print(qText(json::object({{"address", std::to_string(write.address)},
                                      {"name", json::quoted(name)},
                                      {"written", std::to_string(write.written)},
                                      {"holds", write.held ? std::to_string(*write.held) : "null"}})));
        } else {
            const std::string verdict = !write.held     ? "no read-back"
                                        : write.holds() ? "ok"
                                                        : "refused, the converter holds " + std::to_string(*write.held);
            print(qText(std::to_string(write.address) + '\t' + name + '\t' + std::to_string(write.written) + '\t' +
                        verdict));
        }
    }
    const auto written = editor_->writeResults().size();
    if (refused > 0) {
        finish(ExitCode::ReadBackMismatch, QStringLiteral("qm03: %1 of %2 written settings are not what the converter holds.")
                                               .arg(refused)
                                               .arg(written));
    } else if (unanswered > 0) {
        finish(ExitCode::NoAnswer,
               QStringLiteral("qm03: %1 of %2 written settings were not read back; the converter did not answer.")
                   .arg(unanswered)
                   .arg(written));
    } else {
        finish(ExitCode::Done);
    }
}

void ConverterJob::diffSettings() {
    const qm03::SettingsTable& table = editor_->table();
    const qm03::LoadPlan plan = qm03::planLoad(*file_, table.addressCells(), table.valueCells());
    const std::vector<qm03::RowValue> differences = storage_->compare(*file_);
    for (const qm03::RowValue& difference : differences) {
        const qm03::i64 address = *table.address(difference.row);
        const std::string name = settingName(table, difference.row);
        const std::string held = table.row(difference.row).valueText();
        if (options_.json) {
            print(qText(json::object({{"address", std::to_string(address)},
                                      {"name", json::quoted(name)},
                                      {"converter", jsonNumber(held)},
                                      {"file", std::to_string(difference.value)}})));
        } else {
            print(qText(std::to_string(address) + '\t' + name + "\tconverter " + held + "\tfile " +
                        std::to_string(difference.value)));
        }
    }
    for (const qm03::i64 address : plan.unknownAddresses) {
        print(qText(options_.json ? json::object({{"address", std::to_string(address)}, {"not_in_catalogue", "true"}})
                                  : std::to_string(address) + "\t-\tnot in the catalogue"));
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
        const std::string name = settingName(table, change.row);
        const std::string from = table.row(change.row).valueText();
        print(qText(options_.json ? json::object({{"address", std::to_string(address)},
                                                  {"name", json::quoted(name)},
                                                  {"converter", jsonNumber(from)},
                                                  {"write", std::to_string(change.value)}})
                                  : std::to_string(address) + '\t' + name + '\t' + from + " -> " +
                                        std::to_string(change.value)));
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

}  // namespace qm03cli
