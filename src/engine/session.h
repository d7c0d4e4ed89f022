// The link to one converter: the serial port, the link's timers, the converter record,
// the frame log, the status log and the connection state. The window and the command
// line show what it reports and hand it what the user asked for.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

#include "display/converter_status.h"
#include "display/status_snapshot.h"
#include "engine/serial_port_link.h"
#include "engine/services.h"
#include "link/connection.h"
#include "link/frame_log.h"
#include "link/record.h"
#include "link/request_queue.h"
#include "log/status_log.h"

namespace qm03engine {

using qm03::ConnectionState;

class Session : public QObject {
    Q_OBJECT
public:
    // Timer periods, in milliseconds.
    static constexpr int portListPeriod = 500;
    static constexpr int logPeriod = 500;
    static constexpr int refreshPeriod = 250;
    static constexpr int receptionPeriod = 10;
    static constexpr int settlingDelay = 5500;
    static constexpr int connectBaud = 57600;
    static constexpr int retryPeriod = 500;
    static constexpr int identityPeriod = 1000;
    // The baud rate label's text while the device is gone.
    static constexpr const char* unpluggedText = QT_TR_NOOP("unplugged, waiting\u2026");

    Session(Services services, bool factoryMode, QObject* parent = nullptr);
    ~Session() override;

    ConnectionState state() const { return state_; }
    bool isConnected() const { return state_ == ConnectionState::Connected; }
    bool isFlashing() const { return state_ == ConnectionState::Flashing; }
    // The device the link was opened on, and is waited for when it vanished.
    const QString& devicePath() const { return devicePath_; }
    bool factoryMode() const { return factoryMode_; }
    // The clock and calendar others on this session keep time by.
    const Services& services() const { return env_; }

    // The converter's values in SI units, its faults by name, and its identity once a
    // settings read since the link started has told it.
    qm03::ConverterStatus status() const;
    // Connected, and a data frame came within the last two seconds.
    bool isLive() const;

    const qm03::ConverterRecord& record() const { return record_; }
    // For tests that set the converter's state up; the transmit slot is the session's.
    qm03::ConverterRecord& recordForTesting() { return record_; }
    const qm03::FrameLog& frameLog() const { return frameLog_; }
    const SerialPortLink& port() const { return port_; }
    // The serial devices present now, in the port list's order: the system's, then those
    // named on the command line (shown by their path).
    QList<PortDevice> presentDevices() const;

    // ---- Port list ----
    const QStringList& portRows() const { return portRows_; }
    int selectedPort() const { return selectedPort_; }
    // The user picked another row (-1: none).
    void selectPort(int row);
    // One look at the serial devices; rebuilds the rows when their number changed.
    void refreshPortList();

    // ---- Connection ----
    // Connects to the selected device, or disconnects (also from waiting for a device
    // that vanished): what the Connect button does.
    void toggleConnection();
    // Connects to `path` whatever the list holds; `logPosition` numbers the status
    // log's file, as the list's row would.
    void connectTo(const QString& path, int logPosition);
    // Closes the port for good; the program is ending.
    void shutDown();

    // ---- Firmware run ----
    // The programmer takes the port: the link is closed (or the waiting for a vanished
    // device stopped) and the session stays Flashing, where toggleConnection() does
    // nothing, until endFlashing().
    void beginFlashing();
    // Gives the port back: Disconnected, then Connect is pressed, as after a click.
    // Nothing after shutDown().
    void endFlashing();

    // ---- Requests to the converter ----
    // What became of a request, for the owner that asked for it.
    using RequestDone = std::function<void(const qm03::RequestOutcome&)>;
    // Queues `request` for `owner`. `done` hears the answer, that the write went out, or
    // that no answer came; nothing once `owner` has been destroyed.
    void request(QObject* owner, const qm03::ConverterRequest& request, RequestDone done = {});
    // `owner` wants the converter's identity: while one does and it is not known, the
    // session asks for it once a second.
    void wantIdentity(QObject* owner);
    // The number of requests queued or waited for.
    std::size_t requestsWaiting() const { return queue_.waiting(); }

    // ---- What the user chose ----
    void setRecording(bool on) { recording_ = on; }
    bool isRecording() const { return recording_; }
    // Received frames are logged only while the frame log is on screen.
    void setFrameLogShown(bool shown) { frameLogShown_ = shown; }
    // The baud rate label's last text; empty before the link has said anything.
    const QString& baudRateLabel() const { return baudLabel_; }

signals:
    void stateChanged(ConnectionState state);
    // The port rows were rebuilt, or the selection changed.
    void portListChanged(const QStringList& rows, int selected);
    void statusRefreshed(const qm03::StatusSnapshot& snapshot);
    void baudRateChanged(const QString& label);
    // 5.5 s after connecting or after the fall-back to 9600 baud: the link has settled
    // and the settings can be read.
    void settled();
    // A data frame of this type was decoded.
    void dataFrameReceived(int type);
    // A settings response was decoded and stored.
    void settingReceived(int address, qint64 value);
    // Something failed that the user should hear of.
    void noticed(const qm03engine::Notice& notice);

private slots:
    // The timers' handlers.
    void receptionTick();
    void refreshTick();
    void logTick();
    void settlingTick();
    void retryTick();
    void identityTick();
    // The port reported the device gone.
    void deviceLost();

private:
    void handle(qm03::ConnectionEvent event);
    void openDevice();
    void startLink();
    void stopLink();
    void dataReceived();
    void runLinkSteps();
    void showBaudRate(const QString& label);
    qm03::RequestQueue::Owner ownerId(QObject* owner);
    void serveRequests();
    void deliver(const std::vector<qm03::RequestOutcome>& outcomes);
    void abandonRequests();

    Services env_;
    const bool factoryMode_;
    ConnectionState state_ = ConnectionState::Disconnected;
    qm03::ConverterRecord record_;
    qm03::FrameLog frameLog_;
    qm03::StatusLog statusLog_;
    SerialPortLink port_;

    QString devicePath_;
    QString openFailure_;  // why the last open failed, and what to do about it
    QString openRemedy_;
    QStringList portRows_;
    int selectedPort_ = -1;
    QString fixedDevice_;  // connectTo()'s device, opened instead of the selected row's
    int logPosition_ = 0;
    bool serialKnown_ = false;
    bool firmwareKnown_ = false;
    bool recording_ = false;
    bool frameLogShown_ = false;
    QString baudLabel_;
    std::optional<std::int64_t> lastDataFrameMs_;

    qm03::RequestQueue queue_;
    QHash<QObject*, qm03::RequestQueue::Owner> owners_;
    qm03::RequestQueue::Owner nextOwner_ = 1;
    struct Waiting {
        QPointer<QObject> owner;
        RequestDone done;
    };
    QHash<qm03::RequestQueue::Ticket, Waiting> waiting_;
    QSet<QObject*> identityWanted_;

    QTimer portList_;
    QTimer log_;
    QTimer settling_;
    QTimer refresh_;
    QTimer reception_;
    QTimer retry_;
    QTimer identity_;
};

}  // namespace qm03engine
