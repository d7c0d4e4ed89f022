#include "engine/settings_storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "engine/services.h"
#include "engine/session.h"
#include "engine/settings_editor.h"

namespace qm03engine {

namespace {

// More than a person can start; a bound all the same, should the folder be odd.
constexpr int maxBackupsASecond = 100;

}  // namespace

FileBytes readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {std::nullopt, file.errorString()};
    return {bytes.toStdString(), {}};
}

SettingsStorage::SettingsStorage(Session& session, SettingsEditor& editor, Calendar& calendar)
    : session_(session), editor_(editor), calendar_(calendar) {}

QString SettingsStorage::suggestedPath(const QString& folder) const {
    const QDateTime now = calendar_.now();
    return QDir(folder).filePath(QString::fromStdString(
        qm03::settingsFileName(session_.record().SYS_NoEnsembleUS, now.date().year(), now.date().month(),
                               now.date().day(), now.time().hour(), now.time().minute())));
}

std::optional<QString> SettingsStorage::writeSettings(const QString& path) const {
    // A temporary file beside the target, renamed over it once complete: a full disk
    // or a pulled stick never leaves half a file.
    QSaveFile file(path);
    const std::string text = qm03::settingsFileText(editor_.catalogue(), session_.record());
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

SettingsStorage::Backup SettingsStorage::backUp() const {
    if (!editor_.readCompleted()) {
        return {std::nullopt, QCoreApplication::translate("qm03engine::SettingsStorage", "No settings backup: no settings read has completed since connecting.")};
    }
    const QString documents = calendar_.documentsFolder();
    if (documents.isEmpty()) {
        return {std::nullopt, QCoreApplication::translate("qm03engine::SettingsStorage", "No settings backup: the system names no Documents folder.")};
    }
    const QDir folder(QDir(documents).filePath(QStringLiteral("QM-03 backups")));
    const QString folderText = QDir::toNativeSeparators(folder.path());
    if (!QDir().mkpath(folder.path())) {
        return {std::nullopt, QCoreApplication::translate("qm03engine::SettingsStorage", "No settings backup: the folder %1 could not be made.").arg(folderText)};
    }

    const QDateTime now = calendar_.now();
    const qm03::BackupTime time{now.date().year(), now.date().month(),  now.date().day(),
                                now.time().hour(), now.time().minute(), now.time().second()};
    const std::string text = qm03::settingsFileText(editor_.catalogue(), session_.record());
    for (int copy = 1; copy <= maxBackupsASecond; ++copy) {
        const QString path = folder.filePath(
            QString::fromStdString(qm03::backupFileName(session_.record().SYS_NoEnsembleUS, time, copy)));
        // Made only if no file has the name yet, in one step: a backup never replaces another.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QFileInfo taken(path);
            if (taken.exists() || taken.isSymLink()) continue;
            return {std::nullopt, QCoreApplication::translate("qm03engine::SettingsStorage", "No settings backup: %1 could not be written (%2).")
                                      .arg(QDir::toNativeSeparators(path), file.errorString())};
        }
        if (file.write(text.data(), static_cast<qint64>(text.size())) < 0 || !file.flush()) {
            const QString reason = file.errorString();
            file.remove();  // half a backup would pass for a whole one
            return {std::nullopt, QCoreApplication::translate("qm03engine::SettingsStorage", "No settings backup: %1 could not be written (%2).")
                                      .arg(QDir::toNativeSeparators(path), reason)};
        }
        return {path, QCoreApplication::translate("qm03engine::SettingsStorage", "Settings backed up to %1").arg(QDir::toNativeSeparators(path))};
    }
    return {std::nullopt, QCoreApplication::translate("qm03engine::SettingsStorage", "No settings backup: %1 already holds %2 backups of this second.")
                              .arg(folderText)
                              .arg(maxBackupsASecond)};
}

qm03::LoadPlan SettingsStorage::load(const qm03::SettingsFileContent& file) {
    const qm03::SettingsTable& table = editor_.table();
    qm03::LoadPlan plan = qm03::planLoad(file, table.addressCells(), table.valueCells());
    editor_.takeValues(plan.changes);
    return plan;
}

std::vector<qm03::RowValue> SettingsStorage::compare(const qm03::SettingsFileContent& file) {
    const qm03::SettingsTable& table = editor_.table();
    std::vector<qm03::RowValue> differences = qm03::compareWithFile(file, table.addressCells(), table.valueCells());
    editor_.markDifferences(differences);
    return differences;
}

QString differencesText(std::size_t count, const QString& fileName) {
    return count == 1 ? QCoreApplication::translate("qm03engine::SettingsStorage", "1 setting differs from %1").arg(fileName)
                      : QCoreApplication::translate("qm03engine::SettingsStorage", "%1 settings differ from %2").arg(count).arg(fileName);
}

}  // namespace qm03engine
