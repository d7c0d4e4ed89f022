// Publishes converters to the boat's network once a second: MQTT with Home Assistant's
// discovery, and Signal K deltas by UDP. Read-only: nothing that arrives from the network
// reaches a converter.
//
// One converter has a connection whose last will is its own availability. Several share
// one connection, whose will can speak for only one topic: the run's own availability,
// which every converter's entities need online besides their converter's.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/publishing.h"
#include "engine/session.h"
#include "payloads/alerts.h"
#include "payloads/endpoints.h"
#include "payloads/names.h"
#include "payloads/signalk.h"
#include "network_link/mqtt_link.h"
#include "network_link/signalk_sender.h"

namespace qm03publisher {

using PublisherOptions = qm03engine::PublisherOptions;
using PublishedSession = qm03engine::PublishedSession;

class Publisher : public qm03engine::Publishing {
    Q_OBJECT
public:
    static constexpr int tickMs = 1000;

    Publisher(qm03engine::Session& session, PublisherOptions options, QObject* parent = nullptr);
    // Several converters over one MQTT connection, in the order of their ports.
    Publisher(std::vector<PublishedSession> sessions, PublisherOptions options, QObject* parent = nullptr);
    ~Publisher() override;

    void start() override;
    void stop() override;
    bool isStopped() const override { return stopping_ && !mqtt_ && retiring_.empty(); }

private:
    struct Converter {
        qm03engine::Session* session;
        QString port;
        qm03::AlertTracker tracker;
        std::optional<qm03::i64> lastSerial;  // kept while it is away
        std::optional<qm03::PublishedDevice> device;
        std::optional<qm03::i64> configsFirmware;
        bool configsDue = false;
        bool availabilityDue = false;
    };

    bool shared() const { return converters_.size() > 1; }
    void tick();
    // Each converter's name from the serial numbers known; a name given up goes offline.
    void nameConverters();
    void startMqtt();
    // Says the goodbye `last` on `link` and keeps the link until it has ended.
    void retire(std::unique_ptr<MqttLink> link, const qm03::MqttMessage& last);
    void reportIfStopped();
    void publishConfigs(Converter& converter);
    void publishAvailability(Converter& converter);
    // The run's name on a shared connection: its first port's.
    std::string runName() const;
    std::string publisherTopic() const;
    qm03::MqttMessage publisherAvailability(bool online) const;
    bool holds(const std::string& deviceId) const;
    void publishDeviceList();
    // A run before this one died: its converters that this one does not publish go offline.
    void markLeftOnline(const QByteArray& deviceList);

    std::vector<Converter> converters_;
    PublisherOptions options_;
    QTimer ticker_;
    std::unique_ptr<MqttLink> mqtt_;
    // The one converter's name the link's will speaks for.
    std::optional<qm03::PublishedDevice> mqttDevice_;
    // Links saying their goodbye; each deletes itself once it has ended.
    std::vector<MqttLink*> retiring_;
    bool stopping_ = false;
    bool stoppedReported_ = false;
    std::unique_ptr<SignalKSender> signalK_;
};

}  // namespace qm03publisher
