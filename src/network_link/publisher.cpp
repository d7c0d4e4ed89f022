#include "network_link/publisher.h"

#include "payloads/mqtt.h"

namespace qm03publisher {

Publisher::Publisher(qm03engine::Session& session, PublisherOptions options, QObject* parent)
    : QObject(parent), session_(session), options_(std::move(options)) {
    ticker_.setInterval(tickMs);
    connect(&ticker_, &QTimer::timeout, this, &Publisher::tick);
    if (options_.signalK) {
        const qm03engine::Services& services = session_.services();
        signalK_ = std::make_unique<SignalKSender>(*options_.signalK, options_.signalKOptions, services.clock,
                                                   services.calendar);
        connect(signalK_.get(), &SignalKSender::said, this, &Publisher::signalKSaid);
    }
}

// Only at the program's end may a link still run here: its destructor then waits for it.
Publisher::~Publisher() {
    for (MqttLink* link : retiring_) delete link;
}

void Publisher::start() {
    // The topics are named by the serial number.
    session_.wantIdentity(this);
    ticker_.start();
}

void Publisher::stop() {
    if (stopping_) return;
    stopping_ = true;
    ticker_.stop();
    if (signalK_) signalK_->stop();
    if (mqtt_) retire(std::move(mqtt_), *mqttSerial_);
    // Always later, so a caller can connect to stopped() after calling stop().
    QMetaObject::invokeMethod(this, &Publisher::reportIfStopped, Qt::QueuedConnection);
}

void Publisher::retire(std::unique_ptr<MqttLink> link, qm03::i64 serial) {
    MqttLink* raw = link.release();
    raw->disconnect(this);
    retiring_.push_back(raw);
    connect(raw, &MqttLink::stopped, this, [this, raw] {
        std::erase(retiring_, raw);
        raw->deleteLater();
        reportIfStopped();
    });
    raw->stop(qm03::mqttAvailabilityMessage(options_.mqttBase, serial, qm03::LinkState::Silent));
}

void Publisher::reportIfStopped() {
    if (!isStopped() || stoppedReported_) return;
    stoppedReported_ = true;
    emit stopped();
}

void Publisher::startMqtt(qm03::i64 serial) {
    if (mqtt_) retire(std::move(mqtt_), *mqttSerial_);
    mqttSerial_ = serial;
    MqttOptions mqtt = *options_.mqtt;
    mqtt.subscriptions = {qm03::homeAssistantStatusTopic(options_.discoveryPrefix)};
    mqtt_ = std::make_unique<MqttLink>(std::move(mqtt), qm03::mqttLastWill(options_.mqttBase, serial));
    connect(mqtt_.get(), &MqttLink::connected, this, [this] {
        QString line = QStringLiteral("publishing to %1").arg(mqtt_->address());
        const MqttOptions& o = *options_.mqtt;
        if (const auto warning = qm03::clearPasswordWarning(o.host, o.tls, o.password.has_value())) {
            line += QStringLiteral(" (warning: %1)").arg(QString::fromStdString(*warning));
        }
        emit said(line);
        // Retained messages the broker may have lost, and what holds now.
        publishConfigs();
        mqtt_->publish(qm03::mqttAvailabilityMessage(options_.mqttBase, *mqttSerial_, tracker_.state().link));
    });
    connect(mqtt_.get(), &MqttLink::disconnected, this, &Publisher::said);
    connect(mqtt_.get(), &MqttLink::received, this, [this](const QString& topic, const QByteArray& payload) {
        // Home Assistant has started: it wants the configs and the availability again.
        if (topic.toStdString() == qm03::homeAssistantStatusTopic(options_.discoveryPrefix) && payload == "online") {
            configsDue_ = true;
            availabilityDue_ = true;
        }
    });
    mqtt_->start();
}

void Publisher::publishConfigs() {
    const std::optional<qm03::i64> firmware = session_.status().firmwareVersion;
    for (const qm03::MqttMessage& config :
         qm03::homeAssistantConfigs(options_.mqttBase, *mqttSerial_, firmware, options_.discoveryPrefix)) {
        mqtt_->publish(config);
    }
    configsFirmware_ = firmware;
    configsDue_ = false;
}

void Publisher::tick() {
    const bool alive = session_.isLive();
    const qm03::ConverterStatus status = session_.status();
    const qm03::AlertChanges changes = tracker_.update(status, alive);
    const qm03::AlertState& current = tracker_.state();

    if (options_.mqtt && status.serialNumber && status.serialNumber != mqttSerial_) startMqtt(*status.serialNumber);
    if (mqtt_ && mqtt_->isConnected()) {
        if (configsDue_ || configsFirmware_ != status.firmwareVersion) publishConfigs();
        if (availabilityDue_ || changes.link != qm03::LinkEvent::None) {
            mqtt_->publish(qm03::mqttAvailabilityMessage(options_.mqttBase, *mqttSerial_, current.link));
            availabilityDue_ = false;
        }
        if (current.link == qm03::LinkState::Live) mqtt_->publish(qm03::mqttStateMessage(options_.mqttBase, *mqttSerial_, status));
    }
    if (signalK_) signalK_->tick(status, current);
}

}  // namespace qm03publisher
