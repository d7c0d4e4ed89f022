// Several converters at once, each on a port of its own: a service bench with a row of
// converters on a USB hub, or a boat with two chargers. Every unit has its own session
// and what runs on it, so a silent or unplugged converter never holds up another; one
// of them is the converter the window shows.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "display/indicators.h"
#include "engine/firmware_run.h"
#include "engine/services.h"
#include "engine/session.h"
#include "engine/settings_editor.h"
#include "engine/settings_storage.h"
#include "engine/trend_recorder.h"
#include "settings/catalogue.h"

namespace qm03engine {

// What the last firmware run (or a file refused before one) printed, kept so that the
// Firmware page can show it again when its converter is shown again.
class FirmwareTranscript : public QObject {
    Q_OBJECT
public:
    explicit FirmwareTranscript(FirmwareRun& run, QObject* parent = nullptr);

    const QString& text() const { return text_; }
    // Nothing before the first run.
    std::optional<int> progress() const { return progress_; }
    // A firmware file refused before any run: its reason replaces the output.
    void refuse(const QString& reason);

signals:
    void cleared();
    // `text` goes at the end of the output.
    void appended(const QString& text);
    void progressChanged(int percent);

private:
    void clear();
    void append(const QString& text);
    // `line` on a line of its own.
    void appendLine(const QString& line);

    QString text_;
    std::optional<int> progress_;
};

// One converter: its session, settings editor and storage, firmware run, trend history
// and status log, and what the window shows of it (pages open, busy, a settings
// sequence's progress) while it is not the one shown.
class ConverterUnit : public QObject {
    Q_OBJECT
public:
    ConverterUnit(const Services& services, bool factoryMode, qm03::Catalogue catalogue, QObject* parent = nullptr);
    ~ConverterUnit() override;

    Session& session() { return session_; }
    const Session& session() const { return session_; }
    SettingsEditor& settingsEditor() { return editor_; }
    const SettingsEditor& settingsEditor() const { return editor_; }
    SettingsStorage& settingsStorage() { return storage_; }
    FirmwareRun& firmwareRun() { return firmwareRun_; }
    const FirmwareRun& firmwareRun() const { return firmwareRun_; }
    TrendRecorder& trendRecorder() { return trendRecorder_; }
    FirmwareTranscript& firmwareTranscript() { return transcript_; }

    // The pages open once the link has settled, and close when it ends.
    bool pagesOpen() const { return pagesOpen_; }
    // From connecting until the first settings read has sent its requests.
    bool busy() const { return busy_; }
    bool settingsSequenceRunning() const { return sequenceRunning_; }
    std::optional<int> settingsProgress() const { return settingsProgress_; }

    // The unit's device, while its link is up, waited for or lent to the programmer.
    bool holdsPort() const { return session_.state() != ConnectionState::Disconnected; }
    // The port as a list shows it: the device without "/dev/", or the selected row's
    // name before the first connection.
    QString portName() const;
    // The serial number, or the port while it is not known: how messages name it.
    QString displayName() const;

signals:
    void pagesOpenChanged(bool open);
    void busyChanged(bool busy);

private:
    void setPagesOpen(bool open);
    void setBusy(bool busy);

    Session session_;
    SettingsEditor editor_;
    SettingsStorage storage_;
    FirmwareRun firmwareRun_;
    TrendRecorder trendRecorder_;
    FirmwareTranscript transcript_;
    bool pagesOpen_ = false;
    bool busy_ = false;
    bool sequenceRunning_ = false;
    std::optional<int> settingsProgress_;
};

// One converter as the list of converters shows it.
struct ConverterRow {
    QString port;
    std::optional<qm03::i64> serialNumber;
    std::optional<qm03::i64> firmwareVersion;
    ConnectionState state = ConnectionState::Disconnected;
    bool live = false;
    // The fault lamps lit (groups 0 to 5), in their order on the Status page.
    std::vector<qm03::IndicatorState> faults;
    // Another converter in the set answered with the same serial number.
    bool serialClash = false;
    friend bool operator==(const ConverterRow&, const ConverterRow&) = default;
};

class ConverterSet : public QObject {
    Q_OBJECT
public:
    // Starts with one unit, not connected: the one the port list and Connect act on.
    ConverterSet(Services services, bool factoryMode, qm03::Catalogue catalogue, QObject* parent = nullptr);
    ~ConverterSet() override;

    std::size_t size() const { return units_.size(); }
    ConverterUnit& unit(std::size_t index) { return *units_.at(index); }
    const ConverterUnit& unit(std::size_t index) const { return *units_.at(index); }
    // -1 for a unit not in the set.
    int indexOf(const ConverterUnit* unit) const;

    ConverterUnit& shown() { return *units_[shown_]; }
    std::size_t shownIndex() const { return shown_; }
    void show(std::size_t index);

    // The serial devices present now, in the port list's order.
    QList<PortDevice> devices() const;
    // Those no unit holds.
    QList<PortDevice> freePorts() const;
    // For each row of the port list: a unit other than the shown one holds its device.
    std::vector<bool> takenPortRows() const;

    // The Connect button for the converter shown. Connecting, a device another unit holds
    // is refused. Disconnecting ends the converter when others remain: its unit goes and
    // another is shown.
    void toggleShown();
    // Connects a converter on `path` as "Connect another converter…" does: a unit that is
    // not connected takes it, else a new one. Shown once connected; null, after a notice,
    // when the device is held already or cannot be opened.
    ConverterUnit* connectAnother(const QString& path);

    ConverterRow row(std::size_t index) const;

    // Closes every port for good; the program is ending.
    void shutDown();

signals:
    void unitAdded(qm03engine::ConverterUnit* unit);
    // Just before the unit is destroyed; nobody may keep it.
    void unitRemoving(qm03engine::ConverterUnit* unit);
    void shownChanged(qm03engine::ConverterUnit* unit);
    // A converter joined the set or left it.
    void unitsChanged();
    // What row() gives for the unit may have changed.
    void rowChanged(qm03engine::ConverterUnit* unit);
    // A unit's session reported a failure; with several converters the detail names it.
    void noticed(const qm03engine::Notice& notice);

private:
    ConverterUnit& addUnit();
    void removeUnit(std::size_t index);
    // While several converters share the window, each one's serial number is asked for
    // at once, so the list and the alerts can name it.
    void askIdentities();
    void refuseTaken(const PortDevice& device);

    Services services_;
    const bool factoryMode_;
    const qm03::Catalogue catalogue_;
    std::vector<std::unique_ptr<ConverterUnit>> units_;
    std::size_t shown_ = 0;
};

}  // namespace qm03engine
