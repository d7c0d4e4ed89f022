#include "engine/bench_jobs.h"

#include <QCoreApplication>

#include "engine/firmware_run.h"
#include "engine/session.h"
#include "engine/settings_editor.h"
#include "engine/settings_storage.h"

namespace qm03engine {

QString benchStateText(BenchRow::State state) {
    switch (state) {
        case BenchRow::State::Waiting: return QCoreApplication::translate("qm03engine::BenchJob", "waiting");
        case BenchRow::State::Running: return QCoreApplication::translate("qm03engine::BenchJob", "running");
        case BenchRow::State::Done: return QCoreApplication::translate("qm03engine::BenchJob", "done");
        case BenchRow::State::Failed: return QCoreApplication::translate("qm03engine::BenchJob", "failed");
    }
    return {};
}

BenchJob::BenchJob(std::vector<BenchUnit> units, QObject* parent)
    : QObject(parent), units_(std::move(units)), rows_(units_.size()) {}

QString BenchJob::summary() const {
    const auto done = std::count_if(rows_.begin(), rows_.end(),
                                    [](const BenchRow& r) { return r.state == BenchRow::State::Done; });
    const QString pattern = kind_ == Kind::Flash ? tr("%1 of %2 converters flashed.")
                                                 : tr("%1 of %2 converters set from the file.");
    return pattern.arg(done).arg(rows_.size());
}

void BenchJob::forget(const Session* session) {
    for (std::size_t row = 0; row < units_.size(); ++row) {
        if (units_[row].session != session) continue;
        units_[row] = BenchUnit{units_[row].name, nullptr, nullptr, nullptr, nullptr};
        const BenchRow::State state = rows_[row].state;
        if (running_ && state != BenchRow::State::Done && state != BenchRow::State::Failed) {
            set(static_cast<int>(row), BenchRow::State::Failed, tr("disconnected"));
        }
    }
}

void BenchJob::set(int row, BenchRow::State state, const QString& detail) {
    const BenchRow::State before = rows_[static_cast<std::size_t>(row)].state;
    if (before == BenchRow::State::Done || before == BenchRow::State::Failed) return;  // ended once
    rows_[static_cast<std::size_t>(row)].state = state;
    rows_[static_cast<std::size_t>(row)].detail = detail;
    emit rowChanged(row);
    if (state == BenchRow::State::Done || state == BenchRow::State::Failed) rowEnded();
}

void BenchJob::rowEnded() {
    ++ended_;
    if (kind_ == Kind::Flash && ended_ < static_cast<int>(rows_.size())) {
        flashNext();
        return;
    }
    if (ended_ < static_cast<int>(rows_.size())) return;
    running_ = false;
    const auto done = std::count_if(rows_.begin(), rows_.end(),
                                    [](const BenchRow& r) { return r.state == BenchRow::State::Done; });
    emit finished(static_cast<int>(done), static_cast<int>(rows_.size()));
}

void BenchJob::start(Kind kind) {
    kind_ = kind;
    running_ = true;
    ended_ = 0;
    nextToFlash_ = 0;
    for (BenchRow& row : rows_) row = BenchRow{};
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) emit rowChanged(row);
    if (rows_.empty()) {
        running_ = false;
        emit finished(0, 0);
    }
}

void BenchJob::readAndBackUp(int row, bool needsData, std::function<void()> then) {
    const BenchUnit& unit = units_[static_cast<std::size_t>(row)];
    if (!unit.session) {
        set(row, BenchRow::State::Failed, tr("disconnected"));
        return;
    }
    if (unit.editor->isReading() || unit.editor->isWriting() || (unit.firmware && unit.firmware->isRunning())) {
        set(row, BenchRow::State::Failed, tr("busy: a settings read, write or firmware run is on"));
        return;
    }
    if (!unit.editor->pending().rows().empty()) {
        set(row, BenchRow::State::Failed, tr("the Settings page holds edits not yet written"));
        return;
    }
    if (!unit.session->isLive()) {
        if (needsData) {
            set(row, BenchRow::State::Failed, tr("no data from the converter"));
            return;
        }
        // Broken firmware is the main reason to flash: a silent converter is flashed all the same.
        rows_[static_cast<std::size_t>(row)].detail = tr("No settings backup: the converter sends no data.");
        then();
        return;
    }
    set(row, BenchRow::State::Running, tr("reading the settings"));
    connect(
        unit.editor, &SettingsEditor::readFinished, this,
        [this, row, then] {
            const BenchUnit& u = units_[static_cast<std::size_t>(row)];
            const SettingsStorage::Backup backup = u.storage->backUp();
            if (!backup.path) {
                // Changing settings or firmware that cannot be restored is not worth the risk.
                set(row, BenchRow::State::Failed, backup.line);
                return;
            }
            rows_[static_cast<std::size_t>(row)].backupPath = *backup.path;
            rows_[static_cast<std::size_t>(row)].detail = backup.line;
            then();
        },
        Qt::SingleShotConnection);
    unit.editor->startRead();
}

// ---- Settings ----

void BenchJob::applySettings(const qm03::SettingsFileContent& file) {
    if (running_) return;
    file_ = file;
    start(Kind::Apply);
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        readAndBackUp(row, true, [this, row] { applyTo(row); });
    }
}

void BenchJob::applyTo(int row) {
    const BenchUnit& unit = units_[static_cast<std::size_t>(row)];
    unit.storage->load(*file_);
    const std::size_t count = unit.editor->pending().rows().size();
    if (count == 0) {
        set(row, BenchRow::State::Done, tr("already holds every value"));
        return;
    }
    set(row, BenchRow::State::Running, tr("writing %1 settings").arg(count));
    connect(
        unit.editor, &SettingsEditor::writeFinished, this,
        [this, row] {
            QStringList refused;
            for (const VerifiedWrite& w : units_[static_cast<std::size_t>(row)].editor->writeResults()) {
                if (!w.held) refused << tr("%1 not read back").arg(w.address);
                else if (!w.holds())
                    refused << tr("%1 holds %2, not %3").arg(w.address).arg(*w.held).arg(w.written);
            }
            const auto written = units_[static_cast<std::size_t>(row)].editor->writeResults().size();
            if (refused.isEmpty()) {
                set(row, BenchRow::State::Done, tr("%1 settings written and verified").arg(written));
            } else {
                set(row, BenchRow::State::Failed, QStringLiteral("not taken: ") + refused.join(QStringLiteral("; ")));
            }
        },
        Qt::SingleShotConnection);
    unit.editor->startWrite();
}

// ---- Firmware ----

void BenchJob::flash(const QString& hexPath) {
    if (running_) return;
    hexPath_ = hexPath;
    start(Kind::Flash);
    if (rows_.empty()) return;
    if (const QString refusal = firmwareFileRefusal(hexPath); !refusal.isEmpty()) {
        // Nothing is started for a file no converter can take.
        for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
            rows_[static_cast<std::size_t>(row)] = {BenchRow::State::Failed, refusal, {}};
            emit rowChanged(row);
        }
        running_ = false;
        emit finished(0, static_cast<int>(rows_.size()));
        return;
    }
    flashNext();
}

void BenchJob::flashNext() {
    const int row = nextToFlash_++;
    readAndBackUp(row, false, [this, row] {
        const BenchUnit& unit = units_[static_cast<std::size_t>(row)];
        const QString backupLine = rows_[static_cast<std::size_t>(row)].detail;
        set(row, BenchRow::State::Running, tr("flashing"));
        auto verdict = std::make_shared<QString>();
        const QMetaObject::Connection said =
            connect(unit.firmware, &FirmwareRun::verdict, this, [verdict](const QString& line) { *verdict = line; });
        connect(
            unit.firmware, &FirmwareRun::runEnded, this,
            [this, row, said, verdict] {
                disconnect(said);
                const bool written = units_[static_cast<std::size_t>(row)].firmware->lastWritten();
                set(row, written ? BenchRow::State::Done : BenchRow::State::Failed, *verdict);
            },
            Qt::SingleShotConnection);
        unit.firmware->startAfterBackup(hexPath_, backupLine);
    });
}

}  // namespace qm03engine
