// The MQTT link's life: started and stopped while it connects, while the broker drops
// every packet, right after the broker closed the connection, and again and again against
// a real broker. Each stop must end the link's thread by itself, later, by signal; none may
// be left behind. Run under AddressSanitizer and ThreadSanitizer by their presets.
#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "mqtt_broker.h"
#include "network_link/mqtt_link.h"

using qm03publisher::MqttLink;
using qm03publisher::MqttOptions;

namespace {

constexpr int deadlineMs = 10000;

int threadCount() { return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// A listening socket whose one-place accept queue is filled by a connection nobody
// accepts: the kernel ignores every further attempt, as a host that has gone away does.
class SilentBroker {
public:
    SilentBroker() {
        listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listening_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listening_, 0);
        ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), length);
    }
    ~SilentBroker() {
        ::close(filler_);
        ::close(listening_);
    }
    quint16 port() const { return port_; }

private:
    int listening_ = -1;
    int filler_ = -1;
    quint16 port_ = 0;
};

// Accepts every connection and closes it at once.
class SlammingBroker : public QTcpServer {
public:
    SlammingBroker() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->abort();
                socket->deleteLater();
            }
        });
    }
};

MqttOptions at(quint16 port) {
    MqttOptions options;
    options.host = "127.0.0.1";
    options.port = port;
    options.subscriptions = {"homeassistant/status"};
    return options;
}

const qm03::MqttMessage will{"qm03/qm03_0042/availability", "offline"};
const qm03::MqttMessage goodbye{"qm03/qm03_0042/availability", "offline"};

// Stops `link` and waits for stopped(); false if it never comes.
bool stopAndWait(MqttLink& link, std::optional<qm03::MqttMessage> last = std::nullopt) {
    QSignalSpy stopped(&link, &MqttLink::stopped);
    link.stop(last);
    if (!stopped.isEmpty()) return false;  // it must come later, never from inside stop()
    return stopped.wait(deadlineMs) && !link.isRunning();
}

}  // namespace

class MqttLinkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stopsWhileConnectingToABrokerThatDropsEveryPacket();
    void stopsRightAfterTheBrokerClosedTheConnection();
    void startsAndStopsAgainAndAgainAgainstARealBroker();
    void aLinkDestroyedWhileRunningEndsItsThread();
    void aRefusedOrClosedConnectionIsToldAtOnceWithOrWithoutTls();
    void destroyedWithoutAStopTheWillGoesAfterAStopTheGoodbye();

private:
    int baseline_ = 0;
    static constexpr int rounds = 50;
};

void MqttLinkTest::initTestCase() { baseline_ = threadCount(); }

void MqttLinkTest::stopsWhileConnectingToABrokerThatDropsEveryPacket() {
    SilentBroker broker;
    for (int round = 0; round < rounds; ++round) {
        MqttLink link(at(broker.port()), will);
        link.start();
        // Sometimes at once, sometimes while the connection hangs.
        if (round % 2 == 1) QTest::qWait(round % 7);
        QVERIFY2(stopAndWait(link, goodbye), qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(!link.isConnected());
    }
    QCOMPARE(threadCount(), baseline_);
}

void MqttLinkTest::stopsRightAfterTheBrokerClosedTheConnection() {
    SlammingBroker broker;
    for (int round = 0; round < rounds; ++round) {
        MqttLink link(at(broker.serverPort()), will);
        QSignalSpy lost(&link, &MqttLink::disconnected);
        link.start();
        QVERIFY(lost.wait(deadlineMs));
        QCOMPARE(lost.first().first().toString(),
                 QStringLiteral("the broker closed the connection before accepting it, retrying in 1 s"));
        QVERIFY2(stopAndWait(link, goodbye), qPrintable(QStringLiteral("round %1").arg(round)));
    }
    QCOMPARE(threadCount(), baseline_);
}

void MqttLinkTest::startsAndStopsAgainAndAgainAgainstARealBroker() {
    QTemporaryDir dir;
    publishtest::Broker broker(dir.path(), publishtest::freePort());
    QVERIFY(broker.start());
    publishtest::Subscriber watcher(broker.port());
    for (int round = 0; round < rounds; ++round) {
        MqttLink link(at(broker.port()), will);
        QSignalSpy up(&link, &MqttLink::connected);
        link.start();
        QVERIFY(up.wait(deadlineMs));
        QVERIFY(link.isConnected());
        const qm03::MqttMessage state{"qm03/qm03_0042/state", QStringLiteral("round %1").arg(round).toStdString()};
        QVERIFY(link.publish(state));
        const auto delivered = [&] {
            return watcher.next("qm03/qm03_0042/state", [&](const QByteArray& p) { return p == state.payload.c_str(); });
        };
        // Half the time the message has gone out before the stop, so the two threads meet
        // only in the mailbox; half the time the stop comes first, and the message still goes.
        if (round % 2 == 0) QVERIFY(delivered());
        QVERIFY2(stopAndWait(link, goodbye), qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(!link.publish(state));
        if (round % 2 == 1) QVERIFY(delivered());
    }
    // Each goodbye was "offline" and a clean DISCONNECT: the will was never needed.
    QVERIFY(watcher.next("qm03/qm03_0042/availability", [](const QByteArray& p) { return p == "offline"; }));
    QCOMPARE(threadCount(), baseline_);
}

void MqttLinkTest::aLinkDestroyedWhileRunningEndsItsThread() {
    SilentBroker silent;
    SlammingBroker slamming;
    for (int round = 0; round < rounds; ++round) {
        auto link = std::make_unique<MqttLink>(at(round % 2 ? silent.port() : slamming.serverPort()), will);
        link->start();
        QTest::qWait(round % 5);
        link.reset();
    }
    QCOMPARE(threadCount(), baseline_);
}

void MqttLinkTest::destroyedWithoutAStopTheWillGoesAfterAStopTheGoodbye() {
    QTemporaryDir dir;
    publishtest::Broker broker(dir.path(), publishtest::freePort());
    QVERIFY(broker.start());
    publishtest::Subscriber watcher(broker.port());
    const qm03::MqttMessage gone{"qm03/qm03_0042/availability", "gone"};
    const auto connectedLink = [&] {
        auto link = std::make_unique<MqttLink>(at(broker.port()), gone);
        QSignalSpy up(link.get(), &MqttLink::connected);
        link->start();
        return up.wait(deadlineMs) ? std::move(link) : nullptr;
    };
    const auto availability = [&watcher](const char* payload) {
        return watcher.next("qm03/qm03_0042/availability", [payload](const QByteArray& p) { return p == payload; });
    };

    // The program ending without a goodbye: the broker tells the others.
    auto link = connectedLink();
    QVERIFY(link);
    link.reset();
    QVERIFY(availability("gone"));

    // Stopped, then destroyed before the goodbye went out (the program's end): it still goes.
    link = connectedLink();
    QVERIFY(link);
    link->stop(goodbye);
    link.reset();
    QVERIFY(availability("offline"));
    QCOMPARE(threadCount(), baseline_);
}

// Well before the attempt's own time limit: libmosquitto alone would wait for it with TLS.
void MqttLinkTest::aRefusedOrClosedConnectionIsToldAtOnceWithOrWithoutTls() {
    SlammingBroker slamming;
    const quint16 nobody = publishtest::freePort();
    struct Case {
        quint16 port;
        bool tls;
        QString line;
    };
    const Case cases[] = {
        {nobody, false, QStringLiteral("broker unreachable (connection refused), retrying in 1 s")},
        // The TLS handshake's first write takes the kernel's reason with it.
        {nobody, true, QStringLiteral("broker unreachable (the connection was refused or closed at once), retrying in 1 s")},
        {slamming.serverPort(), false, QStringLiteral("the broker closed the connection before accepting it, retrying in 1 s")},
        {slamming.serverPort(), true, QStringLiteral("the broker closed the connection before accepting it, retrying in 1 s")},
    };
    for (const Case& c : cases) {
        MqttOptions options = at(c.port);
        options.tls = c.tls;  // checked against the system's certificates
        MqttLink link(options, will);
        QSignalSpy lost(&link, &MqttLink::disconnected);
        link.start();
        QVERIFY2(lost.wait(MqttLink::attemptSeconds * 1000 / 4), qPrintable(c.line));
        QCOMPARE(lost.first().first().toString(), c.line);
        QVERIFY(stopAndWait(link));
    }
}

QTEST_GUILESS_MAIN(MqttLinkTest)
#include "mqtt_link_test.moc"
