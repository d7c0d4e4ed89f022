// End-to-end helpers: the simulated converter as a child process, and a window
// whose only port is the simulator's.
#pragma once

#include <QProcess>

#include "app/main_window.h"
#include "app_fakes.h"
#include "window_driver.h"

namespace qm03app::test {

// The simulator as a child process; its first line names its port.
class Simulator {
public:
    explicit Simulator(const QStringList& options) {
        process_.setProgram(QStringLiteral(QM03_SIM_PATH));
        process_.setArguments(options);
        process_.start();
        if (!process_.waitForStarted(5000)) return;
        QByteArray line;
        while (!line.contains('\n') && process_.waitForReadyRead(5000)) line += process_.readLine();
        line = line.trimmed();
        if (line.startsWith("PORT ")) port_ = QString::fromLocal8Bit(line.mid(5));
    }
    ~Simulator() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.write("quit\n");
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    QString port() const { return port_; }
    // One line of the simulator's command language ("silent", "talk", ...).
    void command(const QByteArray& line) {
        process_.write(line + '\n');
        process_.waitForBytesWritten(1000);
    }
    // The counters of the "stats" command by name ("reads", "writes", "frames", "bytes_in");
    // empty when the simulator does not answer.
    QMap<QByteArray, qint64> stats() {
        command("stats");
        QByteArray line;
        while (!line.startsWith("STATS ")) {
            if (!process_.canReadLine() && !process_.waitForReadyRead(3000)) return {};
            line = process_.readLine().trimmed();
        }
        QMap<QByteArray, qint64> counters;
        for (const QByteArray& field : line.mid(6).split(' ')) {
            const qsizetype equals = field.indexOf('=');
            if (equals > 0) counters.insert(field.left(equals), field.mid(equals + 1).toLongLong());
        }
        return counters;
    }

private:
    QProcess process_;
    QString port_;
};

// A window whose only port is the simulator's, given as on the command line, with the
// plugins of the build tree.
struct WindowOnSimulator {
    explicit WindowOnSimulator(const QString& port, std::string resourcesPath = "/nonexistent-resources")
        : resources([resourcesPath] { return resourcesPath; }),
          window(Environment{clock, ports, messages, browser, resources, calendar, {port},
                             QStringLiteral(QM03_PLUGINS_DIR)}) {}

    bool connect() {
        window.session().refreshPortList();
        if (ui(window).portRows().size() != 1) return false;
        ui(window).pressConnect();
        return window.session().isConnected();
    }
    Session& session() { return window.session(); }

    qm03::SteadyClock clock;
    FakePorts ports;
    FakeMessages messages;
    FakeUrls browser;
    FakeCalendar calendar;
    qm03::ResourcesFolder resources;
    MainWindow window;
};

}  // namespace qm03app::test
