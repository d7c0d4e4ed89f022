#include "engine/converter_set.h"

#include <QFileInfo>

#include <algorithm>

#include "display/converter_status.h"

namespace qm03engine {

namespace {

// A by-id link and the device it leads to are one port.
bool sameDevice(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    if (a == b) return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

}  // namespace

// ---- FirmwareTranscript ----

FirmwareTranscript::FirmwareTranscript(FirmwareRun& run, QObject* parent) : QObject(parent) {
    connect(&run, &FirmwareRun::outputCleared, this, &FirmwareTranscript::clear);
    connect(&run, &FirmwareRun::outputAppended, this, &FirmwareTranscript::append);
    connect(&run, &FirmwareRun::verdict, this, &FirmwareTranscript::appendLine);
    connect(&run, &FirmwareRun::progressChanged, this, [this](int percent) {
        progress_ = percent;
        emit progressChanged(percent);
    });
}

void FirmwareTranscript::refuse(const QString& reason) {
    clear();
    appendLine(reason);
}

void FirmwareTranscript::clear() {
    text_.clear();
    emit cleared();
}

void FirmwareTranscript::append(const QString& text) {
    if (text.isEmpty()) return;
    text_ += text;
    emit appended(text);
}

void FirmwareTranscript::appendLine(const QString& line) {
    const bool lineStart = text_.isEmpty() || text_.endsWith(QLatin1Char('\n'));
    append((lineStart ? QString() : QStringLiteral("\n")) + line + QLatin1Char('\n'));
}

// ---- ConverterUnit ----

ConverterUnit::ConverterUnit(const Services& services, bool factoryMode, qm03::Catalogue catalogue, QObject* parent)
    : QObject(parent),
      session_(services, factoryMode),
      editor_(session_, std::move(catalogue)),
      storage_(session_, editor_, services.calendar),
      firmwareRun_(session_, services.resources),
      trendRecorder_(session_, services.clock, services.calendar),
      transcript_(firmwareRun_) {
    // A firmware update may reset the settings: they are saved before every run.
    firmwareRun_.setBeforeRun([this] { return storage_.backupBeforeFlash(); });

    connect(&session_, &Session::stateChanged, this, [this](ConnectionState state) {
        // Waiting for a vanished device changes nothing that is shown but the baud rate.
        if (state == ConnectionState::WaitingForDevice) return;
        const bool connected = qm03::linkWanted(state);
        setBusy(connected);
        if (!connected) setPagesOpen(false);
    });
    connect(&session_, &Session::settled, this, [this] { setPagesOpen(true); });
    connect(&editor_, &SettingsEditor::busyChanged, this, &ConverterUnit::setBusy);
    connect(&editor_, &SettingsEditor::sequenceRunningChanged, this,
            [this](bool running) { sequenceRunning_ = running; });
    connect(&editor_, &SettingsEditor::progressChanged, this,
            [this](std::optional<int> percent) { settingsProgress_ = percent; });
}

ConverterUnit::~ConverterUnit() = default;

void ConverterUnit::setPagesOpen(bool open) {
    if (open == pagesOpen_) return;
    pagesOpen_ = open;
    emit pagesOpenChanged(open);
}

void ConverterUnit::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    emit busyChanged(busy);
}

QString ConverterUnit::portName() const {
    QString path = session_.devicePath();
    if (path.isEmpty()) return session_.portRows().value(session_.selectedPort());
    if (path.startsWith(QLatin1String("/dev/"))) path.remove(0, 5);
    return path;
}

QString ConverterUnit::displayName() const {
    const std::optional<qm03::i64> serial = session_.status().serialNumber;
    return serial ? QString::fromStdString(qm03::serialNumberText(*serial)) : portName();
}

// ---- ConverterSet ----

ConverterSet::ConverterSet(Services services, bool factoryMode, qm03::Catalogue catalogue, QObject* parent)
    : QObject(parent), services_(std::move(services)), factoryMode_(factoryMode), catalogue_(std::move(catalogue)) {
    addUnit();
}

ConverterSet::~ConverterSet() = default;

int ConverterSet::indexOf(const ConverterUnit* unit) const {
    for (std::size_t i = 0; i < units_.size(); ++i) {
        if (units_[i].get() == unit) return static_cast<int>(i);
    }
    return -1;
}

void ConverterSet::show(std::size_t index) {
    if (index == shown_ || index >= units_.size()) return;
    shown_ = index;
    emit shownChanged(&shown());
}

QList<PortDevice> ConverterSet::devices() const { return units_.front()->session().presentDevices(); }

QList<PortDevice> ConverterSet::freePorts() const {
    QList<PortDevice> free;
    for (const PortDevice& device : devices()) {
        const bool held = std::any_of(units_.begin(), units_.end(), [&device](const auto& unit) {
            return unit->holdsPort() && sameDevice(unit->session().devicePath(), device.path);
        });
        if (!held) free << device;
    }
    return free;
}

std::vector<bool> ConverterSet::takenPortRows() const {
    std::vector<bool> taken;
    for (const PortDevice& device : devices()) {
        bool held = false;
        for (std::size_t i = 0; i < units_.size() && !held; ++i) {
            const ConverterUnit& unit = *units_[i];
            held = i != shown_ && unit.holdsPort() && sameDevice(unit.session().devicePath(), device.path);
        }
        taken.push_back(held);
    }
    return taken;
}

void ConverterSet::toggleShown() {
    Session& session = shown().session();
    if (qm03::linkWanted(session.state()) && units_.size() > 1) {
        removeUnit(shown_);
        return;
    }
    const int row = session.selectedPort();
    if (session.state() == ConnectionState::Disconnected && units_.size() > 1 && row >= 0) {
        const std::vector<bool> taken = takenPortRows();
        if (static_cast<std::size_t>(row) < taken.size() && taken[static_cast<std::size_t>(row)]) {
            refuseTaken(devices()[row]);
            return;
        }
    }
    session.toggleConnection();
}

ConverterUnit* ConverterSet::connectAnother(const QString& path) {
    const QList<PortDevice> present = devices();
    int row = -1;
    for (int i = 0; i < present.size() && row < 0; ++i) {
        if (sameDevice(present[i].path, path)) row = i;
    }
    if (row < 0) {
        emit noticed({tr("The serial connection could not be opened."),
                      tr("The serial device %1 is no longer present.").arg(path), {},
                      Notice::Kind::OpenFailed});
        return nullptr;
    }
    for (const auto& unit : units_) {
        if (unit->holdsPort() && sameDevice(unit->session().devicePath(), path)) {
            refuseTaken(present[row]);
            return nullptr;
        }
    }

    // The one not connected (the shown one first) rather than a second row beside it.
    ConverterUnit* unit = shown().holdsPort() ? nullptr : &shown();
    for (const auto& candidate : units_) {
        if (!unit && !candidate->holdsPort()) unit = candidate.get();
    }
    const bool added = unit == nullptr;
    if (added) unit = &addUnit();

    Session& session = unit->session();
    session.refreshPortList();
    session.selectPort(row);  // the status log's file is numbered by the row
    session.toggleConnection();
    if (!qm03::linkWanted(session.state())) {
        if (added) removeUnit(static_cast<std::size_t>(indexOf(unit)));
        return nullptr;
    }
    askIdentities();
    emit unitsChanged();
    show(static_cast<std::size_t>(indexOf(unit)));
    return unit;
}

ConverterRow ConverterSet::row(std::size_t index) const {
    const ConverterUnit& unit = *units_.at(index);
    const Session& session = unit.session();
    const qm03::ConverterStatus status = session.status();
    ConverterRow row;
    row.port = unit.portName();
    row.serialNumber = status.serialNumber;
    row.firmwareVersion = status.firmwareVersion;
    row.state = session.state();
    row.live = session.isLive();
    const qm03::ConverterRecord& record = session.record();
    const auto lamps = qm03::computeIndicators(record.DEF_DefautUC, record.DEF_DefautAlarmeLedUC);
    for (std::size_t i = 0; i < qm03::infoIndicator; ++i) {
        if (lamps[i].lampShown) row.faults.push_back(lamps[i]);
    }
    for (std::size_t other = 0; other < units_.size() && row.serialNumber; ++other) {
        if (other == index) continue;
        if (units_[other]->session().status().serialNumber == row.serialNumber) row.serialClash = true;
    }
    return row;
}

void ConverterSet::shutDown() {
    for (const auto& unit : units_) unit->session().shutDown();
}

ConverterUnit& ConverterSet::addUnit() {
    units_.push_back(std::make_unique<ConverterUnit>(services_, factoryMode_, catalogue_));
    ConverterUnit* unit = units_.back().get();
    Session& session = unit->session();
    connect(&session, &Session::noticed, this, [this, unit](Notice notice) {
        if (units_.size() > 1) {
            notice.detail = notice.detail.isEmpty() ? unit->displayName()
                                                    : QStringLiteral("%1: %2").arg(unit->displayName(), notice.detail);
        }
        emit noticed(notice);
    });
    connect(&session, &Session::statusRefreshed, this, [this, unit] { emit rowChanged(unit); });
    connect(&session, &Session::stateChanged, this, [this, unit] { emit rowChanged(unit); });
    connect(&session, &Session::settingReceived, this, [this, unit](int address) {
        if (address == qm03::kFirmwareVersionAddress) emit rowChanged(unit);
        // A serial number can make or end a clash with any other row.
        if (address == qm03::kSerialNumberAddress) {
            for (const auto& each : units_) emit rowChanged(each.get());
        }
    });
    emit unitAdded(unit);
    return *unit;
}

void ConverterSet::removeUnit(std::size_t index) {
    std::unique_ptr<ConverterUnit> gone = std::move(units_.at(index));
    gone->session().shutDown();
    emit unitRemoving(gone.get());
    units_.erase(units_.begin() + static_cast<std::ptrdiff_t>(index));
    const bool wasShown = index == shown_;
    if (index < shown_ || shown_ == units_.size()) --shown_;
    // The window lets go of the unit before it is destroyed.
    if (wasShown) emit shownChanged(&shown());
    gone.reset();
    emit unitsChanged();
    for (const auto& unit : units_) emit rowChanged(unit.get());
}

void ConverterSet::askIdentities() {
    if (units_.size() < 2) return;
    for (const auto& unit : units_) unit->session().wantIdentity(unit.get());
}

void ConverterSet::refuseTaken(const PortDevice& device) {
    QString holder;
    for (const auto& unit : units_) {
        if (unit->holdsPort() && sameDevice(unit->session().devicePath(), device.path)) holder = unit->displayName();
    }
    emit noticed({tr("%1 is already connected.").arg(device.name),
                  tr("Its converter, %1, is in the list of converters.").arg(holder),
                  tr("Choose another port."), Notice::Kind::Other});
}

}  // namespace qm03engine
