// Sends converters' Signal K deltas by UDP to the boat's server, as a SignalKSchedule
// for each decides them. A server named rather than given as an address is looked up without
// blocking, again every minute, as a boat's DHCP may move it.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include <optional>
#include <string>
#include <vector>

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

    SignalKSender(qm03::Endpoint server, qm03::SignalKOptions options, const qm03::Clock& clock,
                  const qm03engine::Calendar& calendar, QObject* parent = nullptr);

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

private:
    void lookUp();
    void found(const QHostInfo& info);
    void send(const std::vector<std::string>& datagrams);
    void write(const QByteArray& datagram);
    void say(const QString& line);
    std::string timestamp() const;

    qm03::Endpoint server_;
    const qm03::Clock& clock_;
    const qm03engine::Calendar& calendar_;
    qm03::SignalKOptions options_;
    std::vector<qm03::SignalKSchedule> schedules_;  // one per converter
    QUdpSocket ipv4_;
    QUdpSocket ipv6_;
    QList<QHostAddress> addresses_;
    bool literal_ = false;
    bool looking_ = false;
    std::optional<qint64> lastLookupMs_;
    // What was to be sent before the first answer: the start's full state.
    std::vector<QByteArray> waiting_;
    QString lastSaid_;
};

}  // namespace qm03publisher
