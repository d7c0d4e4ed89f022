// Sends converters' Signal K deltas by UDP to the boat's server, as a SignalKSchedule
// for each decides them. A server named rather than given as an address is looked up without
// blocking, again every minute, as a boat's DHCP may move it.
//
// Plain sockets and the system's resolver, not Qt Network: a program that publishes maps
// none of its libraries (Kerberos, the proxy and HTTP decoders) for two datagrams a second.
// The resolver blocks and cannot be interrupted, so each lookup runs on a thread of its own,
// which posts the answer back; the sender does not wait for it when it goes, so that a
// stop never waits on a slow name server.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "common/clock.h"
#include "engine/services.h"
#include "payloads/alerts.h"
#include "payloads/endpoints.h"
#include "payloads/signalk_schedule.h"

namespace qm03publisher {

class SignalKSender : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 lookupPeriodMs = 60000;

    // One address of the server, as sendto() takes it.
    struct Address {
        sockaddr_storage socket{};
        socklen_t size = 0;
        QString text;  // "127.0.0.1", "::1"
    };
    // A lookup's addresses, in the resolver's order, or why there are none.
    struct Answer {
        std::vector<Address> addresses;
        QString error;
    };

    // Looks a name up; run on a thread of its own. The system's resolver by default.
    using Resolver = std::function<Answer(const qm03::Endpoint& server)>;

    SignalKSender(qm03::Endpoint server, qm03::SignalKOptions options, const qm03::Clock& clock,
                  const qm03engine::Calendar& calendar, QObject* parent = nullptr, Resolver resolver = {});
    // A lookup under way is left to end on its own; its answer goes nowhere.
    ~SignalKSender() override;

    // Once a second; nothing until the serial number is known.
    void tick(const qm03::ConverterStatus& status, const qm03::AlertState& alerts);
    // For several converters: once a second refresh(), then tick() for each one known,
    // `converter` counted from 0, published as `device`.
    void refresh();
    void tick(std::size_t converter, const qm03::PublishedDevice& device, const qm03::ConverterStatus& status,
              const qm03::AlertState& alerts);
    // The goodbye of every converter, sent at once.
    void stop();

signals:
    // One line for the user: where the deltas go when that is not plain, or why nowhere.
    void said(const QString& line);

private slots:
    // The lookup's thread has answered.
    void lookedUp();

private:
    void lookUp();
    void found(const Answer& answer);
    void send(const std::vector<std::string>& datagrams);
    void write(const QByteArray& datagram);
    void say(const QString& line);
    std::string timestamp() const;

    qm03::Endpoint server_;
    const qm03::Clock& clock_;
    const qm03engine::Calendar& calendar_;
    qm03::SignalKOptions options_;
    std::vector<qm03::SignalKSchedule> schedules_;  // one per converter
    int ipv4_ = -1;  // the sockets, made on first use
    int ipv6_ = -1;
    std::vector<Address> addresses_;
    bool literal_ = false;
    bool looking_ = false;
    Resolver resolver_;
    // Shared with the lookup's thread, which may outlive the sender.
    struct Lookup {
        std::mutex mutex;
        QObject* receiver = nullptr;    // the sender; none once it is gone
        std::optional<Answer> answer;  // until lookedUp() takes it
    };
    std::shared_ptr<Lookup> lookup_;
    std::optional<qint64> lastLookupMs_;
    // What was to be sent before the first answer: the start's full state.
    std::vector<QByteArray> waiting_;
    QString lastSaid_;
};

}  // namespace qm03publisher
