/*
 * Turns each converter's SignalKSchedule output into UDP datagrams sent to every current address
 * of one server. The constructor tries the host as a numeric address. Otherwise a lookup thread
 * resolves the name and posts the answer back through lookedUp(), and refresh() repeats the lookup
 * every lookupPeriodMs while none is under way. Datagrams made before the first answer wait in
 * waiting_ until found() has chosen the addresses. There is one socket per address family; write()
 * opens each on first use and the destructor closes them.
 */
#include "network_link/signalk_sender.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace qm03publisher {

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString joined(const std::vector<SignalKSender::Address>& addresses) {
    QStringList texts;
    for (const SignalKSender::Address& address : addresses) texts.append(address.text);
    return texts.join(QStringLiteral(", "));
}

int family(const SignalKSender::Address& address) { return address.socket.ss_family; }

// A name may resolve to an IPv4 address written as IPv6 (::ffff:127.0.0.1).
std::optional<SignalKSender::Address> ipv4(const SignalKSender::Address& address) {
    // An IPv4 address passes through unchanged; any other family is read as IPv6.
    if (family(address) == AF_INET) return address;
    const auto& six = reinterpret_cast<const sockaddr_in6&>(address.socket);
    if (!IN6_IS_ADDR_V4MAPPED(&six.sin6_addr)) return std::nullopt;
    SignalKSender::Address four;
    auto& in = reinterpret_cast<sockaddr_in&>(four.socket);
    in.sin_family = AF_INET;
    in.sin_port = six.sin6_port;
    std::memcpy(&in.sin_addr, six.sin6_addr.s6_addr + 12, sizeof in.sin_addr);
    four.size = sizeof in;
    four.text = address.text.mid(address.text.lastIndexOf(QLatin1Char(':')) + 1);
    return four;
}

// The server's addresses with its port, each once; `flags` AI_NUMERICHOST for an address
// given as one, which needs no lookup.
SignalKSender::Answer resolve(const qm03::Endpoint& server, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Only datagram entries, so the same address is not listed again for stream and raw sockets.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = flags;
#ifdef AI_IDN
    hints.ai_flags |= AI_IDN;
#endif
    addrinfo* list = nullptr;
    const std::string port = std::to_string(server.port);
    const int error = getaddrinfo(server.host.c_str(), port.c_str(), &hints, &list);
    if (error != 0) {
        // A failure gives an answer with no addresses and the reason; for EAI_SYSTEM the reason is
        // in errno.
        return {{}, error == EAI_SYSTEM ? systemError(errno) : QString::fromLocal8Bit(gai_strerror(error))};
    }
    SignalKSender::Answer answer;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        // An address too large for sockaddr_storage is skipped rather than cut short.
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        SignalKSender::Address address;
        std::memcpy(&address.socket, a->ai_addr, a->ai_addrlen);
        address.size = a->ai_addrlen;
        char text[NI_MAXHOST];
        // An address without a numeric text is skipped, since that text both tells duplicates
        // apart and appears in messages.
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        address.text = QString::fromLatin1(text);
        const bool seen = std::any_of(answer.addresses.begin(), answer.addresses.end(),
                                      [&address](const SignalKSender::Address& known) { return known.text == address.text; });
        if (!seen) answer.addresses.push_back(std::move(address));
    }
    freeaddrinfo(list);
    return answer;
}

}  // namespace

SignalKSender::SignalKSender(qm03::Endpoint server, qm03::SignalKOptions options, const qm03::Clock& clock,
                             const qm03engine::Calendar& calendar, QObject* parent, Resolver resolver)
    : QObject(parent),
      server_(std::move(server)),
      clock_(clock),
      calendar_(calendar),
      options_(options),
      resolver_(resolver ? std::move(resolver) : [](const qm03::Endpoint& named) { return resolve(named, 0); }),
      lookup_(std::make_shared<Lookup>()) {
    lookup_->receiver = this;
    // A numeric host gets no lookup: literal_ keeps refresh() from starting one, and its addresses
    // are used as given, without the IPv4 preference that found() applies to a name.
    Answer literal = resolve(server_, AI_NUMERICHOST);
    if (literal.addresses.empty()) {
        // Early, so that the answer is there by the time the serial number is read.
        lookUp();
    } else {
        literal_ = true;
        addresses_ = std::move(literal.addresses);
    }
}

SignalKSender::~SignalKSender() {
    {
        // Under the lock, so a lookup thread that has not yet posted finds no receiver and drops
        // its answer, and one that is posting finishes first.
        const std::lock_guard lock(lookup_->mutex);
        lookup_->receiver = nullptr;
    }
    for (const int socket : {ipv4_, ipv6_}) {
        if (socket >= 0) ::close(socket);
    }
}

void SignalKSender::tick(const qm03::ConverterStatus& status, const qm03::AlertState& alerts) {
    // refresh() runs even without a serial number, so the lookup keeps its minute.
    refresh();
    if (status.serialNumber) tick(0, qm03::PublishedDevice(*status.serialNumber), status, alerts);
}

void SignalKSender::refresh() {
    const qint64 now = clock_.milliseconds();
    // A lookup starts when none has run yet or a minute has passed since the last one began, never
    // while one is under way.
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
    // The thread uses only its own copies of the shared Lookup, the resolver and the endpoint, so
    // the sender may be destroyed while it resolves.
    std::thread([shared = lookup_, resolver = resolver_, server = server_] {
        Answer answer = resolver(server);
        // The answer crosses under the lock, which also keeps the sender from going while the
        // wake-up is posted; the queued call, by name, carries nothing but the wake-up, so that
        // no data of ours goes through Qt's event queue unseen by the thread sanitizer.
        const std::lock_guard lock(shared->mutex);
        if (!shared->receiver) return;
        shared->answer = std::move(answer);
        QMetaObject::invokeMethod(shared->receiver, "lookedUp", Qt::QueuedConnection);
    }).detach();
}

void SignalKSender::lookedUp() {
    std::optional<Answer> answer;
    {
        const std::lock_guard lock(lookup_->mutex);
        // Taken under the lock and handled outside it; a wake-up that finds the answer already
        // taken does nothing.
        answer = std::exchange(lookup_->answer, std::nullopt);
    }
    if (answer) found(*answer);
}

void SignalKSender::found(const Answer& answer) {
    // A failed lookup also ends looking_, so send() drops datagrams instead of queuing them until
    // the next lookup starts.
    looking_ = false;
    const QString host = QString::fromStdString(server_.host);
    const std::vector<Address>& all = answer.addresses;
    // On failure the last good addresses stay in use; only having none stops sending.
    if (all.empty()) {
        const QString reason = answer.error.isEmpty() ? QStringLiteral("no address") : answer.error;
        if (addresses_.empty()) {
            say(QStringLiteral("Signal K: %1 does not resolve (%2); nothing is sent, looking again in a minute")
                    .arg(host, reason));
        } else {
            say(QStringLiteral("Signal K: %1 does not resolve (%2); still sending to %3")
                    .arg(host, reason, joined(addresses_)));
        }
        // Queued datagrams are dropped, not kept for a later answer.
        waiting_.clear();
        return;
    }

    std::vector<Address> v4;
    for (const Address& address : all) {
        const std::optional<Address> a = ipv4(address);
        if (a && std::none_of(v4.begin(), v4.end(), [&a](const Address& b) { return b.text == a->text; })) {
            v4.push_back(*a);
        }
    }
    // A Signal K server's UDP input listens on IPv4 only, and "localhost" often means ::1 first.
    if (!v4.empty()) {
        if (v4.size() < all.size()) {
            say(QStringLiteral("Signal K: %1 is %2; sending to its IPv4 address %3")
                    .arg(host, joined(all), joined(v4)));
        }
        addresses_ = std::move(v4);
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
        // With no addresses a datagram is queued only while a lookup may still bring some;
        // otherwise it is dropped.
        if (!addresses_.empty()) {
            write(datagram);
        } else if (looking_) {
            waiting_.push_back(datagram);
        }
    }
}

void SignalKSender::write(const QByteArray& datagram) {
    for (const Address& address : addresses_) {
        int& socket = family(address) == AF_INET6 ? ipv6_ : ipv4_;
        // Non-blocking: a datagram the system cannot take now is lost, as UDP may lose any.
        if (socket < 0) socket = ::socket(family(address), SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0 || ::sendto(socket, datagram.constData(), static_cast<std::size_t>(datagram.size()), 0,
                                   reinterpret_cast<const sockaddr*>(&address.socket), address.size) < 0) {
            say(QStringLiteral("Signal K: sending to %1 failed: %2").arg(address.text, systemError(errno)));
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
    // UTC in ISO 8601 with milliseconds and a trailing Z.
    return calendar_.now().toUTC().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace qm03publisher
