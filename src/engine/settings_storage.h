// The settings to and from files: Save, the backup before a firmware run, Load and
// Compare. The file format, its reading and the differences are the core's; this
// writes files whole or not at all and applies what a file holds to the settings table.
#pragma once

#include <QString>

#include <optional>
#include <string>

#include "settings/settings_file.h"

namespace qm03engine {

class Calendar;
class Session;
class SettingsEditor;

// A file's bytes, or the system's reason why it cannot be read.
struct FileBytes {
    std::optional<std::string> bytes;
    QString error;
};
FileBytes readWholeFile(const QString& path);

class SettingsStorage {
public:
    SettingsStorage(Session& session, SettingsEditor& editor, Calendar& calendar);

    // Writes the settings as the converter answered them into `path`, replacing it in
    // one step; the reason when it could not.
    std::optional<QString> writeSettings(const QString& path) const;
    // Saves the settings into "QM-03 backups" in the Documents folder, as a firmware
    // update may reset them, under a name of its own to the second: never over another
    // backup. Says where they went, or why there is no backup.
    QString backupBeforeFlash() const { return backUp().line; }
    // The same backup, and where it went: nothing when there is none.
    struct Backup {
        std::optional<QString> path;
        QString line;
    };
    Backup backUp() const;
    // The suggested name of a settings file now, in `folder`.
    QString suggestedPath(const QString& folder) const;

    // The rows whose value differs from the file's become pending, in file order; the
    // plan says what was taken and what could not be.
    qm03::LoadPlan load(const qm03::SettingsFileContent& file);
    // Marks the rows whose value differs from the file's and returns them.
    std::vector<qm03::RowValue> compare(const qm03::SettingsFileContent& file);

private:
    Session& session_;
    SettingsEditor& editor_;
    Calendar& calendar_;
};

// "2 settings differ from saved.txt"
QString differencesText(std::size_t count, const QString& fileName);

}  // namespace qm03engine
