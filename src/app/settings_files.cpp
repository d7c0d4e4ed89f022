#include "app/settings_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/session.h"
#include "app/settings_editor.h"
#include "app/settings_page.h"

namespace qm03app {

namespace {

const QString fileFilter = QStringLiteral("Settings files (*.txt);;All files (*)");

QString qText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

SettingsFiles::SettingsFiles(Session& session, SettingsEditor& editor, SettingsPage& page,
                             const Environment& environment, QWidget* dialogParent)
    : QObject(dialogParent), session_(session), editor_(editor), page_(page), env_(environment),
      dialogParent_(dialogParent) {}

QString SettingsFiles::suggestedPath(const QString& folder) const {
    const QDateTime now = env_.calendar.now();
    return QDir(folder).filePath(qText(qm03::settingsFileName(session_.record().SYS_NoEnsembleUS, now.date().year(),
                                                              now.date().month(), now.date().day(),
                                                              now.time().hour(), now.time().minute())));
}

std::optional<QString> SettingsFiles::writeSettings(const QString& path) const {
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

QString SettingsFiles::backupBeforeFlash() const {
    if (!editor_.readCompleted()) {
        return QStringLiteral("No settings backup: no settings read has completed since connecting.");
    }
    const QString documents = env_.calendar.documentsFolder();
    if (documents.isEmpty()) return QStringLiteral("No settings backup: the system names no Documents folder.");
    const QString folder = QDir(documents).filePath(QStringLiteral("QM-03 backups"));
    const QString path = suggestedPath(folder);
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("No settings backup: the folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
    }
    if (const auto failure = writeSettings(path)) {
        return QStringLiteral("No settings backup: %1 could not be written (%2).")
            .arg(QDir::toNativeSeparators(path), *failure);
    }
    return QStringLiteral("Settings backed up to %1").arg(QDir::toNativeSeparators(path));
}

void SettingsFiles::saveSettings() {
    if (!editor_.readCompleted()) return;
    const QString path = dialogs_->saveFile(dialogParent_, QStringLiteral("Save Settings"),
                                            suggestedPath(env_.calendar.documentsFolder()), fileFilter);
    if (path.isEmpty()) return;
    if (const auto failure = writeSettings(path)) {
        env_.messages.showMessage(QStringLiteral("The settings could not be saved to %1. Choose another folder.")
                                      .arg(QDir::toNativeSeparators(path)),
                                  *failure);
    }
}

std::optional<SettingsFiles::ChosenFile> SettingsFiles::readChosenFile(const QString& title) {
    const QString path = dialogs_->openFile(dialogParent_, title, env_.calendar.documentsFolder(), fileFilter);
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        env_.messages.showMessage(QStringLiteral("The file %1 could not be read.").arg(QDir::toNativeSeparators(path)),
                                  file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        env_.messages.showMessage(QStringLiteral("The file %1 could not be read.").arg(QDir::toNativeSeparators(path)),
                                  file.errorString());
        return std::nullopt;
    }
    return ChosenFile{bytes.toStdString(), QFileInfo(path).fileName().toStdString()};
}

// The file's content, or nothing after telling the user why it cannot be used.
std::optional<qm03::SettingsFileContent> SettingsFiles::chooseSettingsFile(const QString& title, std::string& name) {
    const auto file = readChosenFile(title);
    if (!file) return std::nullopt;
    name = file->name;
    qm03::SettingsFileContent content = qm03::readSettingsFile(file->bytes);
    if (content.problem != qm03::SettingsFileProblem::None) {
        env_.messages.showMessage(qText(qm03::problemText(content.problem, name)));
        return std::nullopt;
    }
    return content;
}

void SettingsFiles::loadSettings() {
    std::string name;
    const auto content = chooseSettingsFile(QStringLiteral("Load Settings"), name);
    if (!content) return;
    const qm03::LoadPlan plan =
        qm03::planLoad(*content, page_.columnTexts(qm03::SettingsColumn::Address),
                       page_.columnTexts(qm03::SettingsColumn::Value));
    editor_.takeValues(plan.changes);
    if (const auto report = qm03::loadReport(plan, name)) env_.messages.showMessage(qText(*report));
}

void SettingsFiles::compareWithFile() {
    std::string name;
    const auto content = chooseSettingsFile(QStringLiteral("Compare with File"), name);
    if (!content) return;
    const auto differences =
        qm03::compareWithFile(*content, page_.columnTexts(qm03::SettingsColumn::Address),
                              page_.columnTexts(qm03::SettingsColumn::Value));
    editor_.markDifferences(differences);
    const QString file = qText(name);
    env_.messages.showMessage(differences.size() == 1
                                  ? QStringLiteral("1 setting differs from %1").arg(file)
                                  : QStringLiteral("%1 settings differ from %2").arg(differences.size()).arg(file));
}

}  // namespace qm03app
