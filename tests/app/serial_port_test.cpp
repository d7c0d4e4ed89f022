// The serial port on its own, over a pseudo-terminal: how it sets the line, takes in
// what arrives without waking on every byte, sends without waiting, notices a hang-up,
// and refuses to open.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/serial_port_link.h"
#include "harness.h"

using qm03app::test::PseudoTerminal;
using qm03engine::SerialPortLink;

namespace {

// Opens `port` on the device at 57600 baud; false when it would not.
bool openOn(SerialPortLink& port, const QString& device) {
    port.setDevice(device);
    port.setBaudRate(57600);
    return port.open();
}

QByteArray queued(const SerialPortLink& port) {
    const std::vector<std::uint8_t> bytes = port.peekAll();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

class SerialPortTest : public QObject {
    Q_OBJECT
private slots:
    void setsTheConvertersLine();
    void oneArrivalWakesOnceAndTheRestIsReadWithoutWaiting();
    void sendingNeverWaitsForTheLine();
    void aHangUpIsNoticedWatchedOrNot();
    void reopeningAtAnotherRateKeepsWhatWaits();
    void aReopenThatFailsLeavesThePortClosedAndFree();
    void refusedOpensSayWhy();
};

void SerialPortTest::setsTheConvertersLine() {
    PseudoTerminal far;
    QVERIFY(far.ok());
    SerialPortLink port;
    QVERIFY2(openOn(port, far.path()), qPrintable(port.errorString()));

    termios line{};
    QVERIFY(far.line(line));
    QCOMPARE(cfgetispeed(&line), speed_t{B57600});
    QCOMPARE(cfgetospeed(&line), speed_t{B57600});
    QCOMPARE(line.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL | CREAD), tcflag_t{CS8 | CLOCAL | CREAD});
    QCOMPARE(line.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP), tcflag_t{0});
    QCOMPARE(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t{0});
    QCOMPARE(line.c_oflag & OPOST, tcflag_t{0});
#ifndef QM03_SERIAL_BACKEND_QSERIALPORT
    // The descriptor back-end reads itself: an empty read is a hang-up, never "nothing
    // yet". QSerialPort reads what a readable device holds and sets its own minimum.
    QCOMPARE(line.c_cc[VMIN], cc_t{1});
#endif

    port.send({0x1D, 0x00, 0x0A, 0x0D});
    QTRY_COMPARE(far.received(), QByteArray::fromHex("1D000A0D"));
    port.close();
    QVERIFY(!port.isOpen());
}

void SerialPortTest::oneArrivalWakesOnceAndTheRestIsReadWithoutWaiting() {
    PseudoTerminal far;
    QVERIFY(far.ok());
    SerialPortLink port;
    QVERIFY(openOn(port, far.path()));
    QSignalSpy arrivals(&port, &SerialPortLink::arrived);

    // Not watched: nothing wakes, and nothing is read until asked.
    far.send("ab");
    QTest::qWait(50);
    QCOMPARE(arrivals.count(), 0);
    QCOMPARE(port.bytesAvailable(), 0u);

    // Watched: one wake-up however many arrivals follow.
    port.watchForArrival();
    QTRY_COMPARE(arrivals.count(), 1);
    far.send("cd");
    far.send(QByteArray(3000, 'x'));
    QTest::qWait(50);
    QCOMPARE(arrivals.count(), 1);

    QVERIFY(port.takeIn());
    QCOMPARE(queued(port), "abcd" + QByteArray(3000, 'x'));
    QVERIFY(port.takeIn());  // nothing more: still there
    QCOMPARE(port.take(3), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    QCOMPARE(port.bytesAvailable(), 3001u);
    port.close();
    QCOMPARE(port.bytesAvailable(), 0u);
}

// More than the system holds for a far end that reads nothing: the rest waits in the
// port and goes out, in order, as the far end reads.
void SerialPortTest::sendingNeverWaitsForTheLine() {
    PseudoTerminal far;
    QVERIFY(far.ok());
    SerialPortLink port;
    QVERIFY(openOn(port, far.path()));
    QByteArray expected;
    for (std::size_t part = 0; part < 2; ++part) {
        std::vector<std::uint8_t> bytes(128 * 1024);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i + part) % 251);
        port.send(bytes);
        expected.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    QVERIFY(port.bytesToSend() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(far.received().size(), expected.size(), 10000);
    QVERIFY(far.received() == expected);
    QCOMPARE(port.bytesToSend(), 0u);

    // A close drops what was not written yet, for good: the next open sends none of it.
    port.send(std::vector<std::uint8_t>(256 * 1024, 0x55));
    QVERIFY(port.bytesToSend() > 0);
    port.close();
    QCOMPARE(port.bytesToSend(), 0u);
    const qsizetype taken = far.received().size();  // what the line had before the close
    QVERIFY(openOn(port, far.path()));
    QTest::qWait(100);
    QCOMPARE(far.received().size(), taken);
    QCOMPARE(port.bytesToSend(), 0u);
}

void SerialPortTest::aHangUpIsNoticedWatchedOrNot() {
    for (const bool watched : {false, true}) {
        auto far = std::make_unique<PseudoTerminal>();
        QVERIFY(far->ok());
        SerialPortLink port;
        QVERIFY(openOn(port, far->path()));
        QSignalSpy arrivals(&port, &SerialPortLink::arrived);
        if (watched) port.watchForArrival();
        far->send("ab");
        far->hangUp();
        if (watched) QTRY_COMPARE(arrivals.count(), 1);
        QTRY_VERIFY(!port.takeIn());
        QVERIFY2(port.bytesAvailable() <= 2, "what came before the hang-up, if anything");
    }
}

void SerialPortTest::reopeningAtAnotherRateKeepsWhatWaits() {
    PseudoTerminal far;
    QVERIFY(far.ok());
    SerialPortLink port;
    QVERIFY(openOn(port, far.path()));
    far.send("abc");
    QTRY_VERIFY((port.takeIn(), port.bytesAvailable() > 0));
    far.send("de");
    QTest::qWait(20);
    QVERIFY(port.reopenAt(9600));  // takes in "de" before closing

    QVERIFY(port.isOpen());
    QCOMPARE(port.baudRate(), 9600);
    termios line{};
    QVERIFY(far.line(line));
    QCOMPARE(cfgetispeed(&line), speed_t{B9600});
    QCOMPARE(queued(port), QByteArray("abcde"));
}

void SerialPortTest::aReopenThatFailsLeavesThePortClosedAndFree() {
    PseudoTerminal far;
    QVERIFY(far.ok());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString link = folder.filePath(QStringLiteral("usb-QM03-if00-port0"));
    QVERIFY(QFile::link(far.path(), link));
    SerialPortLink port;
    QVERIFY(openOn(port, link));
    QVERIFY(QFile::remove(link));  // unplugged: udev takes the link away

    QVERIFY(!port.reopenAt(9600));
    QVERIFY(!port.isOpen());
    QCOMPARE(port.bytesAvailable(), 0u);
    SerialPortLink next;
    QVERIFY2(openOn(next, far.path()), qPrintable(next.errorString()));
}

void SerialPortTest::refusedOpensSayWhy() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString plainFile = folder.filePath(QStringLiteral("not-a-tty"));
    QFile file(plainFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString danglingLink = folder.filePath(QStringLiteral("usb-QM03-if00-port0"));
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("ttyUSB9")), danglingLink));
    PseudoTerminal held;
    QVERIFY(held.ok());
    SerialPortLink holder;
    QVERIFY(openOn(holder, held.path()));

    struct Row {
        const char* name;
        QString device;
        int baud;
        qm03::PortOpenError error;
        QString text;
    };
    const Row rows[] = {
        {"no such device", folder.filePath(QStringLiteral("ttyGone")), 57600, qm03::PortOpenError::NotFound,
         QStringLiteral("No such file or directory")},
        {"a link whose device vanished", danglingLink, 57600, qm03::PortOpenError::NotFound,
         QStringLiteral("No such file or directory")},
        {"not a terminal", plainFile, 57600, qm03::PortOpenError::Other,
         QStringLiteral("Inappropriate ioctl for device")},
        {"locked by another port", held.path(), 57600, qm03::PortOpenError::PermissionRefused,
         QStringLiteral("The device is locked by another program.")},
        {"a rate the line cannot take", QString(), 12345, qm03::PortOpenError::Other,
         QStringLiteral("Invalid argument")},
    };
    PseudoTerminal free;
    QVERIFY(free.ok());
    for (const Row& row : rows) {
        SerialPortLink port;
        port.setDevice(row.device.isEmpty() ? free.path() : row.device);
        port.setBaudRate(row.baud);
        QVERIFY2(!port.open(), row.name);
        QVERIFY2(!port.isOpen(), row.name);
        QVERIFY2(port.error() == row.error, row.name);
        QCOMPARE(port.errorString(), row.text);
    }
    // A refused open leaves no lock behind.
    SerialPortLink after;
    QVERIFY2(openOn(after, free.path()), qPrintable(after.errorString()));
}

QTEST_GUILESS_MAIN(SerialPortTest)
#include "serial_port_test.moc"
