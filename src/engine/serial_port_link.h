// The converter's serial port (8N1, no flow control, DTR and RTS low) as the link step
// sees it: a qm03::SerialLink. Bytes are taken in when the link asks for them, not on
// every arrival: while frames stream, the reception tick alone wakes the session. Nothing
// here waits on the line: send() hands over what the device takes at once and the rest
// when it is writable again, and no call waits for the transmission itself; a close
// drops what was not written yet.
//
// Two back-ends behind this one interface, chosen by the CMake option QM03_SERIAL_BACKEND
// (which defines QM03_SERIAL_BACKEND_QSERIALPORT for the engine and all that use it):
// - descriptor (serial_port_link_descriptor.cpp; Linux and macOS): the device's file
//   descriptor, read and written with POSIX calls, so a stream wakes the program once a
//   reception tick rather than once a frame;
// - qserialport (serial_port_link_qserialport.cpp; Windows, which has no descriptor):
//   QSerialPort, which reads the device itself on every arrival; takeIn() moves what it
//   holds into the queue.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "link/link_step.h"
#include "link/open_failure.h"

#ifdef QM03_SERIAL_BACKEND_QSERIALPORT
class QSerialPort;
#else
class QLockFile;
class QSocketNotifier;
#endif

namespace qm03engine {

class SerialPortLink : public QObject, public qm03::SerialLink {
    Q_OBJECT
public:
    SerialPortLink();
    ~SerialPortLink() override;

    void setDevice(const QString& path);
    void setBaudRate(int baud);
    // Locks the device the way serial programs do (named after the device a link leads
    // to), opens it and sets the line; false when the system refuses (see errorString()
    // and error()).
    bool open();
    void close();
    bool isOpen() const;
    QString errorString() const { return errorString_; }
    qm03::PortOpenError error() const { return error_; }

    // Moves what the device holds into the receive queue; false when it is gone
    // (unplugged or hung up). Never waits.
    bool takeIn();
    // The next arrival, or a hang-up, emits arrived() once; the watch is then off again.
    void watchForArrival();

    std::size_t bytesAvailable() const override { return queue_.size(); }
    std::vector<std::uint8_t> peekAll() const override { return queue_; }
    std::vector<std::uint8_t> take(std::size_t count) override;
    void send(const std::vector<std::uint8_t>& bytes) override;
    // Sent bytes the device has not taken yet.
    std::size_t bytesToSend() const;
    int baudRate() const override { return baud_; }
    // Keeps the bytes waiting to be read: they are the line's, not the port's; keeps the
    // lock, so no other program takes the device in between.
    bool reopenAt(int baud) override;

signals:
    void arrived();

private:
    // The same in both back-ends.
    QString device_;
    int baud_ = 9600;
    std::vector<std::uint8_t> queue_;
    QString errorString_;
    qm03::PortOpenError error_ = qm03::PortOpenError::Other;

#ifdef QM03_SERIAL_BACKEND_QSERIALPORT
    bool failWith(qm03::PortOpenError error, int code);
    bool failFromPort();
    void noticeArrival();

    std::unique_ptr<QSerialPort> port_;
    QString portDevice_;  // the device the port was opened on, links followed
    bool watching_ = false;
#else
    bool fail(qm03::PortOpenError error, int code);
    bool lockDevice();
    bool openDescriptor();
    void closeDescriptor();
    bool setLine();
    void writeOutgoing();

    int fd_ = -1;
    std::vector<std::uint8_t> outgoing_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QSocketNotifier> arrivals_;
    std::unique_ptr<QSocketNotifier> writable_;
#endif
};

}  // namespace qm03engine
