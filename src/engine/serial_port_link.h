// The window's serial port: QSerialPort set up for the converter (8N1, no flow
// control, DTR and RTS low) and seen by the link step as a qm03::SerialLink.
#pragma once

#include <QSerialPort>

#include "link/link_step.h"

namespace qm03engine {

class SerialPortLink : public qm03::SerialLink {
public:
    SerialPortLink();

    QSerialPort& port() { return port_; }

    void setDevice(const QString& path);
    void setBaudRate(int baud);
    // Opens for reading and writing; false when the system refuses (see errorString()).
    bool open();
    void close();
    bool isOpen() const { return port_.isOpen(); }
    QString errorString() const { return port_.errorString(); }
    QSerialPort::SerialPortError error() const { return port_.error(); }

    std::size_t bytesAvailable() const override;
    std::vector<std::uint8_t> peekAll() const override;
    std::vector<std::uint8_t> take(std::size_t count) override;
    void writeAndDrain(const std::vector<std::uint8_t>& bytes) override;
    int baudRate() const override;
    // Keeps the bytes waiting to be read: they are the line's, not the port's.
    void reopenAt(int baud) override;

private:
    // Bytes taken out of the port before a reopen, read before what it delivers next.
    QByteArray held_;
    // peek() is not const in QSerialPort although it leaves the queue alone.
    mutable QSerialPort port_;
};

}  // namespace qm03engine
