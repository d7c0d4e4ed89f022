// Publishes a session's converter to the boat's network once a second: MQTT with Home
// Assistant's discovery, and Signal K deltas by UDP. Read-only: nothing that arrives
// from the network reaches the converter.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <memory>
#include <optional>
#include <string>

#include "engine/session.h"
#include "publish/alerts.h"
#include "publish/endpoints.h"
#include "publish/signalk.h"
#include "publisher/mqtt_link.h"

namespace qm03publisher {

struct PublisherOptions {
    std::optional<MqttOptions> mqtt;
    std::string mqttBase = "qm03";
    std::optional<qm03::Endpoint> signalK;
    qm03::SignalKOptions signalKOptions;
};

class Publisher : public QObject {
    Q_OBJECT
public:
    static constexpr int tickMs = 1000;
    // No data frame for this long: the converter is silent.
    static constexpr int silenceMs = 2000;

    Publisher(qm03engine::Session& session, PublisherOptions options, QObject* parent = nullptr);
    ~Publisher() override;

    void start();
    // "offline", then the broker is left.
    void stop();

signals:
    // A line for the user: the broker's state.
    void said(const QString& line);

private:
    void tick();
    void startMqtt(qm03::i64 serial);
    void publishConfigs();
    void sendSignalK(const qm03::ConverterStatus& status, const qm03::AlertState& previous);
    void requestIdentity(const qm03::ConverterStatus& status);

    qm03engine::Session& session_;
    PublisherOptions options_;
    qm03::AlertTracker tracker_;
    QElapsedTimer lastFrame_;
    QTimer ticker_;
    std::unique_ptr<MqttLink> mqtt_;
    std::optional<qm03::i64> mqttSerial_;
    std::optional<qm03::i64> configsFirmware_;
    bool configsDue_ = false;
    bool availabilityDue_ = false;
    QUdpSocket udp_;
    bool identityTurn_ = false;
};

}  // namespace qm03publisher
