#include "engine/session.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstring>

#include "engine/device_facts.h"
#include "engine/translation.h"
#include "link/link_step.h"
#include "link/port_list.h"

namespace qm03engine {

namespace {

const char* const openFailedText = QT_TRANSLATE_NOOP("qm03engine::Session", "The serial connection could not be opened.");

// Link steps per reception tick: enough to drain a backlog, bounded so one tick
// cannot hold the window.
constexpr int maxStepsPerTick = 64;

// Named children, so that tests can find them; members, so they go with the session.
void setUp(QObject* owner, QTimer& timer, int period, bool singleShot, const char* name) {
    timer.setParent(owner);
    timer.setInterval(period);
    timer.setSingleShot(singleShot);
    timer.setObjectName(QString::fromLatin1(name));
}

}  // namespace

Session::Session(Services services, bool factoryMode, QObject* parent)
    : QObject(parent), env_(std::move(services)), factoryMode_(factoryMode) {
    qRegisterMetaType<qm03engine::Notice>();
    setUp(this, portList_, portListPeriod, false, "portListTimer");
    setUp(this, log_, logPeriod, false, "logTimer");
    setUp(this, settling_, settlingDelay, true, "settlingTimer");
    setUp(this, refresh_, refreshPeriod, false, "refreshTimer");
    setUp(this, reception_, receptionPeriod, false, "receptionTimer");
    setUp(this, retry_, retryPeriod, false, "retryTimer");
    setUp(this, identity_, identityPeriod, false, "identityTimer");
    // The first settings read comes 5.5 s after connecting, not 5.2 or 5.8.
    settling_.setTimerType(Qt::PreciseTimer);

    connect(&portList_, &QTimer::timeout, this, &Session::refreshPortList);
    connect(&log_, &QTimer::timeout, this, &Session::logTick);
    connect(&settling_, &QTimer::timeout, this, &Session::settlingTick);
    connect(&refresh_, &QTimer::timeout, this, &Session::refreshTick);
    connect(&reception_, &QTimer::timeout, this, &Session::receptionTick);
    connect(&retry_, &QTimer::timeout, this, &Session::retryTick);
    connect(&identity_, &QTimer::timeout, this, &Session::identityTick);
    connect(&port_, &SerialPortLink::arrived, this, &Session::dataReceived);

    portList_.start();
    log_.start();
}

Session::~Session() { port_.close(); }

QList<PortDevice> Session::presentDevices() const {
    QList<PortDevice> devices = env_.ports.ports();
    for (const QString& path : env_.extraDevices) devices.append({path, deviceToOpen(path)});
    return devices;
}

void Session::selectPort(int row) {
    if (row == selectedPort_) return;
    selectedPort_ = row;
    emit portListChanged(portRows_, selectedPort_);
}

void Session::refreshPortList() {
    const QList<PortDevice> devices = presentDevices();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(devices.size()));
    for (const PortDevice& device : devices) names.push_back(device.name.toStdString());

    const qm03::PortListUpdate update = qm03::updatePortList(static_cast<std::size_t>(portRows_.size()), names);
    if (!update.rebuild) return;
    portRows_.clear();
    for (const std::string& row : update.rows) portRows_ << QString::fromStdString(row);
    selectedPort_ = update.selectedRow;
    emit portListChanged(portRows_, selectedPort_);
}

void Session::connectTo(const QString& path, int logPosition) {
    fixedDevice_ = deviceToOpen(path);
    logPosition_ = logPosition;
    if (!qm03::linkWanted(state_)) handle(qm03::ConnectionEvent::ConnectPressed);
}

void Session::toggleConnection() {
    handle(qm03::linkWanted(state_) ? qm03::ConnectionEvent::DisconnectPressed : qm03::ConnectionEvent::ConnectPressed);
}

void Session::deviceLost() { handle(qm03::ConnectionEvent::DeviceLost); }

void Session::retryTick() { handle(qm03::ConnectionEvent::RetryDue); }

void Session::handle(qm03::ConnectionEvent event) {
    using qm03::ConnectionAction;
    const bool devicePresent = event == qm03::ConnectionEvent::RetryDue && QFileInfo::exists(devicePath_);
    const qm03::ConnectionStep step = qm03::nextConnectionStep(state_, event, devicePresent);
    const ConnectionState before = state_;
    state_ = step.next;
    switch (step.action) {
        case ConnectionAction::None: break;
        case ConnectionAction::Open: openDevice(); return;  // handles its outcome
        case ConnectionAction::ReportOpenFailure:
            emit noticed({tr(openFailedText), openFailure_, openRemedy_, Notice::Kind::OpenFailed});
            break;
        case ConnectionAction::StartLink: startLink(); break;
        case ConnectionAction::StopLink: stopLink(); break;
        case ConnectionAction::CloseAndWait:
            port_.close();
            abandonRequests();
            retry_.start();
            showBaudRate(tr(unpluggedText));
            break;
        case ConnectionAction::StopWaiting: stopLink(); break;
    }
    if (state_ != before) emit stateChanged(state_);
}

// On Connect, the selected row's device; when waiting, the device that vanished.
void Session::openDevice() {
    if (state_ == ConnectionState::Disconnected && !fixedDevice_.isEmpty()) {
        devicePath_ = fixedDevice_;
    } else if (state_ == ConnectionState::Disconnected) {
        // The row stands for the device now at that index in the system's order.
        const QList<PortDevice> devices = presentDevices();
        if (selectedPort_ < 0 || selectedPort_ >= devices.size()) {
            openFailure_ = tr("The selected serial device is no longer present.");
            openRemedy_ = QString::fromStdString(qm03::openFailureRemedy(qm03::DeviceFacts{}, env_.frontEnd, coreLookup));
            handle(qm03::ConnectionEvent::OpenFailed);
            return;
        }
        devicePath_ = devices[selectedPort_].path;
    }
    port_.setDevice(devicePath_);
    record_.connectionTime = env_.clock.milliseconds();
    port_.setBaudRate(connectBaud);
    const bool opened = port_.open();
    openFailure_ = opened ? QString() : port_.errorString();
    openRemedy_ = opened ? QString() : openFailureRemedy(devicePath_, port_.error(), env_.frontEnd);
    handle(opened ? qm03::ConnectionEvent::Opened : qm03::ConnectionEvent::OpenFailed);
}

void Session::startLink() {
    // Another converter may be on the line now: its identity comes with the next read.
    serialKnown_ = false;
    firmwareKnown_ = false;
    retry_.stop();
    portList_.stop();
    refresh_.start();
    record_.timeLastDataQM = env_.clock.milliseconds() - 1000;
    lastDataFrameMs_.reset();
    settling_.start();
    port_.watchForArrival();
}

// The settling timer and a pending request are left alone: the request goes out
// after the first frame of the next connection.
void Session::stopLink() {
    retry_.stop();
    port_.close();
    abandonRequests();
    portList_.start();
    refresh_.stop();
}

void Session::beginFlashing() { handle(qm03::ConnectionEvent::FlashingStarted); }

void Session::endFlashing() {
    if (!isFlashing()) return;
    handle(qm03::ConnectionEvent::FlashingEnded);
    handle(qm03::ConnectionEvent::ConnectPressed);
}

void Session::shutDown() {
    retry_.stop();
    identity_.stop();
    port_.close();
    abandonRequests();
    state_ = ConnectionState::Disconnected;
}

void Session::dataReceived() {
    // Restarting a running timer would push its tick back on every arrival.
    if (!reception_.isActive()) reception_.start();
}

// While bytes keep coming the tick keeps running and reads them itself; the port's watch
// for arrivals is on only while the timer is off. The timer goes off once a whole period
// brought nothing and nothing waits, so a stream of frames wakes the program once a tick,
// not once a frame, and a tick that finds nothing runs no step.
void Session::receptionTick() {
    // After a disconnect nothing is left to receive, and a step could reopen the port.
    if (!port_.isOpen()) {
        reception_.stop();
        return;
    }
    const std::size_t waiting = port_.bytesAvailable();
    // A device that is gone would otherwise be read without end.
    if (!port_.takeIn()) {
        reception_.stop();
        deviceLost();
        return;
    }
    const bool arrived = port_.bytesAvailable() > waiting;
    if (port_.bytesAvailable() > 0) runLinkSteps();
    if (!port_.isOpen()) return;  // a failed reopen: the device is waited for
    if (!arrived && port_.bytesAvailable() == 0) {
        reception_.stop();
        port_.watchForArrival();
    }
    showBaudRate(QString::fromStdString(qm03::baudRateText(port_.baudRate(), coreLookup)));
}

void Session::runLinkSteps() {
    serveRequests();
    qm03::LinkContext link{port_, env_.clock, frameLog_, frameLogShown_};
    const qm03::ReceptionTickResult tick =
        qm03::runReceptionTick(record_, link, maxStepsPerTick, [this](const qm03::LinkStepResult& step) {
            if (step.requestSent) deliver(queue_.sent(env_.clock.milliseconds()));
            if (step.frameDecoded && step.payloadLength == 2) {
                const int address = static_cast<int>(step.frameType);
                if (const auto value = qm03::settingValue(record_, address)) {
                    if (address == qm03::kSerialNumberAddress) serialKnown_ = true;
                    if (address == qm03::kFirmwareVersionAddress) firmwareKnown_ = true;
                    deliver(queue_.answered(address, *value));
                    emit settingReceived(address, *value);
                }
            } else if (step.frameDecoded) {
                lastDataFrameMs_ = env_.clock.milliseconds();
                emit dataFrameReceived(static_cast<int>(step.frameType));
            }
            serveRequests();
        });
    if (tick.reopenFailed) {
        reception_.stop();
        deviceLost();
        return;
    }
    if (tick.fellBackTo9600) settling_.start();
}

// ---- Requests ----

qm03::RequestQueue::Owner Session::ownerId(QObject* owner) {
    const auto known = owners_.constFind(owner);
    if (known != owners_.constEnd()) return *known;
    const qm03::RequestQueue::Owner id = nextOwner_++;
    owners_.insert(owner, id);
    if (owner != this) {
        connect(owner, &QObject::destroyed, this, [this, owner, id] {
            owners_.remove(owner);
            identityWanted_.remove(owner);
            queue_.dropOwner(id);
        });
    }
    return id;
}

void Session::request(QObject* owner, const qm03::ConverterRequest& request, RequestDone done) {
    if (!isLive()) {
        // Nothing can answer now. The request waits in the transmit slot, in place of any
        // before it, and goes out after the converter's next frame; nobody waits for it.
        if (!queue_.idle()) abandonRequests();
        qm03::placeInSlot(record_, request);
        if (done) done({0, 0, request, qm03::RequestOutcome::Result::NoAnswer, 0});
        return;
    }
    const qm03::RequestQueue::Ticket ticket = queue_.submit(ownerId(owner), request);
    if (done) waiting_.insert(ticket, {owner, std::move(done)});
    serveRequests();
}

// Overdue answers given up, then the next request into the slot once the converter is
// free for it. Requests go out only after a received frame, so this runs with the steps.
void Session::serveRequests() {
    qm03::RequestQueue::Timing timing;
    if (port_.baudRate() == 9600) timing.readAnswerMs = 600;
    deliver(queue_.expire(env_.clock.milliseconds(), timing));
    if (record_.emissionRequest) return;
    if (const auto next = queue_.place()) qm03::placeInSlot(record_, *next);
}

void Session::deliver(const std::vector<qm03::RequestOutcome>& outcomes) {
    for (const qm03::RequestOutcome& outcome : outcomes) {
        const Waiting waiting = waiting_.take(outcome.ticket);
        if (waiting.owner && waiting.done) waiting.done(outcome);
    }
}

void Session::abandonRequests() { deliver(queue_.abandon()); }

void Session::wantIdentity(QObject* owner) {
    if (identityWanted_.contains(owner)) return;
    identityWanted_.insert(owner);
    ownerId(owner);  // forgets the owner when it goes
    if (!identity_.isActive()) identity_.start();
    identityTick();
}

// Both at once: the queue sends them one after the other, and a lost answer is asked
// again a second later.
void Session::identityTick() {
    if (identityWanted_.isEmpty()) {
        identity_.stop();
        return;
    }
    if (!isLive()) return;
    if (!serialKnown_) request(this, qm03::ConverterRequest::read(qm03::kSerialNumberAddress));
    if (!firmwareKnown_) request(this, qm03::ConverterRequest::read(qm03::kFirmwareVersionAddress));
}

bool Session::isLive() const {
    return state_ == ConnectionState::Connected && lastDataFrameMs_ &&
           env_.clock.milliseconds() - *lastDataFrameMs_ <= qm03::kSilenceMs;
}

void Session::showBaudRate(const QString& label) {
    if (label == baudLabel_) return;
    baudLabel_ = label;
    emit baudRateChanged(label);
}

void Session::refreshTick() {
    // Nobody is kept waiting for a converter that has fallen silent.
    if (!isLive() && !queue_.idle()) abandonRequests();
    emit statusRefreshed(qm03::computeStatusSnapshot(record_, coreLookup));
}

void Session::settlingTick() {
    settling_.stop();
    emit settled();
}

void Session::logTick() {
    const QDateTime now = env_.calendar.now();
    // The system's folder lookup reads files: only asked for while recording.
    const QString documents = recording_ ? env_.calendar.documentsFolder() : QString();

    qm03::StatusLogInputs in;
    // While waiting for a vanished device the log goes on, so the file shows the gap.
    in.connected = qm03::linkWanted(state_);
    in.recordTicked = recording_;
    in.portPosition = fixedDevice_.isEmpty() ? selectedPort_ : logPosition_;
    in.now = {now.date().year(), now.date().month(), now.date().day(),
              now.time().toString(QStringLiteral("HH:mm:ss")).toStdString()};
    in.documentsFolder = documents.isEmpty() ? std::string() : QDir::toNativeSeparators(documents).toStdString();
    in.factoryMode = factoryMode_;

    const qm03::LogTickResult result = statusLog_.tick(in, record_, env_.clock);
    if (result.write != qm03::LogWrite::Failed) return;
    emit noticed({coreText(qm03::kLogWriteErrorText),
                  result.error != 0 ? QString::fromLocal8Bit(std::strerror(result.error)) : QString(), {},
                  Notice::Kind::LogWriteFailed});
}

qm03::ConverterStatus Session::status() const { return qm03::converterStatus(record_, serialKnown_, firmwareKnown_); }

}  // namespace qm03engine
