// Publishing converters to the boat's network, as a program that links none of the
// network's libraries sees it: what to publish where, and a publisher it does not know
// the class of. The plugin qm03-publish holds the real one (qm03publisher::Publisher) and
// its libraries (the MQTT client and TLS); its root object is a
// PublishingFactory. These classes live in the program, which exports them, so the
// plugin's publisher is a Publishing whose signals connect as any other's.
//
//   qm03engine::Plugin plugin(qm03engine::applicationPluginsFolder(), "qm03-publish", "Publishing");
//   if (auto* factory = plugin.instance<qm03engine::PublishingFactory>()) {
//       std::unique_ptr<qm03engine::Publishing> p = factory->create({{session, port}}, options);
//       connect(p.get(), &qm03engine::Publishing::said, ...);
//       p->start();
//   }
#pragma once

#include <QObject>
#include <QString>
#include <QtPlugin>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "payloads/endpoints.h"
#include "payloads/mqtt.h"
#include "payloads/signalk.h"

namespace qm03engine {

class Session;

struct MqttOptions {
    std::string host;  // passed on as given, so TLS checks the certificate against it
    std::uint16_t port = 1883;
    std::optional<std::string> user;
    std::optional<std::string> password;
    bool tls = false;
    std::optional<std::string> caFile;  // else the system's store, /etc/ssl/certs
    // Topics subscribed to on every connection; their messages come as received().
    std::vector<std::string> subscriptions;
};

struct PublisherOptions {
    std::optional<MqttOptions> mqtt;
    std::string mqttBase = "qm03";
    std::string discoveryPrefix = std::string(qm03::defaultDiscoveryPrefix);
    std::optional<qm03::Endpoint> signalK;
    qm03::SignalKOptions signalKOptions;
};

// A converter to publish and the port it is on, which tells clones of one image apart.
struct PublishedSession {
    Session& session;
    QString port;
};

// Publishes converters once a second until stop(); read-only: nothing that arrives from
// the network reaches a converter.
class Publishing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    // "offline", then the broker is left. Returns at once; stopped() follows, always later.
    virtual void stop() = 0;
    // Once every link has said its goodbye or given up.
    virtual bool isStopped() const = 0;

signals:
    // A line for the user: the broker's state.
    void said(const QString& line);
    // A line for the user about the Signal K server: where the deltas go, or why nowhere.
    void signalKSaid(const QString& line);
    // A line for the user about the name a converter is published under.
    void nameSaid(const QString& line);
    void stopped();
};

// The root object of the plugin qm03-publish.
class PublishingFactory {
public:
    virtual ~PublishingFactory() = default;
    // Several converters share one MQTT connection, in the order given. The sessions must
    // outlive the publisher.
    virtual std::unique_ptr<Publishing> create(std::vector<PublishedSession> sessions, PublisherOptions options,
                                               QObject* parent = nullptr) = 0;
};

}  // namespace qm03engine

#define QM03_PUBLISHING_FACTORY_IID "com.norvane.qm03-diagnostic.PublishingFactory/" QM03_PLUGIN_VERSION
Q_DECLARE_INTERFACE(qm03engine::PublishingFactory, QM03_PUBLISHING_FACTORY_IID)
