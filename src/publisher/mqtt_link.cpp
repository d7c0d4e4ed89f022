/*
 * Runs one libmosquitto client on a thread of its own, which connects, runs the network loop and
 * retries with a growing delay, while start, stop and publish are called from the owner's thread.
 * Shared is held by both through a shared_ptr, so a detached thread keeps it alive. Atomics carry
 * the connection flags across threads, and the mutex guards owner, finished and the waits.
 * Callbacks reach the owner only through post, which queues the call on the owner's thread and
 * drops it once stop has cleared owner.
 */
#include "publisher/mqtt_link.h"

#include <mosquitto.h>

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qm03publisher {

namespace {

constexpr int keepAliveSeconds = 30;
// Each loop call waits at most this long, so the thread sees a stop request within about 200 ms.
constexpr int loopTimeoutMs = 200;
// A name lookup can block for longer; the program then ends without waiting for it.
constexpr auto stopWait = std::chrono::seconds(3);
constexpr std::string_view homeAssistantStatusTopic = "homeassistant/status";

// MQTT 3.1.1 CONNACK codes 4 (bad user name or password) and 5 (not authorised).
bool isCredentialsRefusal(int code) { return code == 4 || code == 5; }

}  // namespace

struct MqttLink::Shared {
    MqttOptions options;
    qm03::MqttMessage will;
    mosquitto* client = nullptr;
    std::atomic<bool> stopping{false};
    // True from a successful CONNACK until the loop ends; publish and stop test it.
    std::atomic<bool> connected{false};
    std::atomic<bool> leaving{false};  // the goodbye is on its way; no new attempt after it
    std::mutex mutex;  // guards owner, finished, and the waits
    std::condition_variable wake;
    MqttLink* owner = nullptr;
    bool finished = false;
    std::thread thread;
    // Loop thread only.
    int refusal = 0;

    template <typename F>
    void post(F&& f) {
        std::lock_guard lock(mutex);
        // Tested under the mutex, so stop cannot clear owner between the test and the queuing; the
        // queued call itself runs later on the owner's thread.
        if (owner) QMetaObject::invokeMethod(owner, std::forward<F>(f), Qt::QueuedConnection);
    }
};

namespace {

void onConnect(mosquitto* client, void* data, int code) {
    auto& s = *static_cast<MqttLink::Shared*>(data);
    // A refused CONNACK: the code is kept so that failureLine can name it after the loop ends.
    if (code != 0) {
        s.refusal = code;
        return;
    }
    s.connected = true;
    // Subscribed again on each connection, because the client was made with a clean session.
    mosquitto_subscribe(client, nullptr, std::string(homeAssistantStatusTopic).c_str(), 0);
    s.post([owner = s.owner] { emit owner->connected(); });
}

void onMessage(mosquitto*, void* data, const mosquitto_message* message) {
    auto& s = *static_cast<MqttLink::Shared*>(data);
    // Only homeassistant/status with the payload online reaches the owner; any other payload, such
    // as offline, is dropped.
    if (message->topic == nullptr || homeAssistantStatusTopic != message->topic) return;
    const std::string_view payload(static_cast<const char*>(message->payload),
                                   static_cast<std::size_t>(std::max(0, message->payloadlen)));
    if (payload == "online") s.post([owner = s.owner] { emit owner->homeAssistantOnline(); });
}

// A refusal wins over the connect result: codes 4 and 5 give credentials refused and other codes
// the library's text; otherwise a failed connect gives the library's error in lower case, without
// its final period.
QString failureLine(int connectResult, int refusal) {
    if (isCredentialsRefusal(refusal)) return QStringLiteral("credentials refused");
    if (refusal != 0) return QStringLiteral("connection refused (%1)").arg(QString::fromUtf8(mosquitto_connack_string(refusal)));
    if (connectResult != MOSQ_ERR_SUCCESS) {
        QString why = QString::fromUtf8(mosquitto_strerror(connectResult));
        if (why.endsWith(QLatin1Char('.'))) why.chop(1);
        return QStringLiteral("broker unreachable (%1)").arg(why.toLower());
    }
    return QStringLiteral("broker unreachable");
}

void run(const std::shared_ptr<MqttLink::Shared>& shared) {
    MqttLink::Shared& s = *shared;
    int delay = 1;
    // Each pass is one connection attempt; a connection that was up resets the delay to 1 s before
    // the next line is built.
    while (!s.stopping) {
        s.refusal = 0;
        int result = mosquitto_connect(s.client, s.options.host.c_str(), s.options.port, keepAliveSeconds);
        bool wasUp = false;
        if (result == MOSQ_ERR_SUCCESS) {
            while (!s.stopping && mosquitto_loop(s.client, loopTimeoutMs, 1) == MOSQ_ERR_SUCCESS) {
                if (s.connected) wasUp = true;
            }
            // An ended loop after a successful connect is no connect error, so failureLine reports
            // the refusal or a plain broker unreachable.
            result = MOSQ_ERR_SUCCESS;
        }
        s.connected = false;
        // After stop's goodbye or its stop request there is neither a retry nor a disconnected
        // signal.
        if (s.stopping || s.leaving) break;
        if (wasUp) delay = 1;
        const QString line = QStringLiteral("%1, retrying in %2 s").arg(failureLine(result, s.refusal)).arg(delay);
        s.post([owner = s.owner, line] { emit owner->disconnected(line); });
        std::unique_lock lock(s.mutex);
        // Ends early when stop sets stopping, so stop does not wait out a 60 s delay.
        s.wake.wait_for(lock, std::chrono::seconds(delay), [&s] { return s.stopping.load(); });
        // 1, 2, 4, 8, 16, 32, then 60 s, where it stays.
        delay = std::min(delay * 2, MqttLink::longestRetrySeconds);
    }
    // The client is destroyed on this thread, after its last loop call.
    mosquitto_destroy(s.client);
    s.client = nullptr;
    std::lock_guard lock(s.mutex);
    s.finished = true;
    s.wake.notify_all();
}

}  // namespace

MqttLink::MqttLink(MqttOptions options, qm03::MqttMessage will, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    shared_->options = std::move(options);
    shared_->will = std::move(will);
    shared_->owner = this;
}

MqttLink::~MqttLink() { stop(); }

// An IPv6 literal gets brackets: ::1 on 1883 gives [::1]:1883.
QString MqttLink::address() const {
    const QString host = QString::fromStdString(shared_->options.host);
    return (host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host) +
           QStringLiteral(":%1").arg(shared_->options.port);
}

void MqttLink::start() {
    Shared& s = *shared_;
    if (s.client || s.thread.joinable()) return;
    s.client = mosquitto_new(nullptr, true, shared_.get());
    mosquitto_threaded_set(s.client, true);
    mosquitto_connect_callback_set(s.client, onConnect);
    mosquitto_message_callback_set(s.client, onMessage);
    // The will is QoS 1 and retained, so after an unexpected loss the broker keeps it as the
    // topic's message.
    mosquitto_will_set(s.client, s.will.topic.c_str(), static_cast<int>(s.will.payload.size()), s.will.payload.data(), 1,
                       true);
    if (s.options.user) {
        mosquitto_username_pw_set(s.client, s.options.user->c_str(),
                                  s.options.password ? s.options.password->c_str() : nullptr);
    }
    if (s.options.tls) {
        if (s.options.caFile) mosquitto_tls_set(s.client, s.options.caFile->c_str(), nullptr, nullptr, nullptr, nullptr);
        else mosquitto_tls_set(s.client, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr);
    }
    s.thread = std::thread(run, shared_);
}

void MqttLink::stop(const std::optional<qm03::MqttMessage>& last) {
    Shared& s = *shared_;
    if (!s.thread.joinable()) return;
    {
        std::lock_guard lock(s.mutex);
        // Cleared first, so no signal reaches the owner while it stops or is destroyed.
        s.owner = nullptr;
    }
    // Only a connected link has a goodbye to send; leaving keeps the loop from retrying once the
    // disconnect ends it.
    if (s.connected) {
        s.leaving = true;
        if (last) publish(*last);
        mosquitto_disconnect(s.client);
        // The loop sends both, then ends.
        std::unique_lock lock(s.mutex);
        s.wake.wait_for(lock, stopWait, [&s] { return s.finished; });
    }
    {
        std::unique_lock lock(s.mutex);
        s.stopping = true;
        s.wake.notify_all();
        s.wake.wait_for(lock, stopWait, [&s] { return s.finished; });
    }
    // Still in a name lookup: it ends by itself, and owns what it uses.
    if (s.finished) s.thread.join();
    else s.thread.detach();
}

bool MqttLink::isConnected() const { return shared_->connected; }

bool MqttLink::publish(const qm03::MqttMessage& message) {
    Shared& s = *shared_;
    if (!s.connected || !s.client) return false;
    return mosquitto_publish(s.client, nullptr, message.topic.c_str(), static_cast<int>(message.payload.size()),
                             message.payload.data(), 0, true) == MOSQ_ERR_SUCCESS;
}

}  // namespace qm03publisher
