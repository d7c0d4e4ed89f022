// The processes of the publishing end-to-end tests: Debian's mosquitto broker and its
// subscriber, the simulated converter and qm03 publish, each on ports and paths of the test's.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <optional>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include "steady_values.h"

namespace publishtest {

constexpr int deadlineMs = 30000;
// The publisher's retry delay grows; after a broker restart it may wait this long.
constexpr int reconnectDeadlineMs = 45000;

inline quint16 freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

inline double steady(const char* name) {
    for (const auto& v : qm03sim::kSteadyValues) {
        if (QByteArray(v.name) == name) return v.value;
    }
    return -1;
}

// Debian's broker on a local port of its own, with an optional password file.
class Broker {
public:
    Broker(const QString& dir, quint16 port, const QString& passwordFile = {}) : dir_(dir), port_(port) {
        QFile conf(dir_ + QStringLiteral("/mosquitto.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("listener %1 127.0.0.1\n").arg(port_).toUtf8());
        // Run as root it would become user mosquitto, who cannot read our temporary files.
        if (const passwd* me = ::getpwuid(::getuid())) conf.write(QByteArray("user ") + me->pw_name + "\n");
        if (passwordFile.isEmpty()) conf.write("allow_anonymous true\n");
        else conf.write("allow_anonymous false\npassword_file " + passwordFile.toUtf8() + "\n");
    }
    ~Broker() { stop(); }
    bool start() {
        process_.start(QStringLiteral(QM03_MOSQUITTO_PATH), {QStringLiteral("-c"), dir_ + QStringLiteral("/mosquitto.conf")});
        return QTest::qWaitFor(
            [this] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port_);
                return probe.waitForConnected(200);
            },
            deadlineMs);
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(3000);
    }
    quint16 port() const { return port_; }

private:
    QString dir_;
    quint16 port_;
    QProcess process_;
};

// mosquitto_sub on every topic: "topic payload" lines, retained ones included.
class Subscriber {
public:
    explicit Subscriber(quint16 port) {
        process_.start(QStringLiteral(QM03_MOSQUITTO_SUB_PATH),
                       {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                        QStringLiteral("-t"), QStringLiteral("#"), QStringLiteral("-v")});
        process_.waitForStarted(5000);
    }
    ~Subscriber() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    // Waits for a message on `topic` whose payload `wanted` accepts, reading on from the last.
    std::optional<QByteArray> next(const QByteArray& topic, const std::function<bool(const QByteArray&)>& wanted,
                                   int deadline = deadlineMs) {
        std::optional<QByteArray> found;
        (void)QTest::qWaitFor(
            [&] {
                while (process_.canReadLine()) {
                    const QByteArray line = process_.readLine().chopped(1);
                    const qsizetype space = line.indexOf(' ');
                    const QByteArray t = line.left(space);
                    const QByteArray payload = space < 0 ? QByteArray() : line.mid(space + 1);
                    messages.append({t, payload});
                    if (t == topic && wanted(payload)) {
                        found = payload;
                        return true;
                    }
                }
                return false;
            },
            deadline);
        return found;
    }
    QList<std::pair<QByteArray, QByteArray>> messages;

private:
    QProcess process_;
};

class Sim {
public:
    explicit Sim(const QString& link) {
        process_.start(QStringLiteral(QM03_SIM_PATH), {QStringLiteral("--steady"), QStringLiteral("--link"), link});
        process_.waitForStarted(5000);
        (void)QTest::qWaitFor([&] { return process_.canReadLine(); }, 5000);
    }
    ~Sim() { quit(); }
    void command(const QByteArray& line) {
        process_.write(line + '\n');
        process_.waitForBytesWritten(1000);
    }
    void quit() {
        if (process_.state() == QProcess::NotRunning) return;
        command("quit");
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(3000);
    }

private:
    QProcess process_;
};

// qm03 publish with the arguments given.
class Publish {
public:
    explicit Publish(const QStringList& args) {
        process_.start(QStringLiteral(QM03_CLI_PATH), QStringList{QStringLiteral("publish")} + args);
        process_.waitForStarted(5000);
    }
    ~Publish() {
        if (process_.state() != QProcess::NotRunning) process_.kill();
        process_.waitForFinished(3000);
    }
    bool stderrHas(const QString& text, int deadline = deadlineMs) {
        return QTest::qWaitFor(
            [&] {
                err_ += QString::fromUtf8(process_.readAllStandardError());
                return err_.contains(text) || process_.state() == QProcess::NotRunning;
            },
            deadline) &&
               err_.contains(text);
    }
    // SIGTERM, and the exit code; -1 if it does not end.
    int terminate() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        return finished();
    }
    int finished() {
        if (!process_.waitForFinished(deadlineMs)) return -1;
        err_ += QString::fromUtf8(process_.readAllStandardError());
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QString err() const { return err_; }

private:
    QProcess process_;
    QString err_;
};

inline QJsonObject object(const QByteArray& payload) { return QJsonDocument::fromJson(payload).object(); }

}  // namespace publishtest
