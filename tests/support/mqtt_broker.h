// A real MQTT broker for tests: Debian's mosquitto on a free local port, with a password
// file or a TLS listener when asked, and mosquitto_sub to read what reaches it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace publishtest {

constexpr int deadlineMs = 30000;
// The publisher's retry delay grows; after a broker restart it may wait this long.
constexpr int reconnectDeadlineMs = 45000;

inline quint16 freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// A certificate authority of the test's own and a server certificate it signed, made
// by openssl in `dir`: ca.pem, server.pem and server.key. `subjectAltName` says whom the
// certificate names, as "IP:127.0.0.1" or "DNS:broker.invalid".
inline bool makeCertificates(const QString& dir, const QString& subjectAltName, const QString& caName = QStringLiteral("ca")) {
    const auto openssl = [&dir](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    QFile extensions(dir + QStringLiteral("/server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)) return false;
    extensions.write("subjectAltName=" + subjectAltName.toUtf8() + "\n");
    extensions.close();
    const QString ec = QStringLiteral("ec");
    const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    return openssl({"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", caName + ".key", "-out",
                    caName + ".pem", "-days", "2", "-subj", "/CN=qm03 test " + caName}) &&
           openssl({"req", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", "server.key", "-out", "server.csr",
                    "-subj", "/CN=qm03 test broker"}) &&
           openssl({"x509", "-req", "-in", "server.csr", "-CA", caName + ".pem", "-CAkey", caName + ".key",
                    "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
}

// Debian's broker on a local port of its own, with an optional password file, and a TLS
// listener on `tlsPort` with server.pem and server.key from `dir` when that is given.
class Broker {
public:
    Broker(const QString& dir, quint16 port, const QString& passwordFile = {}, std::optional<quint16> tlsPort = {})
        : dir_(dir), port_(port) {
        QFile conf(dir_ + QStringLiteral("/mosquitto.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("listener %1 127.0.0.1\n").arg(port_).toUtf8());
        if (tlsPort) {
            conf.write(QStringLiteral("listener %1 127.0.0.1\ncertfile %2/server.pem\nkeyfile %2/server.key\n")
                           .arg(*tlsPort)
                           .arg(dir_)
                           .toUtf8());
        }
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

}  // namespace publishtest
