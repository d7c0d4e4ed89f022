// One connection to an MQTT broker. libmosquitto looks the host name up with a blocking
// call, so the client lives on a thread of its own: it is made, used and destroyed there
// and nowhere else. The owner's thread only drops messages into a mailbox and reads what
// the thread reports, so it never waits for the network; a stop completes later, by signal.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/publishing.h"
#include "payloads/mqtt.h"

class QSocketNotifier;

namespace qm03publisher {

using MqttOptions = qm03engine::MqttOptions;

class MqttLink : public QObject {
    Q_OBJECT
public:
    // The delay before a new attempt grows from 1 s to this.
    static constexpr int longestRetrySeconds = 60;
    // An attempt the broker has not accepted by then is given up.
    static constexpr int attemptSeconds = 20;
    // How long the goodbye may take before the link ends regardless.
    static constexpr int goodbyeMs = 2000;

    MqttLink(MqttOptions options, qm03::MqttMessage will, QObject* parent = nullptr);
    // A link still running is ended without a goodbye, so the broker sends the will; this
    // waits for the thread, so owners that must not wait stop() first and keep the link
    // until stopped().
    ~MqttLink() override;

    // Connects, and again after every loss, until stop().
    void start();
    // Publishes `last` when connected, then disconnects; the will is not sent. Returns at
    // once; stopped() follows when the thread has ended.
    void stop(const std::optional<qm03::MqttMessage>& last = std::nullopt);

    bool isConnected() const { return connected_; }
    // Between start() and stopped().
    bool isRunning() const { return thread_.joinable(); }
    // Retained, QoS 0; nothing while disconnected, so no backlog grows while the broker is away.
    bool publish(const qm03::MqttMessage& message);

    QString address() const;

    struct Shared;

signals:
    void connected();
    // `line` says why and when the next attempt comes.
    void disconnected(const QString& line);
    void received(const QString& topic, const QByteArray& payload);
    void stopped();

private:
    // What the thread reported since the last call.
    void takeEvents();

    std::unique_ptr<Shared> shared_;
    std::thread thread_;
    QSocketNotifier* wakeNotifier_ = nullptr;
    bool connected_ = false;
    bool stopping_ = false;
};

}  // namespace qm03publisher
