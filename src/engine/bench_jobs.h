// The bench's jobs over a row of converters: a settings file applied to every one (side
// by side) and a firmware flashed to every one (one at a time: one programmer at a time),
// each converter's settings read and backed up first. One converter's failure never
// stops the others; every row says where it stands and why it failed.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "settings/settings_file.h"

namespace qm03engine {

class FirmwareRun;
class Session;
class SettingsEditor;
class SettingsStorage;

// One converter as a job uses it: the engine parts that already serve it.
struct BenchUnit {
    QString name;  // how the rows name it: its port
    Session* session = nullptr;
    SettingsEditor* editor = nullptr;
    SettingsStorage* storage = nullptr;
    FirmwareRun* firmware = nullptr;
};

struct BenchRow {
    enum class State { Waiting, Running, Done, Failed };
    State state = State::Waiting;
    QString detail;      // what it is doing, what it did, or why it failed
    QString backupPath;  // the settings saved before anything was changed
    bool operator==(const BenchRow&) const = default;
};

// "waiting", "running", "done", "failed"
QString benchStateText(BenchRow::State state);

class BenchJob : public QObject {
    Q_OBJECT
public:
    explicit BenchJob(std::vector<BenchUnit> units, QObject* parent = nullptr);

    // Writes the file's values that differ from each converter's, then verifies them.
    void applySettings(const qm03::SettingsFileContent& file);
    // Flashes `hexPath` to each converter in turn. A file the converter cannot take
    // fails every row before anything starts.
    void flash(const QString& hexPath);

    // The converter went away (disconnected) while the job runs: its row fails, and
    // nothing of it is touched again.
    void forget(const Session* session);

    bool isRunning() const { return running_; }
    const std::vector<BenchRow>& rows() const { return rows_; }
    const std::vector<BenchUnit>& units() const { return units_; }
    // "2 of 3 converters flashed."
    QString summary() const;

signals:
    void rowChanged(int row);
    void finished(int succeeded, int total);

private:
    enum class Kind { Apply, Flash };
    void start(Kind kind);
    // Reads the settings, backs them up, then runs `then`; or fails the row.
    void readAndBackUp(int row, bool needsData, std::function<void()> then);
    void applyTo(int row);
    void flashNext();
    void set(int row, BenchRow::State state, const QString& detail);
    void rowEnded();

    std::vector<BenchUnit> units_;
    std::vector<BenchRow> rows_;
    Kind kind_ = Kind::Apply;
    std::optional<qm03::SettingsFileContent> file_;
    QString hexPath_;
    int nextToFlash_ = 0;
    int ended_ = 0;
    bool running_ = false;
};

}  // namespace qm03engine
