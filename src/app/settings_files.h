// Save Settings, Load Settings and Compare with File: the settings to and from files.
// The file format, its reading and the differences are the core's; this asks for
// paths, writes files whole or not at all, and tells the user what happened.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

#include "app/environment.h"
#include "app/file_dialogs.h"
#include "settings/settings_file.h"

class QWidget;

namespace qm03app {

class Session;
class SettingsEditor;
class SettingsPage;

class SettingsFiles : public QObject {
    Q_OBJECT
public:
    SettingsFiles(Session& session, SettingsEditor& editor, SettingsPage& page, const Environment& environment,
                  QWidget* dialogParent);

    void useFileDialogs(FileDialogs& dialogs) { dialogs_ = &dialogs; }

    void saveSettings();
    void loadSettings();
    void compareWithFile();

    // Writes the settings as the converter answered them into `path`, replacing it in
    // one step; the reason when it could not. Nothing to write before a completed read.
    std::optional<QString> writeSettings(const QString& path) const;
    // Saves the settings into "QM-03 backups" in the Documents folder, as a firmware
    // update may reset them; says where they went, or why there is no backup.
    QString backupBeforeFlash() const;
    // The suggested name of a settings file now, in `folder`.
    QString suggestedPath(const QString& folder) const;

private:
    struct ChosenFile {
        std::string bytes;
        std::string name;  // without its folder, for messages
    };
    // The chosen file, or nothing when cancelled or after telling the user why it
    // cannot be read.
    std::optional<ChosenFile> readChosenFile(const QString& title);
    std::optional<qm03::SettingsFileContent> chooseSettingsFile(const QString& title, std::string& name);

    Session& session_;
    SettingsEditor& editor_;
    SettingsPage& page_;
    Environment env_;
    QWidget* dialogParent_;
    SystemFileDialogs systemDialogs_;
    FileDialogs* dialogs_ = &systemDialogs_;
};

}  // namespace qm03app
