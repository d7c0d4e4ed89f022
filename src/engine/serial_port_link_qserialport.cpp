// SerialPortLink through QSerialPort (the back-end QM03_SERIAL_BACKEND=qserialport), for
// systems whose serial devices have no file descriptor (Windows).
//
// QSerialPort reads the device on every arrival into a buffer of its own; takeIn() moves
// that into the queue, and the watch for an arrival is its next readyRead or error.
// Writes wait in QSerialPort's buffer and go out when the device is writable.
//
// The lock: QSerialPort locks the device itself on Unix (a QLockFile "LCK..<name>" in the
// first lock folder it may write, /var/lock or /run/lock on Debian) and opens it
// exclusively on Windows. It is given the device a link leads to, so its lock bears the
// name the descriptor back-end's does ("LCK..ttyUSB0" for a /dev/serial/by-id link to
// /dev/ttyUSB0), and there is no second lock of ours to fight it. A change of rate keeps
// the port open, and with it the lock.
#include "engine/serial_port_link.h"

#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "engine/device_facts.h"

namespace qm03engine {

namespace {

// The rates the descriptor back-end sets; any other is refused as there.
constexpr int knownRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

bool knownRate(int baud) {
    return std::find(std::begin(knownRates), std::end(knownRates), baud) != std::end(knownRates);
}

// The device a link leads to; the name as given when it leads nowhere or is no file
// (a Windows port name such as COM3).
QString deviceOf(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    return target.isEmpty() ? path : target;
}

qm03::PortOpenError openError(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::DeviceNotFoundError: return qm03::PortOpenError::NotFound;
        case QSerialPort::PermissionError: return qm03::PortOpenError::PermissionRefused;
        default: return qm03::PortOpenError::Other;
    }
}

// A pulled USB adapter reports a resource error; a hung-up line a failing read, which
// QSerialPort would otherwise report again on every turn of the event loop.
bool deviceGone(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
}

}  // namespace

SerialPortLink::SerialPortLink() : port_(std::make_unique<QSerialPort>()) {
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    connect(port_.get(), &QSerialPort::readyRead, this, [this] { noticeArrival(); });
    connect(port_.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::NoError) noticeArrival();
    });
}

SerialPortLink::~SerialPortLink() { close(); }

void SerialPortLink::setDevice(const QString& path) { device_ = path; }

void SerialPortLink::setBaudRate(int baud) {
    baud_ = baud;
    if (isOpen() && knownRate(baud)) port_->setBaudRate(baud);
}

bool SerialPortLink::isOpen() const { return port_->isOpen(); }

std::size_t SerialPortLink::bytesToSend() const {
    return isOpen() ? static_cast<std::size_t>(port_->bytesToWrite()) : 0;
}

bool SerialPortLink::failWith(qm03::PortOpenError error, int code) {
    error_ = error;
    errorString_ = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// What QSerialPort said when it refused; a refusal by its lock reads as the descriptor
// back-end's when a running program holds the device's lock.
bool SerialPortLink::failFromPort() {
    error_ = openError(port_->error());
    errorString_ = port_->errorString();
    if (error_ == qm03::PortOpenError::PermissionRefused && readDeviceFacts(device_, error_).lockHolder) {
        errorString_ = tr("The device is locked by another program.");
    }
    port_->clearError();
    return false;
}

bool SerialPortLink::open() {
    if (isOpen()) return true;
    errorString_.clear();
    error_ = qm03::PortOpenError::Other;
    if (!knownRate(baud_)) return failWith(qm03::PortOpenError::Other, EINVAL);
    portDevice_ = deviceOf(device_);
    port_->setPortName(portDevice_);
    port_->setBaudRate(baud_);
    if (!port_->open(QIODevice::ReadWrite)) return failFromPort();
    // A pseudo-terminal has no modem lines and refuses these; the port works all the same.
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    port_->clearError();
    return true;
}

void SerialPortLink::close() {
    watching_ = false;
    queue_.clear();
    if (!port_->isOpen()) return;
    port_->close();  // drops what was not written yet (the serial port test sees to it)
    port_->clearError();
}

bool SerialPortLink::takeIn() {
    if (!isOpen()) return true;
    const qint64 held = port_->bytesAvailable();
    if (held > 0) {
        const std::size_t start = queue_.size();
        queue_.resize(start + static_cast<std::size_t>(held));
        const qint64 got = port_->read(reinterpret_cast<char*>(queue_.data() + start), held);
        queue_.resize(start + static_cast<std::size_t>(std::max<qint64>(got, 0)));
    }
    return !deviceGone(port_->error());
}

void SerialPortLink::watchForArrival() {
    if (!isOpen()) return;
    watching_ = true;
    // Bytes or a hang-up that came before the watch wake it at once, as a descriptor that
    // is already readable does.
    if (port_->bytesAvailable() > 0 || deviceGone(port_->error())) {
        QMetaObject::invokeMethod(this, [this] { noticeArrival(); }, Qt::QueuedConnection);
    }
}

void SerialPortLink::noticeArrival() {
    if (!watching_) return;
    watching_ = false;
    emit arrived();
}

void SerialPortLink::send(const std::vector<std::uint8_t>& bytes) {
    if (!isOpen() || bytes.empty()) return;
    port_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// The port stays open at the new rate: the queue, the watch and the lock stay as they
// are. A device its name no longer leads to is gone, as the descriptor back-end finds when
// it opens the name again.
bool SerialPortLink::reopenAt(int baud) {
    takeIn();
    baud_ = baud;
    errorString_.clear();
    if (!isOpen()) return open();
    if (deviceOf(device_) != portDevice_) {
        close();
        return failWith(qm03::PortOpenError::NotFound, ENOENT);
    }
    if (!knownRate(baud)) {
        close();
        return failWith(qm03::PortOpenError::Other, EINVAL);
    }
    if (!port_->setBaudRate(baud)) {
        failFromPort();
        close();
        return false;
    }
    return true;
}

}  // namespace qm03engine
