// Save Settings, Load Settings and Compare with File: asks for paths and tells the
// user what happened. Writing and applying the files is the engine's.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "app/environment.h"
#include "app/file_dialogs.h"
#include "engine/settings_storage.h"

class QWidget;

namespace qm03app {

class SettingsFiles : public QObject {
    Q_OBJECT
public:
    SettingsFiles(qm03engine::SettingsStorage& storage, qm03engine::SettingsEditor& editor,
                  const Environment& environment, QWidget* dialogParent);

    void useFileDialogs(FileDialogs& dialogs) { dialogs_ = &dialogs; }
    // Another converter's settings from now on.
    void follow(qm03engine::SettingsStorage& storage, qm03engine::SettingsEditor& editor) {
        storage_ = &storage;
        editor_ = &editor;
    }

    void saveSettings();
    void loadSettings();
    void compareWithFile();

    std::optional<QString> writeSettings(const QString& path) const { return storage_->writeSettings(path); }
    QString backupBeforeFlash() const { return storage_->backupBeforeFlash(); }

    // The chosen file's content and its name without the folder, or nothing when
    // cancelled or after telling the user why it cannot be used.
    std::optional<qm03::SettingsFileContent> chooseSettingsFile(const QString& title, QString& name);
    FileDialogs& fileDialogs() const { return *dialogs_; }

private:
    qm03engine::SettingsStorage* storage_;
    qm03engine::SettingsEditor* editor_;
    Environment env_;
    QWidget* dialogParent_;
    SystemFileDialogs systemDialogs_;
    FileDialogs* dialogs_ = &systemDialogs_;
};

}  // namespace qm03app
