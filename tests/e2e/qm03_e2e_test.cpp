// qm03, the command-line program, against the simulated converter in real time: what
// each command prints and leaves in the simulator's EEPROM, flash and files, the exit
// codes with their one-line messages, and a converter that vanishes and comes back.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "intel_hex.h"

#include <cmath>
#include <map>
#include <optional>
#include <signal.h>

#include "steady_values.h"

namespace {

// A settings read asks 25 times, 400 ms apart; flashing adds avrdude. On a loaded machine.
constexpr int runDeadlineMs = 60000;

// The simulator as a child process, which tells its port and its request counts.
class Sim {
public:
    // Starts the simulator with the given options and blocks until it reports its port on a line
    // beginning "PORT ". If the process fails to start within 5 s, or no such line comes, port_
    // stays empty and every "{port}" argument expands to nothing.
    explicit Sim(const QStringList& options) {
        process_.setProgram(QStringLiteral(QM03_SIM_PATH));
        process_.setArguments(options);
        process_.start();
        if (!process_.waitForStarted(5000)) return;
        // mid(5) drops the five characters of "PORT ", so a line "PORT X" gives the port "X".
        const QByteArray line = nextLine(QByteArrayLiteral("PORT "));
        if (!line.isEmpty()) port_ = QString::fromLocal8Bit(line.mid(5));
    }
    // Each Bench teardown, sim.reset() and sim.emplace() passes through here, so destroying a Sim
    // is how a test switches the converter off.
    ~Sim() { quit(); }

    QString port() const { return port_; }
    // Sends one command line to the simulator's standard input and waits up to 1 s for it to be
    // written. No reply is read here; callers that expect one read it through nextLine.
    void command(const QByteArray& line) {
        process_.write(line + '\n');
        process_.waitForBytesWritten(1000);
    }
    // {reads, writes} received so far; {-1, -1} when the simulator does not say.
    std::pair<int, int> requests() {
        // Each call sends a fresh "stats", so the counts are those at this moment, not cached
        // ones. For example, "STATS reads=3 writes=1 ..." gives {3, 1}. The pattern needs a space
        // after the writes count, so a line that ends right after the digits gives {-1, -1}.
        command("stats");
        // Static, so the pattern is compiled once and shared by every call.
        static const QRegularExpression stats(QStringLiteral(R"(^STATS reads=(\d+) writes=(\d+) )"));
        const auto match = stats.match(QString::fromLatin1(nextLine(QByteArrayLiteral("STATS "))));
        if (!match.hasMatch()) return {-1, -1};
        return {match.captured(1).toInt(), match.captured(2).toInt()};
    }
    // Ends it as the converter being switched off: the port and its --link go away.
    void quit() {
        // A simulator that already ended, or never started, needs neither a command nor a wait.
        if (process_.state() == QProcess::NotRunning) return;
        command("quit");
        // A simulator that ignores "quit" for 5 s is killed, so a destructor never blocks for
        // long.
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

private:
    // Reads whole trimmed lines until one starts with `start`. Every other line read along the way
    // is dropped, so asking for "STATS " also discards any earlier output. It returns an empty
    // array after 5 s, or sooner once the process has ended. qWaitFor runs the event loop between
    // polls, which is what lets QProcess fill its read buffer.
    QByteArray nextLine(const QByteArray& start) {
        QByteArray found;
        (void)QTest::qWaitFor(
            [&] {
                while (process_.canReadLine()) {
                    const QByteArray line = process_.readLine().trimmed();
                    if (line.startsWith(start)) {
                        found = line;
                        return true;
                    }
                }
                // Gives up early on a dead process: no more lines can arrive, so found stays
                // empty.
                return process_.state() == QProcess::NotRunning;
            },
            5000);
        return found;
    }

    QProcess process_;
    // Empty until the "PORT " line is seen.
    QString port_;
};

// The whole captured output of one finished qm03 run.
struct Result {
    int code = -1;  // -1: crashed, or still running at the deadline
    QString out;
    QString err;
    // Empty parts are skipped, so the final newline adds no element: "a\nb\n" gives {"a", "b"}.
    QStringList outLines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

// One qm03 process, with HOME in the test's folder so that nothing lands in the real one.
class Qm03 {
public:
    // Removing both XDG variables stops the runner's own settings from sending qm03 outside the
    // test home. The flash test relies on this when it looks for the backup under home/Documents.
    Qm03(const QStringList& args, const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        process_.setProcessEnvironment(env);
        // Where a shell would have run a `touch` hidden in an argument.
        process_.setWorkingDirectory(home);
        process_.start(QStringLiteral(QM03_CLI_PATH), args);
        process_.waitForStarted(5000);
    }
    // Kills rather than terminates, so a test that fails early leaves no qm03 behind; the 3 s wait
    // reaps the process.
    ~Qm03() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(3000);
    }

    qint64 pid() const { return process_.processId(); }
    // Sends any signal by pid, where terminate() goes through QProcess, which on Unix sends
    // SIGTERM.
    void signal(int number) { ::kill(static_cast<pid_t>(pid()), number); }
    void terminate() { process_.terminate(); }
    // err_ only grows, so each call returns everything written to standard error so far, not just
    // what is new.
    QString err() {
        collect();
        return QString::fromUtf8(err_);
    }
    QStringList outLines() {
        collect();
        return QString::fromUtf8(out_).split('\n', Qt::SkipEmptyParts);
    }
    // Each poll drains both pipes through err(); the result is false if the text has not appeared
    // within ms milliseconds.
    bool waitForErr(const QString& text, int ms = 30000) {
        return QTest::qWaitFor([&] { return err().contains(text); }, ms);
    }
    // Waits up to runDeadlineMs and then reads whatever output is left. code stays -1 unless the
    // process ended by itself; an exit by signal counts as abnormal here.
    Result finish() {
        const bool ended = process_.waitForFinished(runDeadlineMs);
        collect();
        Result r{-1, QString::fromUtf8(out_), QString::fromUtf8(err_)};
        if (ended && process_.exitStatus() == QProcess::NormalExit) r.code = process_.exitCode();
        return r;
    }

private:
    // Both channels are drained on every call, even when only one is wanted, and the bytes are
    // appended, never replaced.
    void collect() {
        out_ += process_.readAllStandardOutput();
        err_ += process_.readAllStandardError();
    }

    QProcess process_;
    QByteArray out_;
    QByteArray err_;
};

// A simulator with its EEPROM in a file, and qm03 runs against it; "{port}" and "{dir}"
// in arguments stand for the simulator's port and the test's folder.
struct Bench {
    // The home folder is created before anything runs. The EEPROM file is written only when text
    // is given, but the simulator is pointed at that path either way. simOptions is taken by
    // value, so appending "--eeprom" leaves the caller's list untouched.
    explicit Bench(QStringList simOptions = {QStringLiteral("--steady")}, const QByteArray& eepromText = {}) {
        QDir().mkpath(home);
        if (!eepromText.isEmpty()) {
            QFile file(eeprom);
            if (file.open(QIODevice::WriteOnly)) file.write(eepromText);
        }
        sim.emplace(simOptions << QStringLiteral("--eeprom") << eeprom);
    }

    QStringList expand(QStringList args) const {
        // Each argument goes through the QString overload.
        for (QString& a : args) a = expand(a);
        return args;
    }
    QString expand(QString text) const {
        // Works on its own copy and replaces "{port}" before "{dir}". For example,
        // "{dir}/absent/ttyUSB0" becomes the temporary folder's path followed by
        // "/absent/ttyUSB0".
        return text.replace(QStringLiteral("{port}"), sim->port()).replace(QStringLiteral("{dir}"), dir.path());
    }
    // Arguments are expanded here, and every run gets the bench's home. The Qm03 lives on the heap
    // because its QProcess, a QObject, can be neither copied nor moved.
    std::unique_ptr<Qm03> start(const QStringList& args) const { return std::make_unique<Qm03>(expand(args), home); }
    // Blocks until the run ends or the deadline passes, then drops the process.
    Result run(const QStringList& args) const { return start(args)->finish(); }

    // Reads the EEPROM file as lines of "address value" separated by one space. Lines with any
    // other cell count, including the empty one after the last newline, are skipped. A repeated
    // address keeps its last value, a non-numeric cell reads as 0, and an unreadable file gives an
    // empty map.
    std::map<int, int> words() const {
        std::map<int, int> result;
        QFile file(eeprom);
        if (!file.open(QIODevice::ReadOnly)) return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> cells = line.split(' ');
            if (cells.size() == 2) result[cells[0].toInt()] = cells[1].toInt();
        }
        return result;
    }
    // -1 when the address is not in the file, so comparisons with real values then fail.
    int word(int address) const {
        const auto w = words();
        return w.contains(address) ? w.at(address) : -1;
    }

    // Declared first because members are initialised in declaration order, and home and eeprom are
    // built from its path.
    QTemporaryDir dir;
    QString home = dir.filePath(QStringLiteral("home"));
    QString eeprom = dir.filePath(QStringLiteral("eeprom.txt"));
    // Optional, so a test can reset it to unplug the converter and emplace a new one to plug it
    // back.
    std::optional<Sim> sim;
};

// Joins the lines and ends with a newline, as a program printing each line would: {"a", "b"} gives
// "a\nb\n".
QString lines(const QStringList& each) { return each.join('\n') + '\n'; }

// A name missing from kSteadyValues gives NaN, so every expected value derived from it is NaN as
// well.
double steady(const char* name) {
    for (const qm03sim::SteadyValue& v : qm03sim::kSteadyValues) {
        if (qstrcmp(v.name, name) == 0) return v.value;
    }
    return std::nan("");
}

// A monitor --json line for the simulator's steady telemetry.
QJsonObject steadyStatus(const QString& protocol, double busMillivolts) {
    // The raw steady values are scaled by 1/1000 for the JSON fields. power multiplies voltage by
    // current for each output, hence the 1e6: with v1 = 12000 and i1 = 2000 alone, it comes to 24.
    // box_temperature divides by 10, and generator_speed truncates: a raw 101 gives 151.5, then
    // 151.
    const double v1 = steady("CHA_VChargeBatt1US"), i1 = steady("CHA_IChargeBatt1US");
    const double v2 = steady("CHA_VChargeBatt2US"), i2 = steady("CHA_IChargeBatt2US");
    // The serial and firmware match the factory unit of the info test's first row.
    return QJsonObject{
        {"serial", "QM-03-0042"},
        {"firmware", "1.23"},
        {"protocol", protocol},
        {"live", true},
        {"input_voltage", busMillivolts / 1000},
        {"output1_voltage", v1 / 1000},
        {"output1_current", i1 / 1000},
        {"output2_voltage", v2 / 1000},
        {"output2_current", i2 / 1000},
        {"power", (v1 * i1 + v2 * i2) / 1e6},
        {"box_temperature", steady("SYS_TBoitierUS") / 10},
        {"generator_speed", std::trunc(steady("SOU_FHydroUS") * 1.5)},
        {"panel_voltage", steady("SOU_VPanneauUL") / 1000},
        // Fault byte 3 holds 5 (bits 0 and 2); the LED byte holds 1.
        {"alarms", QJsonArray{}},
        {"warnings", QJsonArray{"charge_to_min", "no_batt1"}},
        {"states", QJsonArray{"abs_voltage_reached"}},
    };
}

// Text that is not a JSON object gives an empty object, so a malformed line fails the comparison
// instead of throwing.
QJsonObject parsed(const QString& line) { return QJsonDocument::fromJson(line.toUtf8()).object(); }

// Drops the two fields that the early lines of a run may still lack, so those lines can be
// compared with the full status.
QJsonObject withoutIdentity(QJsonObject status) {
    status.remove(QStringLiteral("serial"));
    status.remove(QStringLiteral("firmware"));
    return status;
}

// Compared exactly, including the leading spaces, the trailing ";" and the "°" character.
const QString csvHeader = QStringLiteral(
    "  time  ; RPM hydro; data 1; data 2; data 3; data 4; data 5; data 6; Power (W); PV Voltage (V); PV command; "
    "data 10; data 11; data 12; data 13; data 14; data 15; data 16; data 17; data 18; data 19; Batt 1 Voltage (mV); "
    "Batt 2 Voltage (mV); Batt 1 Current (mA); Batt 2 Current (mA); data 24; Battery detected 12/24; Box temp (°C); "
    "data 27; data 28; data 29; data 30; data 31; data 32; data 33; data 34; data 35; data 36; data 37; data 38; "
    "data 39; data 40; data 41;");

// A status log line of the steady telemetry: its time, then every value (the PWM inputs doubled in version 2).
const QRegularExpression steadyCsvLine(QStringLiteral(
    R"(^\d\d:\d\d:\d\d;151\.5 ;24\.000 ;7;150\.0 ;70\.536 ;3\.500 ;1;123\.45 ;18\.000 ;3;14\.000 ;2\.500 ;200;200;300;)"
    R"(400;220;210;310;410;12\.500 ;12\.000 ;2\.000 ;0\.100 ;5;12;25\.3 ;1400;3400;14\.400 ;12\.800 ;42;9;2;0;0;0;5;0;)"
    R"(0;1;1;$)"));

// The lines after the header that are not a whole steady line.
QStringList badCsvLines(const QStringList& dataLines) {
    // An empty result means every line matched. When compared with an empty list, a failure prints
    // the offending lines themselves.
    QStringList bad;
    for (const QString& line : dataLines) {
        if (!steadyCsvLine.match(line).hasMatch()) bad << line;
    }
    return bad;
}

// An empty path, which onlyFile returns for zero or several files, gives empty bytes without
// opening anything. This lets polling loops run before the file exists.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The only file in `folder`, or nothing when there is none or more than one.
QString onlyFile(const QString& folder) {
    // QDir::Files lists files only, so subfolders do not count toward the single file.
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return names.size() == 1 ? QDir(folder).filePath(names.first()) : QString();
}

// A job still waiting for its first frame shows only by holding the port open.
bool holdsOpen(qint64 pid, const QString& device) {
    // Every entry in /proc/<pid>/fd is a link to what that descriptor has open. QDir::System is
    // needed so that entries whose targets are not files, such as pipes, are listed rather than
    // skipped. The device path must be the resolved target, not a link to it.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == device) return true;
    }
    return false;
}

// The address and name columns of a settings line, ending in a tab so the tests can append the
// value columns.
const QString abs12V = QStringLiteral("41\tCHA_VAbsCharge12VUS\t");
const QString maxTemperature = QStringLiteral("62\tSYS_TemperatureMaxUS\t");

// Names that a shell would split, unquote or run; a run `touch` would leave "pwned" in qm03's folder.
const QString oddName = QStringLiteral(R"(it's "odd" $(touch pwned) `touch pwned`; x)");

}  // namespace

// QtTest runs these slots in declaration order, and each *_data slot supplies the rows of the test
// of the same name.
class Qm03E2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void info_data();
    void info();
    void monitorJson_data();
    void monitorJson();
    void monitorCsvPrintsTheStatusLog();
    void settingsReadListsEveryCatalogueRow();
    void settingsWriteLandsInTheEeprom();
    void settingsFileDiffAndApply();
    void flashBacksUpThenWritesTheFirmware();
    void recordWritesWholeLines();
    void exitCodes_data();
    void exitCodes();
    void monitorWaitsForAVanishedConverter();
    void vanishedConverterEndsOtherCommands_data();
    void vanishedConverterEndsOtherCommands();
    void pathsAreTakenVerbatim();
    void lostOutputEndsTheCommand();
    void monitorShowsEachConverterOfSeveral();
    void oneUnpluggedConverterHoldsUpNoOther();
    void recordWritesAFilePerConverter();
};

void Qm03E2eTest::initTestCase() {
    // A skip in initTestCase skips every test of the class.
    if (!QFileInfo::exists(QStringLiteral(QM03_SIM_PATH))) QSKIP("the simulator is not built");
    if (!QFileInfo::exists(QStringLiteral(QM03_CLI_PATH))) QSKIP("qm03 is not built");
}

void Qm03E2eTest::info_data() {
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QByteArray>("eeprom");
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QString>("json");
    QTest::newRow("factory unit, protocol 2")
        << QStringList{"--steady"} << QByteArray()
        << QStringList{"serial QM-03-0042", "firmware 1.23", "protocol V2"}
        << R"({"serial":"QM-03-0042","firmware":"1.23","protocol":"V2"})";
    // The EEPROM words given change the serial and firmware that info reports, and --protocol 1
    // changes the protocol line.
    QTest::newRow("another unit, protocol 1")
        << QStringList{"--steady", "--protocol", "1"} << QByteArray("29 7\n78 205\n")
        << QStringList{"serial QM-03-0007", "firmware 2.05", "protocol V1"}
        << R"({"serial":"QM-03-0007","firmware":"2.05","protocol":"V1"})";
}

void Qm03E2eTest::info() {
    QFETCH(QStringList, simOptions);
    QFETCH(QByteArray, eeprom);
    QFETCH(QStringList, text);
    QFETCH(QString, json);
    // One bench serves both runs, so the text and JSON forms read the same converter.
    Bench bench(simOptions, eeprom);

    Result r = bench.run({"info", "--port", "{port}"});
    // A successful run writes nothing to standard error.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, lines(text));
    QCOMPARE(r.code, 0);

    r = bench.run({"info", "--port", "{port}", "--json"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, json + '\n');
    QCOMPARE(r.code, 0);
}

void Qm03E2eTest::monitorJson_data() {
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QJsonObject>("status");
    QTest::newRow("protocol 2") << QStringList{"--steady"} << steadyStatus("V2", steady("SOU_VBusUL"));
    // The two protocols report a different bus voltage: version 1 uses kSteadyVBusVersion1 instead
    // of the steady SOU_VBusUL.
    QTest::newRow("protocol 1") << QStringList{"--steady", "--protocol", "1"}
                                << steadyStatus("V1", qm03sim::kSteadyVBusVersion1);
}

void Qm03E2eTest::monitorJson() {
    QFETCH(QStringList, simOptions);
    QFETCH(QJsonObject, status);
    Bench bench(simOptions);

    // --count 2 makes monitor stop after two lines, so run() returns without a signal.
    const Result r = bench.run({"monitor", "--port", "{port}", "--count", "2", "--json"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QStringList out = r.outLines();
    QCOMPARE(out.size(), 2);
    // The identity is asked for at the first frame and not waited for; the last line has it.
    for (const QString& line : out) QCOMPARE(withoutIdentity(parsed(line)), withoutIdentity(status));
    QCOMPARE(parsed(out.last()), status);
}

void Qm03E2eTest::monitorCsvPrintsTheStatusLog() {
    Bench bench;
    const Result r = bench.run({"monitor", "--port", "{port}", "--count", "2", "--csv"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QStringList out = r.outLines();
    // The header plus one line per frame: 1 + 2 = 3.
    QCOMPARE(out.size(), 3);
    QCOMPARE(out[0], csvHeader);
    QCOMPARE(badCsvLines(out.mid(1)), QStringList());
}

void Qm03E2eTest::settingsReadListsEveryCatalogueRow() {
    // Only the words listed are preset; the other rows show whatever the simulator holds. Rows
    // follow the catalogue's order, not address order (37 comes after 33, and 74 after 36). Each
    // row gives the raw word and its scaled value with a unit: 12345 shows as 12.345 [A], and 755
    // as 75.5 [°C].
    Bench bench({"--steady"}, "29 7\n33 12345\n41 14450\n62 755\n98 2\n");
    const Result r = bench.run({"settings", "read", "--port", "{port}"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.outLines(), (QStringList{
                               "29\tSYS_NoEnsembleUS\t7\t7 [-]",
                               "30\tSYS_NoFilleUS\t0\t0 [-]",
                               "31\tSYS_NoPuissanceUS\t0\t0 [-]",
                               "33\tCHA_IChargeBattMaxUS\t12345\t12.345 [A]",
                               "37\tCHA_PChargeBattMaxUS\t600\t600 [W]",
                               "34\tCHA_TEchSolaireMPPTUS\t120\t120 [ms]",
                               "35\tCHA_IncrSolaireMPPTUS\t5\t5 [-]",
                               "36\tCHA_KPropSolaireMPPTUS\t0\t0 [-]",
                               "74\tCHA_SelectionMPPTHydroUS\t5\t5 [-]",
                               "75\tCHA_TEchHydroMPPTUS\t120\t120 [ms]",
                               "76\tCHA_IncrHydroMPPTUS\t5\t5 [-]",
                               "77\tCHA_KPropHydroMPPTUS\t0\t0 [-]",
                               "41\tCHA_VAbsCharge12VUS\t14450\t14.450 [V]",
                               "42\tCHA_VAbsCharge24VUS\t28600\t28.600 [V]",
                               "44\tCHA_VChargeFloat12VUS\t13800\t13.800 [V]",
                               "45\tCHA_VChargeFloat24VUS\t27600\t27.600 [V]",
                               "47\tCHA_VDecharge12VUS\t12800\t12.800 [V]",
                               "48\tCHA_VDecharge24VUS\t25600\t25.600 [V]",
                               "38\tCHA_TempsAbsUS\t360\t360 [min]",
                               "70\tCHA_TempsResetUS\t300\t300 [s]",
                               "62\tSYS_TemperatureMaxUS\t755\t75.5 [°C]",
                               "98\tCOM_protocoleRS485\t2\t2 [-]",
                           }));
}

void Qm03E2eTest::settingsWriteLandsInTheEeprom() {
    Bench bench;
    // The value is given as a raw word. The output echoes the catalogue row with "ok".
    const Result r = bench.run({"settings", "write", "--port", "{port}", "41=14500"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, abs12V + "14500\tok\n");
    QCOMPARE(r.code, 0);
    QCOMPARE(bench.word(41), 14500);
    // Exactly one write request reached the converter for one setting.
    QCOMPARE(bench.sim->requests().second, 1);
}

void Qm03E2eTest::settingsFileDiffAndApply() {
    Bench bench;
    // The settings file lives in the test folder, so it disappears with the bench.
    const QString file = bench.dir.filePath(QStringLiteral("boat.txt"));

    Result r = bench.run({"settings", "read", "--port", "{port}", "--out", file});
    // The save message goes to standard error, so standard output stays free of it.
    QCOMPARE(r.err, "qm03: settings saved to " + file + '\n');
    QCOMPARE(r.code, 0);
    r = bench.run({"settings", "diff", "--port", "{port}", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QString());
    QCOMPARE(r.code, 0);

    // Changed on the converter's own menu.
    bench.sim->command("set 41 14000");
    // These simulator commands change the words directly, without any qm03 request, like a change
    // made on the converter's menu.
    bench.sim->command("set 62 700");
    // Polled, because the simulator writes its EEPROM file on its own schedule.
    QTRY_VERIFY_WITH_TIMEOUT(bench.word(41) == 14000 && bench.word(62) == 700, 5000);
    r = bench.run({"settings", "diff", "--port", "{port}", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, lines({abs12V + "converter 14000\tfile 14300", maxTemperature + "converter 700\tfile 800"}));
    // A diff that finds differences exits with code 1, not an error code.
    QCOMPARE(r.code, 1);

    r = bench.run({"settings", "apply", "--port", "{port}", "--dry-run", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, lines({abs12V + "14000 -> 14300", maxTemperature + "700 -> 800"}));
    QCOMPARE(r.code, 0);
    // The write count stays 0 through the read, both diffs and the dry run, so none of them wrote
    // anything.
    QCOMPARE(bench.sim->requests().second, 0);
    QCOMPARE(bench.word(41), 14000);

    r = bench.run({"settings", "apply", "--port", "{port}", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, lines({abs12V + "14300\tok", maxTemperature + "800\tok"}));
    QCOMPARE(r.code, 0);
    // Only the two differing settings are written: the count goes from 0 to 2.
    QCOMPARE(bench.sim->requests().second, 2);
    QCOMPARE(bench.word(41), 14300);
    QCOMPARE(bench.word(62), 800);
}

void Qm03E2eTest::flashBacksUpThenWritesTheFirmware() {
    // flash runs avrdude, so without it the test cannot run.
    if (QStandardPaths::findExecutable(QStringLiteral("avrdude")).isEmpty()) QSKIP("avrdude is not installed");
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("flash.bin"));
    // --flash-out names the file where the simulator leaves the image it was flashed with.
    Bench bench({"--steady", "--flash-out", image});
    // A fixed seed gives the same 1000 bytes on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    QByteArray data(1000, '\0');
    for (char& b : data) b = static_cast<char>(random.bounded(256));
    const QString hex = folder.filePath(QStringLiteral("fw.hex"));
    {
        QFile file(hex);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(qm03test::intelHex(data)) > 0);
    }

    const Result r = bench.run({"flash", "--port", "{port}", hex});
    QVERIFY2(r.err.endsWith("qm03: Firmware written.\n"), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(r.code, 0);
    // Only the first data.size() bytes are compared, because the image may be longer than the data
    // written. Polled, because the simulator may finish writing after qm03 exits.
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(image).left(data.size()) == data, 10000);

    // Found under HOME because the Qm03 constructor set HOME to the bench's home.
    const QString backups = bench.home + "/Documents/QM-03 backups";
    const QString backup = onlyFile(backups);
    QVERIFY2(QFileInfo(backup).fileName().startsWith("QM-03-0042_settings_"), qPrintable(backup));
    // The backup is reported first, so flashing starts only after the settings were saved.
    QVERIFY2(r.err.startsWith("qm03: Settings backed up to " + backup + '\n'), qPrintable(r.err));
    // What the converter held, in the settings file format (CR LF lines).
    QVERIFY(QString::fromUtf8(fileBytes(backup)).contains(QRegularExpression(R"(\n41\t[^\n]*\t14300\t14\.300 \[V\]\r\n)")));
}

void Qm03E2eTest::recordWritesWholeLines() {
    Bench bench;
    const QString timed = bench.dir.filePath(QStringLiteral("timed"));
    // --duration 3 ends the recording by itself, with code 0.
    Result r = bench.run({"record", "--port", "{port}", "--out", timed, "--duration", "3"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    const QString log = onlyFile(timed);
    // The file name carries a date and a COM number.
    QVERIFY2(QRegularExpression(R"(/\d{4}_\d\d_\d\d_LogNorvane_COM\d+\.csv$)").match(log).hasMatch(), qPrintable(log));
    QCOMPARE(r.err, "qm03: recording to " + log + '\n');
    QByteArray bytes = fileBytes(log);
    // The last line is complete, not cut in the middle.
    QVERIFY(bytes.endsWith('\n'));
    QStringList logLines = QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(logLines.value(0), csvHeader);
    // At least the header and two data lines.
    QVERIFY2(logLines.size() >= 3, qPrintable(logLines.join('\n')));
    QCOMPARE(badCsvLines(logLines.mid(1)), QStringList());

    // Stopped by a signal: the file still ends on a whole line.
    const QString stopped = bench.dir.filePath(QStringLiteral("stopped"));
    auto record = bench.start({"record", "--port", "{port}", "--out", stopped});
    // Three newlines mean the header and two data lines are in the file before the signal is sent.
    QVERIFY(QTest::qWaitFor([&] { return fileBytes(onlyFile(stopped)).count('\n') >= 3; }, 20000));
    record->terminate();
    r = record->finish();
    // Stopping on SIGTERM counts as a normal end.
    QCOMPARE(r.code, 0);
    bytes = fileBytes(onlyFile(stopped));
    QVERIFY(bytes.endsWith('\n'));
    logLines = QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(logLines.value(0), csvHeader);
    QCOMPARE(badCsvLines(logLines.mid(1)), QStringList());
}

void Qm03E2eTest::exitCodes_data() {
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("silenceOnceAsked");
    QTest::addColumn<int>("code");
    // For code 3 only the start is compared, because the rest is the system's reason.
    QTest::addColumn<QString>("err");  // for code 3, how it starts
    QTest::addColumn<QString>("out");

    const QStringList steady{"--steady"};
    // "{port}" is expanded later by bench.expand, like the arguments.
    const QString noAnswer = "qm03: no answer from a converter on {port} within 1 s. Check that it is switched on "
                             "and that this is its port.\n";
    QTest::newRow("no --port") << steady << QStringList{"info"} << false << 2
                               << "qm03: info: --port DEVICE is required, such as --port /dev/ttyUSB0\n" << "";
    QTest::newRow("absent device") << steady << QStringList{"info", "--port", "{dir}/absent/ttyUSB0"} << false << 3
                                   << "qm03: The serial connection could not be opened." << "";
    QTest::newRow("port without a converter")
        << QStringList{"--silent"} << QStringList{"info", "--port", "{port}", "--timeout", "1"} << false << 4 << noAnswer
        << "";
    QTest::newRow("converter falls silent")
        << steady << QStringList{"settings", "read", "--port", "{port}", "--timeout", "1"} << true << 4
        << "qm03: the converter on {port} did not answer every request within 1 s.\n" << "";
    QTest::newRow("value not whole") << steady << QStringList{"settings", "write", "--port", "{port}", "41=14.4"}
                                     << false << 2
                                     << "qm03: settings write: \"41=14.4\": the value must be a whole raw number from 0 "
                                        "to 65535\n"
                                     << "";
    QTest::newRow("address not in the catalogue")
        << steady << QStringList{"settings", "write", "--port", "{port}", "41=14500", "200=1"} << false << 2
        << "qm03: settings write: address 200 is not in the catalogue in use (qm03 settings read lists it)\n" << "";
    QTest::newRow("write refused") << QStringList{"--steady", "--ignore-writes"}
                                   << QStringList{"settings", "write", "--port", "{port}", "41=14500"} << false << 5
                                   << "qm03: 1 of 1 written settings are not what the converter holds.\n"
                                   << abs12V + "14500\trefused, the converter holds 14300\n";
    QTest::newRow("the same port twice")
        << steady << QStringList{"monitor", "--port", "{port}", "--json", "--port", "{port}"} << false << 2
        << "qm03: monitor: --port \"{port}\" is given twice; give each converter's port once\n" << "";
    QTest::newRow("file differs") << steady << QStringList{"settings", "diff", "--port", "{port}", "{dir}/boat.txt"}
                                  << false << 1 << "" << abs12V + "converter 14300\tfile 14500\n";
}

void Qm03E2eTest::exitCodes() {
    QFETCH(QStringList, simOptions);
    QFETCH(QStringList, args);
    QFETCH(bool, silenceOnceAsked);
    QFETCH(int, code);
    QFETCH(QString, err);
    QFETCH(QString, out);
    Bench bench(simOptions);
    {
        QFile file(bench.dir.filePath(QStringLiteral("boat.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file has a header row and one setting row, with tab-separated columns and CR LF line
        // ends. The header holds the UTF-8 bytes of "é", and the value column holds 14500.
        file.write("Adresse\tNom\tDescription\tMin\tMax\tDefaut\tUnit\xc3\xa9\tValue\tReal value\r\n"
                   "41\tCHA_VAbsCharge12VUS\tABS Voltage 12V\t0\t32988\t14300\tmV\t14500\t14.500 [V]\r\n");
    }

    auto qm03 = bench.start(args);
    if (silenceOnceAsked) {
        // Waits until at least one read request has arrived before silencing the simulator.
        QVERIFY(QTest::qWaitFor([&] { return bench.sim->requests().first > 0; }, 20000));
        bench.sim->command("silent");
    }
    const Result r = qm03->finish();
    QCOMPARE(r.out, bench.expand(out));
    if (code == 3) {
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
    } else {
        QCOMPARE(r.err, bench.expand(err));
    }
    QCOMPARE(r.code, code);
    // A usage error (code 2) must end before any request reaches the converter.
    if (code == 2) QCOMPARE(bench.sim->requests(), std::make_pair(0, 0));
}

void Qm03E2eTest::monitorWaitsForAVanishedConverter() {
    Bench bench;
    const QString link = bench.dir.filePath(QStringLiteral("converter link"));
    const QStringList simOptions{"--steady", "--link", link};
    // emplace first destroys the bench's first simulator, which quits it, and then starts one that
    // also answers on the given --link.
    bench.sim.emplace(simOptions);
    const QJsonObject status = steadyStatus("V2", steady("SOU_VBusUL"));
    auto monitor = bench.start({"monitor", "--port", link, "--json"});
    // Waits for two lines, so the last one already carries the identity.
    QVERIFY(QTest::qWaitFor([&] { return monitor->outLines().size() >= 2; }, 20000));
    QCOMPARE(parsed(monitor->outLines().last()), status);

    // Destroying the Sim quits it, which takes away the port and its link.
    bench.sim.reset();
    const QString gone = "qm03: " + link + " is gone (unplugged or switched off); waiting for it to come back.\n";
    QVERIFY2(monitor->waitForErr(gone), qPrintable(monitor->err()));

    bench.sim.emplace(simOptions);
    const QString back = "qm03: " + link + " is back.\n";
    QVERIFY2(monitor->waitForErr(back), qPrintable(monitor->err()));
    // Lines go on while it is away; wait for live ones from the new converter.
    const qsizetype before = monitor->outLines().size();
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QStringList out = monitor->outLines();
            // Two more lines, and the last one live, so the status compared next comes from the
            // new converter.
            return out.size() >= before + 2 && parsed(out.last()).value(QStringLiteral("live")).toBool();
        },
        20000));
    const QJsonObject last = parsed(monitor->outLines().last());
    QCOMPARE(withoutIdentity(last), withoutIdentity(status));
    QCOMPARE(last, status);

    monitor->signal(SIGINT);
    const Result r = monitor->finish();
    // Standard error holds the two notices and nothing else. SIGINT ends monitor with code 0.
    QCOMPARE(r.err, gone + back);
    QCOMPARE(r.code, 0);
}

void Qm03E2eTest::vanishedConverterEndsOtherCommands_data() {
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QStringList>("args");
    // With --silent, the converter vanishes before any frame arrives; with settings read, it
    // vanishes during the requests.
    QTest::newRow("info, before the first frame") << QStringList{"--silent"} << QStringList{"info"};
    QTest::newRow("settings read") << QStringList{"--steady"} << QStringList{"settings", "read"};
}

void Qm03E2eTest::vanishedConverterEndsOtherCommands() {
    QFETCH(QStringList, simOptions);
    QFETCH(QStringList, args);
    Bench bench;
    const QString link = bench.dir.filePath(QStringLiteral("converter link"));
    // simOptions is a local copy from QFETCH, so appending to it changes no test data.
    bench.sim.emplace(simOptions << "--link" << link);
    // The port itself, not the link: holdsOpen compares descriptor targets, and those are resolved
    // paths.
    const QString device = bench.sim->port();
    auto qm03 = bench.start(args << "--port" << link);
    // Wait until qm03 really holds the port open, so the converter vanishes from an open
    // connection.
    QVERIFY(QTest::qWaitFor([&] { return holdsOpen(qm03->pid(), device); }, 20000));
    if (!simOptions.contains("--silent")) {
        // A converter that answers must have received a read request first, so the run is in the
        // middle of its requests.
        QVERIFY(QTest::qWaitFor([&] { return bench.sim->requests().first > 0; }, 20000));
    }

    bench.sim.reset();
    const Result r = qm03->finish();
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, "qm03: " + link + " vanished (unplugged or switched off).\n");
    // A vanished converter ends these commands with code 4, the same code as no answer.
    QCOMPARE(r.code, 4);
}

void Qm03E2eTest::pathsAreTakenVerbatim() {
    Bench bench;
    // QProcess hands each argument to qm03 without a shell, so the quotes, "$(...)" and backticks
    // arrive as they are.
    const QString folder = bench.dir.filePath(oddName);
    Result r = bench.run({"record", "--port", "{port}", "--out", folder, "--duration", "2"});
    QCOMPARE(r.code, 0);
    const QString log = onlyFile(folder);
    QVERIFY2(!log.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.err, "qm03: recording to " + log + '\n');

    const QString file = bench.dir.filePath(oddName + ".txt");
    r = bench.run({"settings", "read", "--port", "{port}", "--out", file});
    QCOMPARE(r.err, "qm03: settings saved to " + file + '\n');
    QCOMPARE(r.code, 0);
    r = bench.run({"settings", "diff", "--port", "{port}", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // The home is also qm03's working folder, so a run `touch` would have left "pwned" there.
    QVERIFY(!QFileInfo::exists(bench.home + "/pwned"));
}

// A full disk ends the command with code 7 and the system's reason; a reader that goes
// away ends it as a closed pipe ends any program. The status log's file is checked too.
void Qm03E2eTest::lostOutputEndsTheCommand() {
    Bench bench;
    // The case name comes in as $1. In full, standard output goes to /dev/full, so each write
    // fails with no space left. In pipe, head exits after one line, and PIPESTATUS[0] prints
    // qm03's own status. In csv, today's log file name is a link to /dev/full. The last echo
    // reports the status of whatever ran last in the case.
    const QString script = QStringLiteral(R"(
        case "$1" in
        full) "$QM03" monitor --port "$PORT" --count 3 >/dev/full ;;
        pipe) "$QM03" monitor --port "$PORT" --count 100 --json | head -n 1 >/dev/null; echo "${PIPESTATUS[0]}" ;;
        csv)
            mkdir -p "$DIR/log" && ln -s /dev/full "$DIR/log/$(date +%Y_%m_%d)_LogNorvane_COM0.csv"
            "$QM03" record --port "$PORT" --out "$DIR/log" --duration 5 ;;
        esac
        echo "code $?" >&2)");
    struct Case {
        const char* name;
        QString out;
        QString err;
    };
    const QString noSpace = QStringLiteral("No space left on device");
    const Case cases[] = {
        {"full", "", "qm03: the output could not be written (" + noSpace + ").\ncode 7\n"},
        {"pipe", "141\n", "code 0\n"},
        {"csv", "",
         "qm03: recording to " + bench.dir.filePath("log/") + QDate::currentDate().toString("yyyy_MM_dd") +
             "_LogNorvane_COM0.csv\nqm03: Unable to write to Log file in " + bench.dir.filePath("log") + " (" + noSpace +
             "). Choose a folder you can write to with --out.\ncode 7\n"},
    };
    for (const Case& c : cases) {
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QM03"), QStringLiteral(QM03_CLI_PATH));
        env.insert(QStringLiteral("PORT"), bench.sim->port());
        env.insert(QStringLiteral("DIR"), bench.dir.path());
        env.insert(QStringLiteral("HOME"), bench.home);
        shell.setProcessEnvironment(env);
        // With bash -c, the word after the script becomes $0 and the case name becomes $1.
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("bash"), QLatin1String(c.name)});
        // A case that hangs fails with its name in the message.
        QVERIFY2(shell.waitForFinished(runDeadlineMs), c.name);
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), c.out);
        QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), c.err);
    }
}

// Lines of monitor --json by their "port".
std::map<QString, QList<QJsonObject>> byPort(const QStringList& lines) {
    // take() removes "port", so what is left compares with steadyStatus, which has no port. Lines
    // without a port are grouped under an empty string.
    std::map<QString, QList<QJsonObject>> found;
    for (const QString& line : lines) {
        QJsonObject status = parsed(line);
        found[status.take(QStringLiteral("port")).toString()].append(status);
    }
    return found;
}

QJsonObject withSerial(QJsonObject status, const QString& serial) {
    // Replaces only the serial and keeps the other fields.
    status[QStringLiteral("serial")] = serial;
    return status;
}

void Qm03E2eTest::monitorShowsEachConverterOfSeveral() {
    Bench first;
    // The second converter runs protocol 1, and its preset EEPROM word gives it a different
    // serial.
    Bench second({"--steady", "--protocol", "1"}, "29 7\n");
    const QString other = second.sim->port();
    // expand only knows the first bench's port, so the second port is passed as a literal string.
    Result r = first.run({"monitor", "--port", "{port}", "--port", other, "--json", "--count", "3"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // Three lines for each of the two converters.
    QCOMPARE(r.outLines().size(), 6);
    const auto lines = byPort(r.outLines());
    QCOMPARE(lines.size(), 2U);
    QCOMPARE(lines.at(first.sim->port()).size(), 3);
    QCOMPARE(lines.at(other).size(), 3);
    QCOMPARE(lines.at(first.sim->port()).last(), steadyStatus("V2", steady("SOU_VBusUL")));
    QCOMPARE(lines.at(other).last(), withSerial(steadyStatus("V1", qm03sim::kSteadyVBusVersion1), "QM-03-0007"));

    // The text form prints one line per converter with --count 1, each starting with its port.
    r = first.run({"monitor", "--port", other, "--port", "{port}", "--count", "1"});
    QCOMPARE(r.code, 0);
    const QStringList text = r.outLines();
    QCOMPARE(text.size(), 2);
    QCOMPARE(text.filter(QRegularExpression("^" + QRegularExpression::escape(other) + ": input 13\\.00 V ")).size(), 1);
    QCOMPARE(text.filter(QRegularExpression("^" + QRegularExpression::escape(first.sim->port()) + ": input 70\\.54 V "))
                 .size(),
             1);
}

// The other converter's lines keep coming while one is away; that one comes back by itself.
void Qm03E2eTest::oneUnpluggedConverterHoldsUpNoOther() {
    Bench bench;
    const QString link = bench.dir.filePath(QStringLiteral("second link"));
    // The second simulator gets its own EEPROM file, so its serial differs from the bench's
    // converter.
    const QStringList secondOptions{"--steady", "--link", link, "--eeprom", bench.dir.filePath("second.txt")};
    {
        QFile eeprom(bench.dir.filePath("second.txt"));
        QVERIFY(eeprom.open(QIODevice::WriteOnly) && eeprom.write("29 7\n") > 0);
    }
    // Built in place, so it can be reset and emplaced again to unplug and replug it.
    std::optional<Sim> second(std::in_place, secondOptions);
    auto monitor = bench.start({"monitor", "--port", "{port}", "--port", link, "--json"});
    // Counts only live lines with the expected serial, so lines printed before the identity
    // arrives, or while the converter is away, do not count. A port with no lines gives 0.
    const auto liveLines = [&](const QString& port, const QString& serial) {
        const auto lines = byPort(monitor->outLines());
        const auto found = lines.find(port);
        if (found == lines.end()) return qsizetype(0);
        return std::count_if(found->second.begin(), found->second.end(), [&](const QJsonObject& o) {
            return o.value("live").toBool() && o.value("serial").toString() == serial;
        });
    };
    QVERIFY(QTest::qWaitFor([&] { return liveLines(bench.sim->port(), "QM-03-0042") >= 1 && liveLines(link, "QM-03-0007") >= 1; },
                            20000));

    second.reset();
    const QString gone = "qm03: " + link + " is gone (unplugged or switched off); waiting for it to come back.\n";
    QVERIFY2(monitor->waitForErr(gone), qPrintable(monitor->err()));
    const qsizetype before = liveLines(bench.sim->port(), "QM-03-0042");
    // Three more live lines from the first converter show it carries on while the second is away.
    QVERIFY(QTest::qWaitFor([&] { return liveLines(bench.sim->port(), "QM-03-0042") >= before + 3; }, 20000));
    const QJsonObject away = byPort(monitor->outLines()).at(link).last();
    // While it is away, monitor still prints lines for the second converter, marked as not live.
    QCOMPARE(away.value("live").toBool(), false);

    // Same options and EEPROM file, so the converter that comes back has the same serial.
    second.emplace(secondOptions);
    const QString back = "qm03: " + link + " is back.\n";
    QVERIFY2(monitor->waitForErr(back), qPrintable(monitor->err()));
    const qsizetype again = liveLines(link, "QM-03-0007");
    QVERIFY(QTest::qWaitFor([&] { return liveLines(link, "QM-03-0007") > again; }, 20000));
    QCOMPARE(byPort(monitor->outLines()).at(link).last(),
             withSerial(steadyStatus("V2", steady("SOU_VBusUL")), "QM-03-0007"));

    monitor->signal(SIGTERM);
    // SIGTERM, like SIGINT in the single-converter test, ends monitor with code 0 and no further
    // messages.
    const Result r = monitor->finish();
    QCOMPARE(r.err, gone + back);
    QCOMPARE(r.code, 0);
}

void Qm03E2eTest::recordWritesAFilePerConverter() {
    Bench first;
    Bench second;
    const QString logs = first.dir.filePath(QStringLiteral("logs"));
    const QString other = second.sim->port();
    const Result r = first.run({"record", "--port", "{port}", "--port", other, "--out", logs, "--duration", "3"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    // Sorted by name, so it lines up with the sorted paths reported on standard error.
    const QStringList names = QDir(logs).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 2);
    // Each port says its file; neither is listed by the system, so they are numbered after its list.
    const QRegularExpression said(R"(^qm03: (.+): recording to (.+/\d{4}_\d\d_\d\d_LogNorvane_COM\d+\.csv)$)");
    std::map<QString, QString> fileOf;
    for (const QString& line : r.err.split('\n', Qt::SkipEmptyParts)) {
        const auto match = said.match(line);
        // Every line on standard error must be one of these notices.
        QVERIFY2(match.hasMatch(), qPrintable(r.err));
        fileOf[match.captured(1)] = match.captured(2);
    }
    QVERIFY2(fileOf.size() == 2 && fileOf.contains(first.sim->port()) && fileOf.contains(other), qPrintable(r.err));
    QStringList files{fileOf.at(first.sim->port()), fileOf.at(other)};
    // Sorted so the two reported paths can be compared with the two file names found in the
    // folder.
    files.sort();
    QCOMPARE(files, (QStringList{QDir(logs).filePath(names[0]), QDir(logs).filePath(names[1])}));
    for (const QString& file : files) {
        // Each file must end on a whole line and hold the header and at least two data lines.
        const QByteArray bytes = fileBytes(file);
        QVERIFY(bytes.endsWith('\n'));
        const QStringList logLines = QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(logLines.value(0), csvHeader);
        QVERIFY2(logLines.size() >= 3, qPrintable(logLines.join('\n')));
        QCOMPARE(badCsvLines(logLines.mid(1)), QStringList());
    }
}

// Provides main() with a QCoreApplication, since the tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(Qm03E2eTest)
#include "qm03_e2e_test.moc"
