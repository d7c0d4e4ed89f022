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

#include "mqtt_broker.h"
#include "steady_values.h"

namespace publishtest {

inline double steady(const char* name) {
    for (const auto& v : qm03sim::kSteadyValues) {
        if (QByteArray(v.name) == name) return v.value;
    }
    return -1;
}

class Sim {
public:
    explicit Sim(const QString& link, const QStringList& options = {}) {
        process_.start(QStringLiteral(QM03_SIM_PATH),
                       QStringList{QStringLiteral("--steady"), QStringLiteral("--link"), link} + options);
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

// qm03 publish with the arguments given; `program` another copy of qm03.
class Publish {
public:
    explicit Publish(const QStringList& args, const QString& program = QStringLiteral(QM03_CLI_PATH)) {
        process_.start(program, QStringList{QStringLiteral("publish")} + args);
        process_.waitForStarted(5000);
    }
    qint64 processId() const { return process_.processId(); }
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
    // SIGKILL: no goodbye, as when the machine loses power.
    void kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(deadlineMs);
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
