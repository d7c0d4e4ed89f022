#include "engine/serial_port_link.h"

namespace qm03engine {

namespace {
// Long enough for the largest request at 9600 baud, short enough not to hang the
// window if the device vanished.
constexpr int drainTimeoutMs = 1000;
}  // namespace

SerialPortLink::SerialPortLink() {
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
}

void SerialPortLink::setDevice(const QString& path) { port_.setPortName(path); }

void SerialPortLink::setBaudRate(int baud) { port_.setBaudRate(baud); }

bool SerialPortLink::open() {
    if (!port_.open(QIODevice::ReadWrite)) return false;
    // A pseudo-terminal has no modem lines and refuses these; the port works all the same.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    return true;
}

void SerialPortLink::close() {
    held_.clear();
    if (port_.isOpen()) port_.close();
}

std::size_t SerialPortLink::bytesAvailable() const {
    const qint64 count = port_.isOpen() ? port_.bytesAvailable() : 0;
    return static_cast<std::size_t>(held_.size()) + (count > 0 ? static_cast<std::size_t>(count) : 0);
}

std::vector<std::uint8_t> SerialPortLink::peekAll() const {
    QByteArray bytes = held_;
    if (port_.isOpen()) bytes += port_.peek(port_.bytesAvailable());
    return {bytes.cbegin(), bytes.cend()};
}

std::vector<std::uint8_t> SerialPortLink::take(std::size_t count) {
    QByteArray bytes = held_.left(static_cast<qsizetype>(count));
    held_.remove(0, bytes.size());
    const auto rest = static_cast<qint64>(count) - bytes.size();
    if (rest > 0 && port_.isOpen()) bytes += port_.read(rest);
    return {bytes.cbegin(), bytes.cend()};
}

void SerialPortLink::writeAndDrain(const std::vector<std::uint8_t>& bytes) {
    if (!port_.isOpen()) return;
    port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    port_.waitForBytesWritten(drainTimeoutMs);
}

int SerialPortLink::baudRate() const { return static_cast<int>(port_.baudRate()); }

void SerialPortLink::reopenAt(int baud) {
    const QByteArray waiting = held_ + (port_.isOpen() ? port_.readAll() : QByteArray());
    close();
    held_ = waiting;
    port_.setBaudRate(baud);
    open();  // a failure shows as silence, like any other port error
}

}  // namespace qm03engine
