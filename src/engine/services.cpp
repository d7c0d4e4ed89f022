#include "engine/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QSerialPortInfo>

namespace qm03engine {

namespace {

// The running system's kind alone: what the port list and the device paths depend on.
qm03::Platform builtPlatform() {
    qm03::Platform platform;
    platform.kind = qm03::builtPlatformKind();
    return platform;
}

}  // namespace

QList<PortDevice> SystemPortEnumerator::ports() const {
    const qm03::Platform platform = builtPlatform();
    QList<PortDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const std::optional<qm03::ListedPort> port = qm03::listedPort(platform, info.systemLocation().toStdString());
        if (port) devices.append({QString::fromStdString(port->name), QString::fromStdString(port->path)});
    }
    return devices;
}

QDateTime SystemCalendar::now() const { return QDateTime::currentDateTime(); }

QString SystemCalendar::documentsFolder() const {
    return QString::fromStdString(qm03::documentsFolder(qm03::currentPlatform()));
}

qm03::Platform systemPlatform() {
    qm03::Platform platform = qm03::currentPlatform();
    if (platform.kind == qm03::PlatformKind::MacOS || platform.kind == qm03::PlatformKind::Windows) {
        const QOperatingSystemVersion v = QOperatingSystemVersion::current();
        // A part the system does not give is -1; the major version then makes the text
        // no version, which macRunsCurrentBuild() takes as the current system.
        platform.version = QStringLiteral("%1.%2.%3")
                               .arg(v.majorVersion())
                               .arg(qMax(0, v.minorVersion()))
                               .arg(qMax(0, v.microVersion()))
                               .toStdString();
    }
    return platform;
}

QString deviceToOpen(const QString& given) {
    return QString::fromStdString(qm03::deviceToOpen(builtPlatform(), given.toStdString()));
}

QString applicationResourcesPath() {
    return QString::fromStdString(qm03::findResourcesFolder(QCoreApplication::applicationDirPath().toStdString()));
}

bool factoryModeAtStart(qm03::ResourcesFolder& resources) {
    return QFile::exists(QDir(QString::fromStdString(resources.path())).filePath(QStringLiteral("eeprom_usine.txt")));
}

}  // namespace qm03engine
