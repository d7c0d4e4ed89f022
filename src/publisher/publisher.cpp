/*
 * Each one-second tick reads the session's status, updates the alert tracker, asks the converter
 * for its serial number and firmware until both are known, then publishes to MQTT and Signal K. A
 * new serial number replaces the MQTT link, whose topics and will are named after it. The link's
 * signals set what later ticks resend. The alert state from before the update is kept for the
 * Signal K delta, which sends only what changed.
 */
#include "publisher/publisher.h"

#include <QHostAddress>
#include <QHostInfo>

#include "link/requests.h"
#include "publish/mqtt.h"

namespace qm03publisher {

namespace {

constexpr int serialNumberAddress = 29;
constexpr int firmwareVersionAddress = 78;

}  // namespace

Publisher::Publisher(qm03engine::Session& session, PublisherOptions options, QObject* parent)
    : QObject(parent), session_(session), options_(std::move(options)) {
    ticker_.setInterval(tickMs);
    connect(&ticker_, &QTimer::timeout, this, &Publisher::tick);
    // Any data frame restarts the clock that tick uses to tell live from silent.
    connect(&session_, &qm03engine::Session::dataFrameReceived, this, [this] { lastFrame_.start(); });
}

Publisher::~Publisher() { stop(); }

void Publisher::start() { ticker_.start(); }

void Publisher::stop() {
    ticker_.stop();
    if (!mqtt_) return;
    // The goodbye is the serial's availability as Silent, retained, before the broker is left.
    mqtt_->stop(qm03::mqttAvailabilityMessage(options_.mqttBase, *mqttSerial_, qm03::LinkState::Silent));
    mqtt_.reset();
}

void Publisher::startMqtt(qm03::i64 serial) {
    // The old link says Silent for the old serial before the new link starts.
    if (mqtt_) mqtt_->stop(qm03::mqttAvailabilityMessage(options_.mqttBase, *mqttSerial_, qm03::LinkState::Silent));
    mqttSerial_ = serial;
    mqtt_ = std::make_unique<MqttLink>(*options_.mqtt, qm03::mqttLastWill(options_.mqttBase, serial));
    connect(mqtt_.get(), &MqttLink::connected, this, [this] {
        emit said(QStringLiteral("publishing to %1").arg(mqtt_->address()));
        // Retained messages the broker may have lost, and what holds now.
        publishConfigs();
        // After every connection, a reconnection too, the configs and the current availability go
        // again.
        mqtt_->publish(qm03::mqttAvailabilityMessage(options_.mqttBase, *mqttSerial_, tracker_.state().link));
    });
    connect(mqtt_.get(), &MqttLink::disconnected, this, &Publisher::said);
    connect(mqtt_.get(), &MqttLink::homeAssistantOnline, this, [this] {
        // Both go at the next tick that finds the link connected.
        configsDue_ = true;
        availabilityDue_ = true;
    });
    mqtt_->start();
}

void Publisher::publishConfigs() {
    const std::optional<qm03::i64> firmware = session_.status().firmwareVersion;
    for (const qm03::MqttMessage& config : qm03::homeAssistantConfigs(options_.mqttBase, *mqttSerial_, firmware)) {
        mqtt_->publish(config);
    }
    configsFirmware_ = firmware;
    configsDue_ = false;
}

void Publisher::requestIdentity(const qm03::ConverterStatus& status) {
    // One request per second, the serial number first: answers can be lost on the line.
    identityTurn_ = !identityTurn_;
    // With both unknown the turns alternate: serial, firmware, serial and so on. With the firmware
    // known the serial is asked every tick, and with the serial known the firmware is.
    if (!status.serialNumber && (identityTurn_ || status.firmwareVersion)) {
        qm03::lectureEEPROM(session_.record(), serialNumberAddress);
    } else if (!status.firmwareVersion) {
        qm03::lectureEEPROM(session_.record(), firmwareVersionAddress);
    }
}

void Publisher::tick() {
    // Live only with an open session and a data frame in the last 2 s; before any frame it is not.
    const bool alive = session_.isConnected() && lastFrame_.isValid() && lastFrame_.elapsed() < silenceMs;
    const qm03::ConverterStatus status = session_.status();
    // Copied before update, which changes the tracker's state.
    const qm03::AlertState previous = tracker_.state();
    const qm03::AlertChanges changes = tracker_.update(status, alive);
    const qm03::AlertState& current = tracker_.state();
    if (alive) requestIdentity(status);

    if (options_.mqtt && status.serialNumber && status.serialNumber != mqttSerial_) startMqtt(*status.serialNumber);
    if (mqtt_ && mqtt_->isConnected()) {
        // The configs also go again when the firmware version changes, since they are built with
        // it.
        if (configsDue_ || configsFirmware_ != status.firmwareVersion) publishConfigs();
        if (availabilityDue_ || changes.link != qm03::LinkEvent::None) {
            mqtt_->publish(qm03::mqttAvailabilityMessage(options_.mqttBase, *mqttSerial_, current.link));
            availabilityDue_ = false;
        }
        if (current.link == qm03::LinkState::Live) mqtt_->publish(qm03::mqttStateMessage(options_.mqttBase, *mqttSerial_, status));
    }
    // The Signal K paths are named after the serial, so nothing goes before it is known.
    if (options_.signalK && status.serialNumber) sendSignalK(status, previous);
}

void Publisher::sendSignalK(const qm03::ConverterStatus& status, const qm03::AlertState& previous) {
    const auto delta = qm03::signalKDelta(*status.serialNumber, status, previous, tracker_.state(), options_.signalKOptions);
    if (!delta) return;
    const QByteArray datagram = QByteArray::fromStdString(*delta);
    const QString host = QString::fromStdString(options_.signalK->host);
    const QHostAddress address(host);
    // A literal address is sent to at once.
    if (!address.isNull()) {
        udp_.writeDatagram(datagram, address, options_.signalK->port);
        return;
    }
    // A name: Qt looks it up without blocking; the delta goes once it is known.
    QHostInfo::lookupHost(host, this, [this, datagram](const QHostInfo& info) {
        if (!info.addresses().isEmpty()) udp_.writeDatagram(datagram, info.addresses().first(), options_.signalK->port);
    });
}

}  // namespace qm03publisher
