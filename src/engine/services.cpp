#include "engine/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QStandardPaths>

namespace qm03engine {

QList<PortDevice> SystemPortEnumerator::ports() const {
    QList<PortDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        devices.append({info.portName(), info.systemLocation()});
    }
    return devices;
}

QDateTime SystemCalendar::now() const { return QDateTime::currentDateTime(); }

QString SystemCalendar::documentsFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString applicationResourcesPath() {
    return QString::fromStdString(qm03::findResourcesFolder(QCoreApplication::applicationDirPath().toStdString()));
}

bool factoryModeAtStart(qm03::ResourcesFolder& resources) {
    return QFile::exists(QDir(QString::fromStdString(resources.path())).filePath(QStringLiteral("eeprom_usine.txt")));
}

}  // namespace qm03engine
