#include "network_link/mqtt_link.h"

#include <mosquitto.h>

#include <QSocketNotifier>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace qm03publisher {

namespace {

constexpr int keepAliveSeconds = 30;
// Also how soon the thread sees a message to send or a stop.
constexpr int loopTimeoutMs = 100;

using Steady = std::chrono::steady_clock;

// MQTT 3.1.1 CONNACK codes 4 (bad user name or password) and 5 (not authorised).
bool isCredentialsRefusal(int code) { return code == 4 || code == 5; }

QString withoutFullStop(QString text) {
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

}  // namespace

struct MqttLink::Shared {
    struct Event {
        enum class Kind { Connected, Disconnected, Message, Ended } kind;
        QString text;  // the line, or the topic
        QByteArray payload;
    };

    Shared(MqttOptions o, qm03::MqttMessage w) : options(std::move(o)), will(std::move(w)) {}

    const MqttOptions options;
    const qm03::MqttMessage will;

    std::mutex mutex;  // guards everything below it
    std::condition_variable wake;
    std::deque<qm03::MqttMessage> outbox;
    bool stopRequested = false;
    bool abrupt = false;  // ended without stop(): no goodbye, so the broker sends the will
    std::optional<qm03::MqttMessage> last;
    std::vector<Event> events;
    // Written by the thread when events wait, watched by the owner's event loop: a plain
    // descriptor, so no library's hidden locks stand between the two threads.
    int wakeFd = -1;

    // Network thread only.
    bool up = false;
    int refusal = 0;
    QString tlsError;

    void report(Event event) {
        std::lock_guard lock(mutex);
        const bool first = events.empty();
        events.push_back(std::move(event));
        // One wake-up for a burst; the owner takes them all.
        if (first) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
        }
    }

    bool stopping() {
        std::lock_guard lock(mutex);
        return stopRequested;
    }

    bool endingAbruptly() {
        std::lock_guard lock(mutex);
        return abrupt;
    }

    // Sleeps `delay` unless a stop comes first; true when it did.
    bool sleepUnlessStopped(std::chrono::seconds delay) {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, delay, [this] { return stopRequested; });
    }

    std::deque<qm03::MqttMessage> takeOutbox() {
        std::lock_guard lock(mutex);
        return std::exchange(outbox, {});
    }
};

namespace {

void onConnect(mosquitto* client, void* data, int code) {
    auto& s = *static_cast<MqttLink::Shared*>(data);
    if (code != 0) {
        s.refusal = code;
        return;
    }
    s.up = true;
    for (const std::string& topic : s.options.subscriptions) mosquitto_subscribe(client, nullptr, topic.c_str(), 0);
    s.report({MqttLink::Shared::Event::Kind::Connected, {}, {}});
}

void onMessage(mosquitto*, void* data, const mosquitto_message* message) {
    auto& s = *static_cast<MqttLink::Shared*>(data);
    if (message->topic == nullptr) return;
    const QByteArray payload(static_cast<const char*>(message->payload), std::max(0, message->payloadlen));
    s.report({MqttLink::Shared::Event::Kind::Message, QString::fromUtf8(message->topic), payload});
}

// libmosquitto tells why a TLS handshake failed only in its log.
void onLog(mosquitto*, void* data, int, const char* line) {
    auto& s = *static_cast<MqttLink::Shared*>(data);
    const std::string_view text(line);
    constexpr std::string_view marker = "OpenSSL Error";
    if (text.starts_with(marker) && s.tlsError.isEmpty()) {
        // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"
        const std::size_t colons = text.rfind("::");
        s.tlsError = QString::fromUtf8(colons == std::string_view::npos ? text : text.substr(colons + 2));
    }
}

// A client set up as the options say; `tlsProblem` says why TLS cannot be, and then
// nothing may be sent.
mosquitto* newClient(MqttLink::Shared& s, QString& tlsProblem) {
    mosquitto* client = mosquitto_new(nullptr, true, &s);
    if (!client) return nullptr;
    mosquitto_connect_callback_set(client, onConnect);
    mosquitto_message_callback_set(client, onMessage);
    mosquitto_log_callback_set(client, onLog);
    mosquitto_will_set(client, s.will.topic.c_str(), static_cast<int>(s.will.payload.size()), s.will.payload.data(), 1,
                       true);
    if (s.options.user) {
        mosquitto_username_pw_set(client, s.options.user->c_str(),
                                  s.options.password ? s.options.password->c_str() : nullptr);
    }
    if (s.options.tls) {
        // A CA file is read again for every attempt: it may have gone since the start.
        const char* caFile = s.options.caFile ? s.options.caFile->c_str() : nullptr;
        const int result = mosquitto_tls_set(client, caFile, caFile ? nullptr : "/etc/ssl/certs", nullptr, nullptr, nullptr);
        if (result != MOSQ_ERR_SUCCESS) {
            tlsProblem = caFile ? QStringLiteral("TLS cannot be set up: the CA file %1 cannot be read")
                                      .arg(QString::fromStdString(*s.options.caFile))
                                : QStringLiteral("TLS cannot be set up (%1)")
                                      .arg(withoutFullStop(QString::fromUtf8(mosquitto_strerror(result))).toLower());
        }
    }
    return client;
}

// OpenSSL's reason, in words that say what to do.
QString tlsFailure(const MqttLink::Shared& s) {
    const QString& why = s.tlsError;
    if (why.contains(QLatin1String("certificate verify failed"))) {
        return QStringLiteral("TLS refused (certificate verify failed): check the CA file and that the broker's "
                              "certificate names %1")
            .arg(QString::fromStdString(s.options.host));
    }
    if (why.contains(QLatin1String("unexpected eof"))) {
        return QStringLiteral("the broker closed the connection before accepting it");
    }
    if (why.contains(QLatin1String("wrong version number"))) {
        return QStringLiteral("TLS handshake failed (wrong version number): is port %1 the broker's TLS port?")
            .arg(s.options.port);
    }
    return QStringLiteral("TLS handshake failed (%1)").arg(why.isEmpty() ? QStringLiteral("no reason given") : why);
}

QString connectFailure(const MqttLink::Shared& s, int result, int savedErrno) {
    switch (result) {
        case MOSQ_ERR_EAI:
            return QStringLiteral("broker unreachable (the name %1 was not found)")
                .arg(QString::fromStdString(s.options.host));
        case MOSQ_ERR_ERRNO:
            return QStringLiteral("broker unreachable (%1)").arg(QString::fromUtf8(std::strerror(savedErrno)).toLower());
        case MOSQ_ERR_TLS: return tlsFailure(s);
        default:
            return QStringLiteral("broker unreachable (%1)")
                .arg(withoutFullStop(QString::fromUtf8(mosquitto_strerror(result))).toLower());
    }
}

// Why an attempt that got through to the loop ended.
QString loopFailure(const MqttLink::Shared& s, int result, int savedErrno, bool wasUp, bool timedOut) {
    if (isCredentialsRefusal(s.refusal)) return QStringLiteral("credentials refused");
    if (s.refusal != 0) {
        return QStringLiteral("connection refused (%1)").arg(QString::fromUtf8(mosquitto_connack_string(s.refusal)));
    }
    if (wasUp) return QStringLiteral("connection lost");
    if (timedOut) return QStringLiteral("broker unreachable (no answer within %1 s)").arg(MqttLink::attemptSeconds);
    if (result == MOSQ_ERR_TLS || !s.tlsError.isEmpty()) return tlsFailure(s);
    if (result == MOSQ_ERR_ERRNO && savedErrno != 0) {
        return QStringLiteral("broker unreachable (%1)").arg(QString::fromUtf8(std::strerror(savedErrno)).toLower());
    }
    return QStringLiteral("the broker closed the connection before accepting it");
}

// While the broker has not accepted yet: an end of the connection, which libmosquitto does
// not notice during a TLS handshake (it would spin on the readable socket until the attempt
// gives up).
bool closedBeforeAccepting(mosquitto* client) {
    const int fd = mosquitto_socket(client);
    pollfd readable{fd, POLLIN, 0};
    if (fd < 0 || ::poll(&readable, 1, 0) <= 0) return false;
    char byte = 0;
    const ssize_t peeked = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool hasPeer(mosquitto* client) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    return ::getpeername(mosquitto_socket(client), reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

void sendOutbox(MqttLink::Shared& s, mosquitto* client) {
    for (const qm03::MqttMessage& m : s.takeOutbox()) {
        // Messages queued while the connection was down are stale; the next second brings fresh ones.
        if (!s.up) continue;
        mosquitto_publish(client, nullptr, m.topic.c_str(), static_cast<int>(m.payload.size()), m.payload.data(), 0,
                          true);
    }
}

// The last message and a DISCONNECT, so the broker does not send the will; bounded.
void sayGoodbye(MqttLink::Shared& s, mosquitto* client) {
    sendOutbox(s, client);
    std::optional<qm03::MqttMessage> last;
    {
        std::lock_guard lock(s.mutex);
        last = s.last;
    }
    if (last) {
        mosquitto_publish(client, nullptr, last->topic.c_str(), static_cast<int>(last->payload.size()),
                          last->payload.data(), 0, true);
    }
    mosquitto_disconnect(client);
    const auto deadline = Steady::now() + std::chrono::milliseconds(MqttLink::goodbyeMs);
    while (Steady::now() < deadline && mosquitto_loop(client, loopTimeoutMs, 1) == MOSQ_ERR_SUCCESS) {
    }
}

// One connection with `client`, from the name lookup until it ends; why it ended, or
// nothing when it was stopped. `wasUp`: the broker accepted it.
QString connectOnce(MqttLink::Shared& s, mosquitto* client, bool& wasUp) {
    // The name lookup blocks here; the connection itself does not.
    int result = mosquitto_connect_async(client, s.options.host.c_str(), s.options.port, keepAliveSeconds);
    int savedErrno = errno;
    if (result != MOSQ_ERR_SUCCESS) return connectFailure(s, result, savedErrno);
    const auto giveUp = Steady::now() + std::chrono::seconds(MqttLink::attemptSeconds);
    bool timedOut = false;
    while (!s.stopping()) {
        if (!wasUp && Steady::now() > giveUp) {
            timedOut = true;
            break;
        }
        sendOutbox(s, client);
        errno = 0;
        result = mosquitto_loop(client, loopTimeoutMs, 1);
        savedErrno = errno;
        if (result != MOSQ_ERR_SUCCESS || s.refusal != 0) break;
        if (s.up) wasUp = true;
        if (s.options.tls && !s.up && closedBeforeAccepting(client)) {
            if (!s.tlsError.isEmpty()) return tlsFailure(s);
            // A broker that took the connection and closed it is still its peer; the handshake's
            // write may have taken the kernel's reason for a refusal, so that is all that is known.
            if (hasPeer(client)) return QStringLiteral("the broker closed the connection before accepting it");
            return QStringLiteral("broker unreachable (the connection was refused or closed at once)");
        }
    }
    if (!s.stopping()) return loopFailure(s, result, savedErrno, wasUp, timedOut);
    if (s.up && !s.endingAbruptly()) sayGoodbye(s, client);
    return {};
}

void run(MqttLink::Shared& s) {
    int delay = 1;
    while (!s.stopping()) {
        s.up = false;
        s.refusal = 0;
        s.tlsError.clear();
        bool wasUp = false;
        QString line;
        mosquitto* client = newClient(s, line);
        if (!client) {
            line = QStringLiteral("the MQTT client could not be made (out of memory)");
        } else if (line.isEmpty()) {  // else TLS cannot be set up, and nothing may be sent
            line = connectOnce(s, client, wasUp);
        }
        // Destroyed without a DISCONNECT unless one was said: the broker then sends the will.
        if (client) mosquitto_destroy(client);
        s.up = false;
        if (s.stopping()) break;
        if (wasUp) delay = 1;
        s.report({MqttLink::Shared::Event::Kind::Disconnected,
                  QStringLiteral("%1, retrying in %2 s").arg(line).arg(delay),
                  {}});
        if (s.sleepUnlessStopped(std::chrono::seconds(delay))) break;
        delay = std::min(delay * 2, MqttLink::longestRetrySeconds);
    }
    s.report({MqttLink::Shared::Event::Kind::Ended, {}, {}});
}

}  // namespace

MqttLink::MqttLink(MqttOptions options, qm03::MqttMessage will, QObject* parent)
    : QObject(parent), shared_(std::make_unique<Shared>(std::move(options), std::move(will))) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    shared_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wakeNotifier_ = new QSocketNotifier(shared_->wakeFd, QSocketNotifier::Read, this);
    connect(wakeNotifier_, &QSocketNotifier::activated, this, [this] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(shared_->wakeFd, &count, sizeof count);
        takeEvents();
    });
}

MqttLink::~MqttLink() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->stopRequested = true;
            // After stop() the goodbye is on its way and still goes.
            shared_->abrupt = !stopping_;
        }
        shared_->wake.notify_all();
        thread_.join();
    }
    delete wakeNotifier_;
    ::close(shared_->wakeFd);
}

QString MqttLink::address() const {
    const QString host = QString::fromStdString(shared_->options.host);
    return (host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host) +
           QStringLiteral(":%1").arg(shared_->options.port);
}

void MqttLink::start() {
    if (thread_.joinable() || stopping_) return;
    thread_ = std::thread(run, std::ref(*shared_));
}

void MqttLink::stop(const std::optional<qm03::MqttMessage>& last) {
    if (!thread_.joinable() || stopping_) return;
    stopping_ = true;
    connected_ = false;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopRequested = true;
        shared_->last = last;
    }
    shared_->wake.notify_all();
}

bool MqttLink::publish(const qm03::MqttMessage& message) {
    if (!connected_) return false;
    std::lock_guard lock(shared_->mutex);
    shared_->outbox.push_back(message);
    return true;
}

void MqttLink::takeEvents() {
    std::vector<Shared::Event> events;
    {
        std::lock_guard lock(shared_->mutex);
        events.swap(shared_->events);
    }
    for (Shared::Event& event : events) {
        switch (event.kind) {
            case Shared::Event::Kind::Connected:
                if (stopping_) break;
                connected_ = true;
                emit connected();
                break;
            case Shared::Event::Kind::Disconnected:
                connected_ = false;
                if (!stopping_) emit disconnected(event.text);
                break;
            case Shared::Event::Kind::Message:
                if (!stopping_) emit received(event.text, event.payload);
                break;
            case Shared::Event::Kind::Ended:
                // The thread has ended or is about to: joining does not wait for the network.
                thread_.join();
                connected_ = false;
                // Nothing comes after it, and the owner may delete the link here.
                emit stopped();
                return;
        }
    }
}

}  // namespace qm03publisher
