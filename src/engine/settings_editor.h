// The settings read and write sequences: their two timers, the settings table, the
// pending changes and what each step sends through the session's record. The core's
// SettingsSequence says what each step does; the Settings page draws the table.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <optional>
#include <utility>

#include "settings/catalogue.h"
#include "settings/sequences.h"
#include "settings/settings_file.h"
#include "settings/settings_table.h"
#include "engine/write_verification.h"

namespace qm03 {
class ResourcesFolder;
}

namespace qm03engine {

class Session;

// The catalogue the table starts with, from the resources folder's catalogue files or
// the built-in one.
qm03::CatalogueChoice loadCatalogue(qm03::ResourcesFolder& resources);

class SettingsEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int readPeriod = 400;
    static constexpr int readPeriodAt9600 = 600;
    static constexpr int writePeriod = 600;

    SettingsEditor(Session& session, qm03::Catalogue catalogue, QObject* parent = nullptr);

    const qm03::Catalogue& catalogue() const { return table_.catalogue(); }
    const qm03::SettingsTable& table() const { return table_; }
    // A read sequence has run to its end since the link last (re)started: the table
    // shows what the converter holds.
    bool readCompleted() const { return readCompleted_; }

    // The user typed `text` into a row's Value cell.
    void type(int row, const QString& text);
    // Puts values into Value cells as if the user had typed them: pending, in the given
    // order. Nothing is sent until a write.
    void takeValues(const std::vector<qm03::RowValue>& values);
    // Marks the rows whose Value differs from a file's; the marks go at the next read.
    void markDifferences(const std::vector<qm03::RowValue>& differences);

    const qm03::PendingChanges& pending() const { return pending_; }
    // The last write sequence's writes and what the converter holds after each.
    const std::vector<VerifiedWrite>& writeResults() const { return verification_.results(); }
    bool isReading() const { return sequence_.kind() == qm03::SettingsSequence::Kind::Reading; }
    bool isWriting() const {
        return sequence_.kind() == qm03::SettingsSequence::Kind::Writing || verification_.isFinishing();
    }

    // Rewrites every row's Value and Real value from the record.
    void redraw();

    // The buttons' handlers.
    void startRead();
    void startWrite();

signals:
    // A cell or a mark of the table changed.
    void tableChanged();
    // The busy wheel: shown while a read sends its requests, hidden when it ends.
    void busyChanged(bool busy);
    void readCompletedChanged(bool completed);
    // While a sequence runs, nothing else may be started or edited.
    void sequenceRunningChanged(bool running);
    // The sequence's progress in percent; nothing: hidden.
    void progressChanged(std::optional<int> percent);
    // The pending rows, for the notes field.
    void notesChanged(const QString& notes);
    void readFinished();
    // Every pending row was written and read back; `refused` rows hold another value.
    // writeResults() tells what each written address holds.
    void writeFinished();

private slots:
    // The timers' handlers: one request each.
    void readStep();
    void writeStep();

private:
    void edited(std::size_t row);
    void setReadCompleted(bool completed);
    void writeVerified(const std::vector<VerifiedWrite>& results);
    void showProgress(std::optional<int> percent);

    Session& session_;
    qm03::SettingsTable table_;
    bool readCompleted_ = false;
    qm03::SettingsSequence sequence_;
    qm03::PendingChanges pending_;
    // Rows written in the running write sequence, by address.
    std::map<qm03::i64, std::size_t> writtenRows_;
    WriteVerification verification_;
    QTimer readTimer_;
    QTimer writeTimer_;
};

}  // namespace qm03engine
