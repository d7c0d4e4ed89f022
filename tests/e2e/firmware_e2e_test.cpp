// Firmware runs through the window against the simulated converter, in real time, with
// Debian's avrdude: a HEX file of the test's own lands byte for byte in the simulator's
// flash; a programmer that prints "timeout" is stopped before the link comes back; a
// folder named "timeout" and a path that a shell would run change nothing. Every run
// ends with the link connected and the telemetry flowing again.
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "intel_hex.h"

#include <signal.h>

#include "app/firmware_page.h"
#include "engine/firmware_run.h"
#include "e2e_session.h"
#include "window_driver.h"

using namespace qm03app;
using namespace qm03app::test;

namespace {

constexpr int flashBytes = 256 * 1024;
// A run: 0.5 s before the launch, avrdude, 2 s before the reconnection; on a loaded machine.
constexpr int runTimeout = 60000;

QByteArray randomBytes(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random.bounded(256));
    return bytes;
}

// Writes `data` as a HEX file at `path`, making its folders.
bool writeHexFile(const QString& path, const QByteArray& data) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(qm03test::intelHex(data)) > 0;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window on the simulator, the Firmware page open, a file chosen and Program pressed.
struct FirmwareOnSimulator {
    explicit FirmwareOnSimulator(const QString& port, const std::string& resources = "/nonexistent-resources")
        : e2e(port, resources) {}

    // Connects and opens the pages at once, instead of 5.5 s later.
    bool connect() {
        if (!e2e.connect()) return false;
        openPages();
        ui(e2e.window).selectPage(MainWindow::PageIndex::Firmware);
        return ui(e2e.window).pagesEnabled();
    }
    // The link has settled: what the settling timer does 5.5 s after a connection.
    void openPages() { tick(e2e.session(), "settlingTick"); }
    void choose(const QString& path) {
        page().setChooser([path](const FirmwareDialogRequest&, QWidget*) { return path; });
        page().pressSelect();
    }
    // Presses Program and waits until the run has given the port back.
    void program() {
        QVERIFY(page().programEnabled());
        page().pressProgram();
        QVERIFY(!e2e.session().isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(!run().isRunning(), runTimeout);
    }
    // The link is back and the converter's frames are decoded again.
    void verifyConnectedAndTalking() {
        QVERIFY(e2e.session().isConnected());
        QVERIFY(ui(e2e.window).connectEnabled());
        QVERIFY(e2e.messages.texts.isEmpty());
        e2e.session().recordForTesting().CHA_VChargeBatt1US = 0;
        QTRY_COMPARE_WITH_TIMEOUT(e2e.session().record().CHA_VChargeBatt1US, qm03::i64{12500}, 10000);
    }
    FirmwarePage& page() { return e2e.window.firmwarePage(); }
    FirmwareRun& run() { return e2e.window.firmwareRun(); }
    QString lastLine() {
        const QStringList lines = e2e.window.firmwarePage().outputText().split('\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }

    WindowOnSimulator e2e;
};

// A simulator that keeps the flash image it receives, a HEX file of random bytes at a
// path of the test's choosing, and the window on that simulator with the file chosen.
struct FlashingTheSimulator {
    // The file lies at `relativePath` in the test's folder; a test may name another
    // path in `firmware` before ready().
    FlashingTheSimulator(const QString& relativePath, int size, quint32 seed)
        : firmware(folder.filePath(relativePath)),
          data(randomBytes(size, seed)),
          sim({"--steady", "--flash-out", image}),
          f(sim.port()) {}

    // Writes the file, connects and chooses it; false when any of it failed.
    bool ready() {
        if (!folder.isValid() || !writeHexFile(firmware, data) || sim.port().isEmpty() || !f.connect()) return false;
        f.choose(firmware);
        return f.page().firmwarePath() == firmware;
    }

    QTemporaryDir folder;
    QString image = folder.filePath(QStringLiteral("flash.bin"));
    QString firmware;
    QByteArray data;
    Simulator sim;
    FirmwareOnSimulator f;
};

bool avrdudeInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("avrdude")).isEmpty(); }

// The flash image holds `data` from address 0 and is erased after it.
void verifyFlash(const QString& imagePath, const QByteArray& data) {
    const QByteArray image = fileBytes(imagePath);
    QCOMPARE(image.size(), flashBytes);
    QVERIFY(image.left(data.size()) == data);
    QVERIFY(image.mid(data.size()).count(char(0xFF)) == flashBytes - data.size());
}

}  // namespace

class FirmwareE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aHexFileOfOurOwnLandsInTheConvertersFlash();
    void aProgrammerThatPrintsTimeoutIsStoppedBeforeTheLinkComesBack();
    void aFirmwareInAFolderNamedTimeoutFlashesToTheEnd();
    void aPathAShellWouldRunIsOnlyAPath();
};

void FirmwareE2eTest::initTestCase() {
    if (!QFileInfo::exists(QStringLiteral(QM03_SIM_PATH))) QSKIP("the simulator is not built");
}

void FirmwareE2eTest::aHexFileOfOurOwnLandsInTheConvertersFlash() {
    if (!avrdudeInstalled()) QSKIP("avrdude is not installed");
    FlashingTheSimulator bench(QStringLiteral("Documents/qm03 v2.hex"), 3000, 1);
    QVERIFY(bench.ready());
    auto& [folder, image, firmware, data, sim, f] = bench;
    f.program();

    verifyFlash(image, data);
    const QString output = f.page().outputText();
    // No read has completed since connecting: nothing to back up, and the first line says so.
    QVERIFY2(output.startsWith(QStringLiteral("No settings backup: no settings read has completed since connecting.\n"
                                              "\"avrdude\" \"-patmega2560\" \"-cwiring\" \"-P\" \"") +
                               sim.port()),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("3000 bytes of flash written")), qPrintable(output));
    QCOMPARE(f.lastLine(), QStringLiteral("Firmware written."));
    QCOMPARE(f.page().progressValue(), 100);
    f.verifyConnectedAndTalking();

    // The same file once more, when the pages are open again: Program stays enabled.
    QVERIFY(!ui(f.e2e.window).pagesEnabled());
    f.openPages();
    f.program();
    QCOMPARE(f.lastLine(), QStringLiteral("Firmware written."));
    verifyFlash(image, data);
    f.verifyConnectedAndTalking();
}

void FirmwareE2eTest::aProgrammerThatPrintsTimeoutIsStoppedBeforeTheLinkComesBack() {
    QTemporaryDir resources;
    QVERIFY(resources.isValid());
    // A programmer that never gets an answer and would retry for five minutes.
    const QString fake = resources.filePath(QStringLiteral("avrdude"));
    const QString pidFile = resources.filePath(QStringLiteral("pid"));
    {
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\necho 'avrdude error: timeout'\nexec sleep 300\n");
    }
    QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    Simulator sim({"--steady"});
    QVERIFY2(!sim.port().isEmpty(), "the simulator named no port");
    FirmwareOnSimulator f(sim.port(), resources.path().toStdString());
    QVERIFY(f.connect());
    // A good file: a broken one would be refused before the programmer is started.
    const QString firmware = resources.filePath(QStringLiteral("fw.hex"));
    QVERIFY(writeHexFile(firmware, randomBytes(64, 4)));
    f.choose(firmware);

    // Whether the programmer was still alive when the link came back.
    int aliveAtReconnection = -1;
    QObject::connect(&f.e2e.session(), &Session::stateChanged, [&](ConnectionState state) {
        if (state != ConnectionState::Connected) return;
        const qint64 pid = fileBytes(pidFile).trimmed().toLongLong();
        aliveAtReconnection = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0 ? 1 : 0;
    });
    f.program();
    // Ended by the word, not by the 60 s guard nor the programmer's 300 s sleep.
    QCOMPARE(f.run().lastCommand().program, fake.toStdString());
    QCOMPARE(f.run().lastEnd(), qm03::RunEnd::TimeoutSeen);
    QVERIFY(f.run().lastStopped());
    QCOMPARE(aliveAtReconnection, 0);
    QCOMPARE(f.lastLine(), QStringLiteral("The converter's bootloader did not answer. Check the cable and the "
                                          "selected port, then try again."));
    f.verifyConnectedAndTalking();
}

void FirmwareE2eTest::aFirmwareInAFolderNamedTimeoutFlashesToTheEnd() {
    if (!avrdudeInstalled()) QSKIP("avrdude is not installed");
    // Past 64 KiB, so that avrdude needs the extended address as well.
    FlashingTheSimulator bench(QStringLiteral("timeout/Thank you./fw.hex"), 70000, 2);
    QVERIFY(bench.ready());
    auto& [folder, image, firmware, data, sim, f] = bench;
    f.program();

    QVERIFY2(f.page().outputText().contains(QStringLiteral("reading input file ") + firmware),
             qPrintable(f.page().outputText()));
    // Not ended by the folder's names: by avrdude's exit, or by its own closing words
    // when the step read them before it saw the process end.
    QVERIFY(f.run().lastEnd() == qm03::RunEnd::Exited || f.run().lastEnd() == qm03::RunEnd::ThankYouSeen);
    QCOMPARE(f.lastLine(), QStringLiteral("Firmware written."));
    verifyFlash(image, data);
    f.verifyConnectedAndTalking();
}

void FirmwareE2eTest::aPathAShellWouldRunIsOnlyAPath() {
    if (!avrdudeInstalled()) QSKIP("avrdude is not installed");
    FlashingTheSimulator bench(QString(), 500, 3);
    const QString pwned = bench.folder.filePath(QStringLiteral("pwned"));
    // The "/" in the command makes folders of it; the file lies at the end of them.
    bench.firmware = bench.folder.path() + QStringLiteral("/'$(touch ") + pwned + QStringLiteral(")'`touch ") + pwned +
                     QStringLiteral("`; touch ") + pwned + QStringLiteral(" \"$HOME\".hex");
    QVERIFY(bench.ready());
    auto& [folder, image, firmware, data, sim, f] = bench;
    f.program();

    QCOMPARE(f.lastLine(), QStringLiteral("Firmware written."));
    verifyFlash(image, data);
    QVERIFY(!QFileInfo::exists(pwned));
    f.verifyConnectedAndTalking();
}

QTEST_MAIN(FirmwareE2eTest)
#include "firmware_e2e_test.moc"
