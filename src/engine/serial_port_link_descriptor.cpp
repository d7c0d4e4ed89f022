// SerialPortLink on the device's file descriptor: POSIX read, write and termios, a lock
// file and QSocketNotifier (the back-end QM03_SERIAL_BACKEND=descriptor).
#include "engine/serial_port_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/device_facts.h"
#include "link/device_read.h"

namespace qm03engine {

namespace {

struct Speed {
    int baud;
    speed_t code;
};
constexpr Speed speeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},
                            {19200, B19200}, {38400, B38400}, {57600, B57600},   {115200, B115200},
                            {230400, B230400},
#if defined(B460800) && defined(B921600)  // macOS's termios stops at 230400
                            {460800, B460800}, {921600, B921600},
#endif
};

bool speedCode(int baud, speed_t& code) {
    for (const Speed& s : speeds) {
        if (s.baud == baud) {
            code = s.code;
            return true;
        }
    }
    return false;
}

qm03::PortOpenError openError(int code) {
    switch (code) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return qm03::PortOpenError::NotFound;
        case EACCES:
        case EPERM:
        case EBUSY: return qm03::PortOpenError::PermissionRefused;
        default: return qm03::PortOpenError::Other;
    }
}

// The first lock folder this account may write in; empty when there is none.
QString lockFolder() {
    for (const QString& folder : systemLockFolders()) {
        const QFileInfo info(folder);
        if (info.isDir() && info.isWritable()) return folder;
    }
    return {};
}

}  // namespace

SerialPortLink::SerialPortLink() = default;

SerialPortLink::~SerialPortLink() { close(); }

void SerialPortLink::setDevice(const QString& path) { device_ = path; }

bool SerialPortLink::isOpen() const { return fd_ >= 0; }

std::size_t SerialPortLink::bytesToSend() const { return outgoing_.size(); }

void SerialPortLink::setBaudRate(int baud) {
    baud_ = baud;
    if (isOpen()) setLine();
}

bool SerialPortLink::fail(qm03::PortOpenError error, int code) {
    error_ = error;
    errorString_ = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

bool SerialPortLink::open() {
    if (isOpen()) return true;
    errorString_.clear();
    error_ = qm03::PortOpenError::Other;
    if (!lockDevice()) return false;
    if (!openDescriptor()) {
        lock_.reset();
        return false;
    }
    return true;
}

// Another program that locked the device keeps it; a lock left by an ended one does not.
bool SerialPortLink::lockDevice() {
    const QString folder = lockFolder();
    if (folder.isEmpty()) return true;
    lock_ = std::make_unique<QLockFile>(QDir(folder).filePath(lockFileNameOf(device_)));
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    const bool held = lock_->error() == QLockFile::LockFailedError;
    lock_.reset();
    error_ = qm03::PortOpenError::PermissionRefused;
    if (!held) {
        errorString_ = tr("The device's lock file could not be written.");
    } else if (readDeviceFacts(device_, error_).staleLock) {
        errorString_ = tr("The device's lock file was left by a program that has ended, and cannot be removed.");
    } else {
        errorString_ = tr("The device is locked by another program.");
    }
    return false;
}

bool SerialPortLink::openDescriptor() {
    const QByteArray path = QFile::encodeName(device_);
    fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        const int code = errno;
        return fail(openError(code), code);
    }
    // Nobody else opens it while it is ours; only root could. On macOS, where few serial
    // programs write lock files, this is the lock that counts: their open fails with EBUSY.
    if (::ioctl(fd_, TIOCEXCL) != 0 || !setLine()) {
        const int code = errno;
        closeDescriptor();
        return fail(qm03::PortOpenError::Other, code);
    }
    // A pseudo-terminal has no modem lines and refuses this; the port works all the same.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd_, TIOCMBIC, &lines);

    arrivals_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    arrivals_->setEnabled(false);
    connect(arrivals_.get(), &QSocketNotifier::activated, this, [this] {
        arrivals_->setEnabled(false);
        emit arrived();
    });
    writable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    writable_->setEnabled(false);
    connect(writable_.get(), &QSocketNotifier::activated, this, [this] { writeOutgoing(); });
    return true;
}

bool SerialPortLink::setLine() {
    speed_t speed = B0;
    if (!speedCode(baud_, speed)) {
        errno = EINVAL;
        return false;
    }
    termios line{};
    if (::tcgetattr(fd_, &line) != 0) return false;
    ::cfmakeraw(&line);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With a minimum of one byte a read with nothing waiting fails with EAGAIN, so a read
    // that returns nothing can only mean a hung-up line.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    ::cfsetispeed(&line, speed);
    ::cfsetospeed(&line, speed);
    return ::tcsetattr(fd_, TCSANOW, &line) == 0;
}

void SerialPortLink::closeDescriptor() {
    queue_.clear();
    outgoing_.clear();
    arrivals_.reset();  // the notifiers before their descriptor goes
    writable_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SerialPortLink::close() {
    closeDescriptor();
    lock_.reset();
}

bool SerialPortLink::takeIn() {
    if (!isOpen()) return true;
    const int fd = fd_;
    const qm03::DrainResult drained = qm03::drainDevice(
        [fd](std::uint8_t* into, std::size_t room) {
            const ssize_t n = ::read(fd, into, room);
            return qm03::ReadCall{static_cast<long>(n), n < 0 ? errno : 0};
        },
        queue_);
    return !drained.deviceGone;
}

void SerialPortLink::watchForArrival() {
    if (arrivals_) arrivals_->setEnabled(true);
}

void SerialPortLink::send(const std::vector<std::uint8_t>& bytes) {
    if (!isOpen()) return;
    outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
    writeOutgoing();
}

void SerialPortLink::writeOutgoing() {
    if (!isOpen()) return;
    const int fd = fd_;
    const qm03::WriteResult written = qm03::writePending(
        [fd](const std::uint8_t* from, std::size_t count) {
            const ssize_t n = ::write(fd, from, count);
            return qm03::WriteCall{static_cast<long>(n), n < 0 ? errno : 0};
        },
        outgoing_);
    // What a vanished device did not take can never go out; the next read tells.
    if (written.deviceGone) outgoing_.clear();
    writable_->setEnabled(!outgoing_.empty());
}

bool SerialPortLink::reopenAt(int baud) {
    takeIn();
    std::vector<std::uint8_t> waiting = std::move(queue_);
    const bool watching = arrivals_ && arrivals_->isEnabled();
    closeDescriptor();
    baud_ = baud;
    errorString_.clear();
    if (!openDescriptor()) {
        lock_.reset();
        return false;
    }
    queue_ = std::move(waiting);
    if (watching) watchForArrival();
    return true;
}

}  // namespace qm03engine
