// The bench's jobs over several simulated converters at once, each on its own session:
// a settings file applied to all, side by side, and a firmware flashed to all, one at a
// time with Debian's avrdude, each converter's settings backed up first.
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "intel_hex.h"

#include <memory>

#include "app_fakes.h"
#include "e2e_session.h"
#include "engine/bench_jobs.h"
#include "engine/converter_set.h"
#include "engine/firmware_run.h"
#include "engine/settings_editor.h"
#include "engine/settings_storage.h"
#include "settings/catalogue.h"

using namespace qm03app::test;
using qm03engine::BenchJob;
using qm03engine::BenchRow;

namespace {

constexpr int jobTimeoutMs = 240000;  // three avrdude runs, one of them waiting for nobody

// Owns the temporary folder, the shared fakes, and one simulator and one converter unit per option
// list, with sims[i] and units[i] paired by index. Units are declared after sims, so they are
// destroyed first and each session closes while its simulator process is still running.
struct Bench {
    // One simulator per list of options, each with its EEPROM and flash image in the folder.
    explicit Bench(const QList<QStringList>& simOptions) {
        // Backups are written under this Documents folder, which is where backups() looks for
        // them.
        calendar.documents = folder.filePath(QStringLiteral("Documents"));
        for (qsizetype i = 0; i < simOptions.size(); ++i) {
            // Each simulator gets its own numbered files: for i = 1 these are eeprom1.txt and
            // flash1.bin. Through path(), the test can later open the same files again.
            sims.push_back(std::make_unique<Simulator>(
                simOptions[i] + QStringList{"--eeprom", path("eeprom%1.txt", i), "--flash-out", path("flash%1.bin", i)}));
            // Every unit shares the same clock, ports, resources and calendar.
            units.push_back(std::make_unique<qm03engine::ConverterUnit>(
                qm03engine::Services{clock, ports, resources, calendar, {}}, false, qm03::builtInCatalogue()));
            // Connects unit i to simulator i's port, passing the index along with it.
            units.back()->session().connectTo(sims.back()->port(), static_cast<int>(i));
        }
    }
    // The pattern's %1 becomes the index, so ("flash%1.bin", 2) gives flash2.bin inside the
    // temporary folder.
    QString path(const char* pattern, qsizetype i) const { return folder.filePath(QString::fromLatin1(pattern).arg(i)); }
    bool allLive() {
        // Polls for up to 10 s until every session is live, and returns false if any session is
        // still not live by then.
        return QTest::qWaitFor([this] {
            return std::all_of(units.begin(), units.end(), [](const auto& u) { return u->session().isLive(); });
        }, 10000);
    }
    // Produces one entry per converter in unit order, so a job's row index matches the sims and
    // units indices. The pointers are only valid while this Bench exists.
    std::vector<qm03engine::BenchUnit> benchUnits() {
        std::vector<qm03engine::BenchUnit> result;
        for (std::size_t i = 0; i < units.size(); ++i) {
            qm03engine::ConverterUnit& u = *units[i];
            result.push_back({sims[i]->port(), &u.session(), &u.settingsEditor(), &u.settingsStorage(), &u.firmwareRun()});
        }
        return result;
    }
    QStringList backups() const {
        return QDir(calendar.documents + QStringLiteral("/QM-03 backups")).entryList(QDir::Files, QDir::Name);
    }
    // Each row as "state: detail".
    static QStringList rows(const BenchJob& job) {
        // The state text and the detail are joined, so a whole row can be checked against a single
        // string.
        QStringList lines;
        for (const BenchRow& row : job.rows()) lines << qm03engine::benchStateText(row.state) + QStringLiteral(": ") + row.detail;
        return lines;
    }

    QTemporaryDir folder;
    qm03::SteadyClock clock;
    FakePorts ports;
    FakeCalendar calendar;
    qm03::ResourcesFolder resources{[] { return std::string("/nonexistent-resources"); }};
    std::vector<std::unique_ptr<Simulator>> sims;
    std::vector<std::unique_ptr<qm03engine::ConverterUnit>> units;
};

// An unreadable file gives an empty array, so the comparison that follows fails instead of
// stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class BenchE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aSettingsFileIsAppliedToEveryConverterSideBySide();
    void flashAllGoesOnPastAConverterWhoseBootloaderIsSilent();
};

void BenchE2eTest::initTestCase() {
    // Skips every test in the class when the simulator binary is missing.
    if (!QFileInfo::exists(QStringLiteral(QM03_SIM_PATH))) QSKIP("the simulator is not built");
}

void BenchE2eTest::aSettingsFileIsAppliedToEveryConverterSideBySide() {
    // The second converter already holds the file's value; the third takes no writes.
    Bench bench({{"--steady"}, {"--steady"}, {"--steady", "--ignore-writes"}});
    QVERIFY(bench.allLive());
    // Writing 14500 into setting 41 beforehand means the second row should end up reporting that
    // it already holds every value.
    bench.units[1]->session().request(&bench.units[1]->session(), qm03::ConverterRequest::write(41, 14500));

    // Tab-separated, with a header row whose "Unité" column is UTF-8 and lines ending in CRLF. The
    // single data row asks for 14500 at address 41, while that row's default is 14300.
    const std::string file = "Adresse\tNom\tDescription\tMin\tMax\tDefaut\tUnit\xc3\xa9\tValue\tReal value\r\n"
                             "41\tCHA_VAbsCharge12VUS\tABS Voltage 12V\t0\t32988\t14300\tmV\t14500\t14.500 [V]\r\n";
    BenchJob job(bench.benchUnits());
    QSignalSpy finished(&job, &BenchJob::finished);
    job.applySettings(qm03::readSettingsFile(file));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, jobTimeoutMs);

    // The two arguments are the same counts that the summary shows: 2 succeeded of 3.
    QCOMPARE(finished.first(), QVariantList({2, 3}));
    QCOMPARE(Bench::rows(job), QStringList({"done: 1 settings written and verified", "done: already holds every value",
                                            "failed: not taken: 41 holds 14300, not 14500"}));
    QCOMPARE(job.summary(), QStringLiteral("2 of 3 converters set from the file."));
    // The write is checked only in the first converter's EEPROM file.
    QVERIFY(fileBytes(bench.path("eeprom%1.txt", 0)).contains("\n41 14500\n"));
    // One backup is expected per converter, including the one whose writes were ignored.
    QCOMPARE(bench.backups().size(), 3);
    for (const BenchRow& row : job.rows()) QVERIFY2(QFileInfo::exists(row.backupPath), qPrintable(row.backupPath));
}

void BenchE2eTest::flashAllGoesOnPastAConverterWhoseBootloaderIsSilent() {
    if (QStandardPaths::findExecutable(QStringLiteral("avrdude")).isEmpty()) QSKIP("avrdude is not installed");
    // The middle converter has no bootloader, so the job has to fail that row and carry on to the
    // third one.
    Bench bench({{"--steady"}, {"--steady", "--no-bootloader"}, {"--steady"}});
    QVERIFY(bench.allLive());
    // A fixed seed gives the same 3000 bytes on every run.
    QRandomGenerator random(7);
    QByteArray data(3000, '\0');
    for (char& b : data) b = static_cast<char>(random.bounded(256));
    const QString hex = bench.folder.filePath(QStringLiteral("qm03 v2.hex"));
    {
        QFile out(hex);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(qm03test::intelHex(data)) > 0);
    }

    BenchJob job(bench.benchUnits());
    QSignalSpy finished(&job, &BenchJob::finished);
    // One programmer at a time: a row starts only once the one before has ended.
    QStringList started;
    int overlaps = 0;
    // Each time a row turns Running, this records the order in which rows first ran and counts
    // every other row that is still Running at that moment.
    connect(&job, &BenchJob::rowChanged, this, [&](int row) {
        if (job.rows()[static_cast<std::size_t>(row)].state != BenchRow::State::Running) return;
        if (!started.contains(QString::number(row))) started << QString::number(row);
        for (std::size_t other = 0; other < job.rows().size(); ++other) {
            if (other != static_cast<std::size_t>(row) && job.rows()[other].state == BenchRow::State::Running) ++overlaps;
        }
    });
    job.flash(hex);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, jobTimeoutMs);

    QCOMPARE(finished.first(), QVariantList({2, 3}));
    QCOMPARE(Bench::rows(job),
             QStringList({"done: Firmware written.",
                          "failed: The converter's bootloader did not answer. Check the cable and the selected port, then "
                          "try again.",
                          "done: Firmware written."}));
    QCOMPARE(started, QStringList({"0", "1", "2"}));
    QCOMPARE(overlaps, 0);
    // Only converters 0 and 2 were flashed. Only the first data.size() bytes are compared, because
    // the image may be longer than the data.
    for (qsizetype i : {0, 2}) QCOMPARE(fileBytes(bench.path("flash%1.bin", i)).left(data.size()), data);
    QCOMPARE(bench.backups().size(), 3);
    // Each converter is back and talking after its run.
    for (const auto& unit : bench.units) QTRY_VERIFY_WITH_TIMEOUT(unit->session().isLive(), 10000);
}

QTEST_MAIN(BenchE2eTest)
#include "bench_e2e_test.moc"
