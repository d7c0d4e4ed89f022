#include "network_link/publisher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

#include "payloads/mqtt.h"

namespace qm03publisher {

namespace {

std::vector<PublishedSession> one(qm03engine::Session& session) {
    return {PublishedSession{session, session.devicePath()}};
}

}  // namespace

Publisher::Publisher(qm03engine::Session& session, PublisherOptions options, QObject* parent)
    : Publisher(one(session), std::move(options), parent) {}

Publisher::Publisher(std::vector<PublishedSession> sessions, PublisherOptions options, QObject* parent)
    : Publishing(parent), options_(std::move(options)) {
    for (const PublishedSession& s : sessions) converters_.push_back(Converter{&s.session, s.port, {}, {}, {}, {}});
    ticker_.setInterval(tickMs);
    connect(&ticker_, &QTimer::timeout, this, &Publisher::tick);
    if (options_.signalK && !converters_.empty()) {
        const qm03engine::Services& services = converters_.front().session->services();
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
    // The topics are named by the serial numbers.
    for (Converter& c : converters_) c.session->wantIdentity(this);
    ticker_.start();
}

void Publisher::stop() {
    if (stopping_) return;
    stopping_ = true;
    ticker_.stop();
    if (signalK_) signalK_->stop();
    if (mqtt_ && shared()) {
        for (Converter& c : converters_) {
            if (c.device) mqtt_->publish(qm03::mqttAvailabilityMessage(options_.mqttBase, *c.device, qm03::LinkState::Silent));
        }
        retire(std::move(mqtt_), publisherAvailability(false));
    } else if (mqtt_) {
        retire(std::move(mqtt_), qm03::mqttLastWill(options_.mqttBase, *mqttDevice_));
    }
    // Always later, so a caller can connect to stopped() after calling stop().
    QMetaObject::invokeMethod(this, &Publisher::reportIfStopped, Qt::QueuedConnection);
}

void Publisher::retire(std::unique_ptr<MqttLink> link, const qm03::MqttMessage& last) {
    MqttLink* raw = link.release();
    raw->disconnect(this);
    retiring_.push_back(raw);
    connect(raw, &MqttLink::stopped, this, [this, raw] {
        std::erase(retiring_, raw);
        raw->deleteLater();
        reportIfStopped();
    });
    raw->stop(last);
}

void Publisher::reportIfStopped() {
    if (!isStopped() || stoppedReported_) return;
    stoppedReported_ = true;
    emit stopped();
}

std::string Publisher::runName() const { return qm03::portName(converters_.front().port.toStdString()); }

std::string Publisher::publisherTopic() const { return qm03::mqttPublisherAvailabilityTopic(options_.mqttBase, runName()); }

qm03::MqttMessage Publisher::publisherAvailability(bool online) const {
    return qm03::mqttPublisherAvailabilityMessage(options_.mqttBase, runName(), online);
}

bool Publisher::holds(const std::string& deviceId) const {
    return std::any_of(converters_.begin(), converters_.end(),
                       [&deviceId](const Converter& c) { return c.device && qm03::mqttDeviceId(*c.device) == deviceId; });
}

void Publisher::publishDeviceList() {
    std::vector<std::string> ids;
    for (const Converter& c : converters_) {
        if (c.device) ids.push_back(qm03::mqttDeviceId(*c.device));
    }
    mqtt_->publish(qm03::mqttPublisherDevicesMessage(options_.mqttBase, runName(), ids));
}

void Publisher::markLeftOnline(const QByteArray& deviceList) {
    for (const QJsonValue& id : QJsonDocument::fromJson(deviceList).array()) {
        const std::string text = id.toString().toStdString();
        if (text.empty() || holds(text)) continue;
        mqtt_->publish({qm03::mqttAvailabilityTopic(options_.mqttBase, text), "offline"});
    }
}

void Publisher::startMqtt() {
    MqttOptions mqtt = *options_.mqtt;
    mqtt.subscriptions = {qm03::homeAssistantStatusTopic(options_.discoveryPrefix)};
    if (shared()) mqtt.subscriptions.push_back(qm03::mqttPublisherDevicesTopic(options_.mqttBase, runName()));
    if (shared()) {
        mqtt_ = std::make_unique<MqttLink>(std::move(mqtt), publisherAvailability(false));
    } else {
        if (mqtt_) retire(std::move(mqtt_), qm03::mqttLastWill(options_.mqttBase, *mqttDevice_));
        mqttDevice_ = converters_.front().device;
        mqtt_ = std::make_unique<MqttLink>(std::move(mqtt), qm03::mqttLastWill(options_.mqttBase, *mqttDevice_));
    }
    connect(mqtt_.get(), &MqttLink::connected, this, [this] {
        QString line = QStringLiteral("publishing to %1").arg(mqtt_->address());
        const MqttOptions& o = *options_.mqtt;
        if (const auto warning = qm03::clearPasswordWarning(o.host, o.tls, o.password.has_value())) {
            line += QStringLiteral(" (warning: %1)").arg(QString::fromStdString(*warning));
        }
        emit said(line);
        if (shared()) {
            mqtt_->publish(publisherAvailability(true));
            publishDeviceList();
        }
        // Retained messages the broker may have lost, and what holds now.
        for (Converter& c : converters_) {
            if (!c.device) continue;
            publishConfigs(c);
            publishAvailability(c);
        }
    });
    connect(mqtt_.get(), &MqttLink::disconnected, this, &Publisher::said);
    connect(mqtt_.get(), &MqttLink::received, this, [this](const QString& topic, const QByteArray& payload) {
        if (shared() && topic.toStdString() == qm03::mqttPublisherDevicesTopic(options_.mqttBase, runName())) {
            markLeftOnline(payload);
            return;
        }
        // Home Assistant has started: it wants the configs and the availability again.
        if (topic.toStdString() == qm03::homeAssistantStatusTopic(options_.discoveryPrefix) && payload == "online") {
            for (Converter& c : converters_) {
                c.configsDue = true;
                c.availabilityDue = true;
            }
            if (shared() && mqtt_->isConnected()) mqtt_->publish(publisherAvailability(true));
        }
    });
    mqtt_->start();
}

void Publisher::publishConfigs(Converter& c) {
    const std::optional<qm03::i64> firmware = c.session->status().firmwareVersion;
    for (const qm03::MqttMessage& config :
         qm03::homeAssistantConfigs(options_.mqttBase, *c.device, firmware, options_.discoveryPrefix,
                                    shared() ? publisherTopic() : std::string())) {
        mqtt_->publish(config);
    }
    c.configsFirmware = firmware;
    c.configsDue = false;
}

void Publisher::publishAvailability(Converter& c) {
    mqtt_->publish(qm03::mqttAvailabilityMessage(options_.mqttBase, *c.device, c.tracker.state().link));
    c.availabilityDue = false;
}

void Publisher::nameConverters() {
    std::vector<std::optional<qm03::i64>> serials;
    std::vector<std::string> ports;
    for (const Converter& c : converters_) {
        serials.push_back(c.lastSerial);
        ports.push_back(c.port.toStdString());
    }
    const std::vector<std::optional<qm03::PublishedDevice>> devices = qm03::publishedDevices(serials, ports);
    std::vector<qm03::PublishedDevice> givenUp;
    bool renamed = false;
    for (std::size_t i = 0; i < converters_.size(); ++i) {
        Converter& c = converters_[i];
        if (devices[i] == c.device) continue;
        renamed = true;
        if (c.device) givenUp.push_back(*c.device);
        c.device = devices[i];
        c.configsDue = true;
        c.availabilityDue = true;
        if (!c.device || c.device->portName.empty()) continue;
        const auto twin = std::find(serials.begin(), serials.begin() + static_cast<std::ptrdiff_t>(i), serials[i]);
        emit nameSaid(QStringLiteral("%1 answers with serial number %2, as %3 does (converters cloned from one "
                                     "image?): it is published as %4 so that the two do not mix. Give each "
                                     "converter a serial number of its own (setting 29).")
                          .arg(c.port, QString::fromStdString(qm03::serialNumberText(c.device->serialNumber)),
                               converters_[static_cast<std::size_t>(twin - serials.begin())].port,
                               QString::fromStdString(qm03::mqttDeviceId(*c.device))));
    }
    // Only on a shared connection; alone, the converter's own link retires with its name.
    if (!shared() || !mqtt_ || !mqtt_->isConnected() || !renamed) return;
    for (const qm03::PublishedDevice& old : givenUp) {
        if (!holds(qm03::mqttDeviceId(old))) {
            mqtt_->publish(qm03::mqttAvailabilityMessage(options_.mqttBase, old, qm03::LinkState::Silent));
        }
    }
    publishDeviceList();
}

void Publisher::tick() {
    std::vector<qm03::ConverterStatus> statuses;
    std::vector<qm03::AlertChanges> changes;
    for (Converter& c : converters_) {
        statuses.push_back(c.session->status());
        changes.push_back(c.tracker.update(statuses.back(), c.session->isLive()));
        if (statuses.back().serialNumber) c.lastSerial = statuses.back().serialNumber;
    }
    nameConverters();

    if (options_.mqtt) {
        const Converter& first = converters_.front();
        if (shared()) {
            const bool anyNamed = std::any_of(converters_.begin(), converters_.end(),
                                              [](const Converter& c) { return c.device.has_value(); });
            if (!mqtt_ && anyNamed) startMqtt();
        } else if (first.device && first.device != mqttDevice_) {
            startMqtt();
        }
    }
    if (signalK_) signalK_->refresh();
    for (std::size_t i = 0; i < converters_.size(); ++i) {
        Converter& c = converters_[i];
        const qm03::ConverterStatus& status = statuses[i];
        const qm03::AlertState& current = c.tracker.state();
        if (!c.device) continue;
        if (mqtt_ && mqtt_->isConnected()) {
            if (c.configsDue || c.configsFirmware != status.firmwareVersion) publishConfigs(c);
            if (c.availabilityDue || changes[i].link != qm03::LinkEvent::None) publishAvailability(c);
            if (current.link == qm03::LinkState::Live) {
                mqtt_->publish(qm03::mqttStateMessage(options_.mqttBase, *c.device, status));
            }
        }
        // While the converter on the port is not yet known again, its deltas wait.
        if (signalK_ && status.serialNumber) signalK_->tick(i, *c.device, status, current);
    }
}

}  // namespace qm03publisher
