// Publishes a session's converter to the boat's network once a second: MQTT with Home
// Assistant's discovery, and Signal K deltas by UDP. Read-only: nothing that arrives
// from the network reaches the converter.
#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/session.h"
#include "payloads/alerts.h"
#include "payloads/endpoints.h"
#include "payloads/signalk.h"
#include "network_link/mqtt_link.h"
#include "network_link/signalk_sender.h"

namespace qm03publisher {

struct PublisherOptions {
    std::optional<MqttOptions> mqtt;
    std::string mqttBase = "qm03";
    std::string discoveryPrefix = std::string(qm03::defaultDiscoveryPrefix);
    std::optional<qm03::Endpoint> signalK;
    qm03::SignalKOptions signalKOptions;
};

class Publisher : public QObject {
    Q_OBJECT
public:
    static constexpr int tickMs = 1000;

    Publisher(qm03engine::Session& session, PublisherOptions options, QObject* parent = nullptr);
    ~Publisher() override;

    void start();
    // "offline", then the broker is left. Returns at once; stopped() follows, always later.
    void stop();
    // Once every link has said its goodbye or given up.
    bool isStopped() const { return stopping_ && !mqtt_ && retiring_.empty(); }

signals:
    // A line for the user: the broker's state.
    void said(const QString& line);
    // A line for the user about the Signal K server: where the deltas go, or why nowhere.
    void signalKSaid(const QString& line);
    void stopped();

private:
    void tick();
    void startMqtt(qm03::i64 serial);
    // Says the goodbye for `serial` on `link` and keeps the link until it has ended.
    void retire(std::unique_ptr<MqttLink> link, qm03::i64 serial);
    void reportIfStopped();
    void publishConfigs();

    qm03engine::Session& session_;
    PublisherOptions options_;
    qm03::AlertTracker tracker_;
    QTimer ticker_;
    std::unique_ptr<MqttLink> mqtt_;
    // Links saying their goodbye; each deletes itself once it has ended.
    std::vector<MqttLink*> retiring_;
    bool stopping_ = false;
    bool stoppedReported_ = false;
    std::optional<qm03::i64> mqttSerial_;
    std::optional<qm03::i64> configsFirmware_;
    bool configsDue_ = false;
    bool availabilityDue_ = false;
    std::unique_ptr<SignalKSender> signalK_;
};

}  // namespace qm03publisher
