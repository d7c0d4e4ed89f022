// The longest stall of the event loop while the MQTT client tries a broker that drops
// every packet: a listening socket whose accept queue is full, so the kernel ignores
// every further connection attempt, as a host that has gone away does. A timer ticks
// every 5 ms and the longest gap between ticks is the figure; the program's own thread
// must not wait for the broker. Then the same while the link is stopped and a new one
// started every second, as the Publishing dialog's OK does, the old one ending by itself.
//   build/publish_stall_benchmark [seconds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "network_link/mqtt_link.h"

namespace {

// A listening socket on 127.0.0.1 whose one-place accept queue is filled by a
// connection nobody accepts; returns the port.
int silentBroker(int& listening, int& filler) {
    listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listening, 0) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("silent broker");
        std::exit(1);
    }
    filler = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(filler, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        std::perror("filling the queue");
        std::exit(1);
    }
    return ntohs(address.sin_port);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    int listening = -1;
    int filler = -1;
    const int port = silentBroker(listening, filler);

    qm03publisher::MqttOptions options;
    options.host = "127.0.0.1";
    options.port = static_cast<std::uint16_t>(port);
    const auto will = qm03::mqttLastWill("qm03", 42);
    const auto offline = qm03::mqttAvailabilityMessage("qm03", 42, qm03::LinkState::Silent);

    // The longest gap between the ticks of a 5 ms timer while `seconds` pass.
    const auto longestStall = [&app, seconds] {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (now - last > longest) longest = now - last;
            last = now;
        });
        tick.start(5);
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        QCoreApplication::exec();
        return longest;
    };

    {
        qm03publisher::MqttLink link(options, will);
        int attempts = 0;
        QObject::connect(&link, &qm03publisher::MqttLink::disconnected, [&attempts] { ++attempts; });
        link.start();
        // What the publisher does on the program's thread each second.
        QTimer publish;
        QObject::connect(&publish, &QTimer::timeout, [&link] {
            link.publish(qm03::mqttAvailabilityMessage("qm03", 42, qm03::LinkState::Live));
        });
        publish.start(1000);
        const qint64 longest = longestStall();
        std::printf("broker dropping every packet, %d s: longest event-loop stall %lld ms (timer every 5 ms), "
                    "%d failed attempts reported\n",
                    seconds, static_cast<long long>(longest), attempts);
    }

    {
        auto link = std::make_unique<qm03publisher::MqttLink>(options, will);
        link->start();
        int restarts = 0;
        int ended = 0;
        QTimer restart;
        QObject::connect(&restart, &QTimer::timeout, [&] {
            qm03publisher::MqttLink* old = link.release();
            QObject::connect(old, &qm03publisher::MqttLink::stopped, old, [old, &ended] {
                ++ended;
                old->deleteLater();
            });
            old->stop(offline);
            link = std::make_unique<qm03publisher::MqttLink>(options, will);
            link->start();
            ++restarts;
        });
        restart.start(1000);
        const qint64 longest = longestStall();
        std::printf("the link stopped and started again every second, %d s: longest event-loop stall %lld ms, "
                    "%d restarts, %d old links ended by themselves\n",
                    seconds, static_cast<long long>(longest), restarts, ended);
    }
    ::close(filler);
    ::close(listening);
    return 0;
}
