#include "network_link/signalk_sender.h"

#include <QNetworkProxy>

#include <QDateTime>
#include <QStringList>

#include <utility>

namespace qm03publisher {

namespace {

// A name may resolve to an IPv4 address written as IPv6 (::ffff:127.0.0.1).
std::optional<QHostAddress> ipv4(const QHostAddress& address) {
    bool isIpv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIpv4);
    if (!isIpv4) return std::nullopt;
    return QHostAddress(v4);
}

QString joined(const QList<QHostAddress>& addresses) {
    QStringList texts;
    for (const QHostAddress& address : addresses) texts.append(address.toString());
    return texts.join(QStringLiteral(", "));
}

}  // namespace

SignalKSender::SignalKSender(qm03::Endpoint server, qm03::SignalKOptions options, const qm03::Clock& clock,
                             const qm03engine::Calendar& calendar, QObject* parent)
    : QObject(parent), server_(std::move(server)), clock_(clock), calendar_(calendar), options_(options) {
    // Datagrams to the boat's own server go straight: asking for the system's proxy on
    // every first send touches state Qt's host lookup threads share.
    ipv4_.setProxy(QNetworkProxy::NoProxy);
    ipv6_.setProxy(QNetworkProxy::NoProxy);
    const QHostAddress address(QString::fromStdString(server_.host));
    if (address.isNull()) {
        // Early, so that the answer is there by the time the serial number is read.
        lookUp();
    } else {
        literal_ = true;
        addresses_ = {address};
    }
}

void SignalKSender::tick(const qm03::ConverterStatus& status, const qm03::AlertState& alerts) {
    refresh();
    if (status.serialNumber) tick(0, qm03::PublishedDevice(*status.serialNumber), status, alerts);
}

void SignalKSender::refresh() {
    const qint64 now = clock_.milliseconds();
    if (!literal_ && !looking_ && (!lastLookupMs_ || now - *lastLookupMs_ >= lookupPeriodMs)) lookUp();
}

void SignalKSender::tick(std::size_t converter, const qm03::PublishedDevice& device,
                         const qm03::ConverterStatus& status, const qm03::AlertState& alerts) {
    while (schedules_.size() <= converter) schedules_.emplace_back(options_);
    send(schedules_[converter].tick(clock_.milliseconds(), timestamp(), device, status, alerts));
}

void SignalKSender::stop() {
    for (qm03::SignalKSchedule& schedule : schedules_) send(schedule.stop(timestamp()));
}

void SignalKSender::lookUp() {
    looking_ = true;
    lastLookupMs_ = clock_.milliseconds();
    QHostInfo::lookupHost(QString::fromStdString(server_.host), this, &SignalKSender::found);
}

void SignalKSender::found(const QHostInfo& info) {
    looking_ = false;
    const QString host = QString::fromStdString(server_.host);
    const QList<QHostAddress> all = info.addresses();
    if (info.error() != QHostInfo::NoError || all.isEmpty()) {
        const QString reason = info.errorString();
        if (addresses_.isEmpty()) {
            say(QStringLiteral("Signal K: %1 does not resolve (%2); nothing is sent, looking again in a minute")
                    .arg(host, reason));
        } else {
            say(QStringLiteral("Signal K: %1 does not resolve (%2); still sending to %3")
                    .arg(host, reason, joined(addresses_)));
        }
        waiting_.clear();
        return;
    }

    QList<QHostAddress> v4;
    for (const QHostAddress& address : all) {
        if (const std::optional<QHostAddress> a = ipv4(address); a && !v4.contains(*a)) v4.append(*a);
    }
    // A Signal K server's UDP input listens on IPv4 only, and "localhost" often means ::1 first.
    if (!v4.isEmpty()) {
        addresses_ = v4;
        if (v4.size() < all.size()) {
            say(QStringLiteral("Signal K: %1 is %2; sending to its IPv4 address %3")
                    .arg(host, joined(all), joined(v4)));
        }
    } else {
        addresses_ = all;
        say(QStringLiteral("Signal K: %1 has only IPv6 addresses (%2), but a Signal K server's UDP input "
                           "listens on IPv4; give its IPv4 address if nothing arrives")
                .arg(host, joined(all)));
    }
    for (const QByteArray& datagram : std::exchange(waiting_, {})) write(datagram);
}

void SignalKSender::send(const std::vector<std::string>& datagrams) {
    for (const std::string& text : datagrams) {
        const QByteArray datagram = QByteArray::fromStdString(text);
        if (!addresses_.isEmpty()) {
            write(datagram);
        } else if (looking_) {
            waiting_.push_back(datagram);
        }
    }
}

void SignalKSender::write(const QByteArray& datagram) {
    for (const QHostAddress& address : addresses_) {
        QUdpSocket& socket = address.protocol() == QAbstractSocket::IPv6Protocol ? ipv6_ : ipv4_;
        if (socket.writeDatagram(datagram, address, server_.port) < 0) {
            say(QStringLiteral("Signal K: sending to %1 failed: %2").arg(address.toString(), socket.errorString()));
        }
    }
}

void SignalKSender::say(const QString& line) {
    // Once a minute the same answer would come again.
    if (line == lastSaid_) return;
    lastSaid_ = line;
    emit said(line);
}

std::string SignalKSender::timestamp() const {
    return calendar_.now().toUTC().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace qm03publisher
