// The converter's serial port (8N1, no flow control, DTR and RTS low) as the link step
// sees it: a qm03::SerialLink on the device's file descriptor. Bytes are read without
// waiting when the link asks for them, not on every arrival: while frames stream, the
// reception tick alone wakes the program. Nothing here waits on the line: send() writes
// what the device takes at once and the rest when it is writable again, and no call
// waits for the transmission itself; a close drops what was not written yet.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "link/link_step.h"
#include "link/open_failure.h"

class QLockFile;
class QSocketNotifier;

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
    bool isOpen() const { return fd_ >= 0; }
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
    std::size_t bytesToSend() const { return outgoing_.size(); }
    int baudRate() const override { return baud_; }
    // Keeps the bytes waiting to be read: they are the line's, not the port's; keeps the
    // lock, so no other program takes the device in between.
    bool reopenAt(int baud) override;

signals:
    void arrived();

private:
    bool fail(qm03::PortOpenError error, int code);
    bool lockDevice();
    bool openDescriptor();
    void closeDescriptor();
    bool setLine();
    void writeOutgoing();

    QString device_;
    int baud_ = 9600;
    int fd_ = -1;
    std::vector<std::uint8_t> queue_;
    std::vector<std::uint8_t> outgoing_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QSocketNotifier> arrivals_;
    std::unique_ptr<QSocketNotifier> writable_;
    QString errorString_;
    qm03::PortOpenError error_ = qm03::PortOpenError::Other;
};

}  // namespace qm03engine
