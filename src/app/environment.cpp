#include "app/environment.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSerialPortInfo>
#include <QStandardPaths>

namespace qm03app {

QList<PortDevice> SystemPortEnumerator::ports() const {
    QList<PortDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        devices.append({info.portName(), info.systemLocation()});
    }
    return devices;
}

void ModalMessageBoxes::showMessage(const QString& text, const QString& detail, const QString& remedy) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    if (!detail.isEmpty()) box.setDetailedText(detail);
    if (!remedy.isEmpty()) {
        box.setInformativeText(remedy);
        // The remedy may hold a command to copy into a terminal.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    box.exec();
}

QDateTime SystemCalendar::now() const { return QDateTime::currentDateTime(); }

QString SystemCalendar::documentsFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void DesktopUrlOpener::open(const QUrl& url) { QDesktopServices::openUrl(url); }

QString applicationResourcesPath() {
    return QString::fromStdString(qm03::findResourcesFolder(QCoreApplication::applicationDirPath().toStdString()));
}

bool factoryModeAtStart(qm03::ResourcesFolder& resources) {
    return QFile::exists(QDir(QString::fromStdString(resources.path())).filePath(QStringLiteral("eeprom_usine.txt")));
}

SystemEnvironment::SystemEnvironment()
    : resources_([] { return QDir::toNativeSeparators(applicationResourcesPath()).toStdString(); }) {}

Environment SystemEnvironment::environment(const QStringList& extraDevices) {
    return Environment{clock_, ports_, messages_, urls_, resources_, calendar_, extraDevices};
}

}  // namespace qm03app
