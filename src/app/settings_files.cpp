#include "app/settings_files.h"

#include <QDir>
#include <QFileInfo>

#include <QWidget>

#include "engine/settings_editor.h"
#include "engine/translation.h"

namespace qm03app {

namespace {

QString fileFilter() { return SettingsFiles::tr("Settings files (*.txt);;All files (*)"); }

}  // namespace

SettingsFiles::SettingsFiles(qm03engine::SettingsStorage& storage, qm03engine::SettingsEditor& editor,
                             const Environment& environment, QWidget* dialogParent)
    : QObject(dialogParent), storage_(&storage), editor_(&editor), env_(environment), dialogParent_(dialogParent) {}

void SettingsFiles::saveSettings() {
    if (!editor_->readCompleted()) return;
    const QString path = dialogs_->saveFile(dialogParent_, tr("Save Settings"),
                                            storage_->suggestedPath(env_.calendar.documentsFolder()), fileFilter());
    if (path.isEmpty()) return;
    if (const auto failure = storage_->writeSettings(path)) {
        env_.messages.showMessage(tr("The settings could not be saved to %1. Choose another folder.")
                                      .arg(QDir::toNativeSeparators(path)),
                                  *failure);
    }
}

std::optional<qm03::SettingsFileContent> SettingsFiles::chooseSettingsFile(const QString& title, QString& name) {
    const QString path = dialogs_->openFile(dialogParent_, title, env_.calendar.documentsFolder(), fileFilter());
    if (path.isEmpty()) return std::nullopt;
    const qm03engine::FileBytes file = qm03engine::readWholeFile(path);
    if (!file.bytes) {
        env_.messages.showMessage(tr("The file %1 could not be read.").arg(QDir::toNativeSeparators(path)),
                                  file.error);
        return std::nullopt;
    }
    name = QFileInfo(path).fileName();
    qm03::SettingsFileContent content = qm03::readSettingsFile(*file.bytes);
    if (content.problem != qm03::SettingsFileProblem::None) {
        env_.messages.showMessage(QString::fromStdString(qm03::problemText(content.problem, name.toStdString(), qm03engine::coreLookup)));
        return std::nullopt;
    }
    return content;
}

void SettingsFiles::loadSettings() {
    QString name;
    const auto content = chooseSettingsFile(tr("Load Settings"), name);
    if (!content) return;
    const qm03::LoadPlan plan = storage_->load(*content);
    if (const auto report = qm03::loadReport(plan, name.toStdString(), qm03engine::coreLookup)) {
        env_.messages.showMessage(QString::fromStdString(*report));
    }
}

void SettingsFiles::compareWithFile() {
    QString name;
    const auto content = chooseSettingsFile(tr("Compare with File"), name);
    if (!content) return;
    env_.messages.showMessage(qm03engine::differencesText(storage_->compare(*content).size(), name));
}

}  // namespace qm03app
