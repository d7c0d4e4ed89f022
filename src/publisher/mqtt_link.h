// One connection to an MQTT broker. libmosquitto looks the host name up and connects
// with blocking calls, so those and its network loop run on a thread of their own; what
// happens there comes back to the owner's thread as queued signals.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "publish/mqtt.h"

namespace qm03publisher {

struct MqttOptions {
    std::string host;  // passed on as given, so TLS checks the certificate against it
    std::uint16_t port = 1883;
    std::optional<std::string> user;
    std::optional<std::string> password;
    bool tls = false;
    std::optional<std::string> caFile;  // else the system's store, /etc/ssl/certs
};

class MqttLink : public QObject {
    Q_OBJECT
public:
    // The delay before a new attempt grows from 1 s to this.
    static constexpr int longestRetrySeconds = 60;

    MqttLink(MqttOptions options, qm03::MqttMessage will, QObject* parent = nullptr);
    // Stops without a goodbye; stop() says one.
    ~MqttLink() override;

    // Connects, and again after every loss, until stop().
    void start();
    // Publishes `last` when connected, then disconnects; the will is not sent.
    void stop(const std::optional<qm03::MqttMessage>& last = std::nullopt);

    bool isConnected() const;
    // Retained, QoS 0; nothing while disconnected, so no backlog grows while the broker is away.
    bool publish(const qm03::MqttMessage& message);

    QString address() const;

    struct Shared;

signals:
    void connected();
    // `line` says why and when the next attempt comes.
    void disconnected(const QString& line);
    void homeAssistantOnline();

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace qm03publisher
