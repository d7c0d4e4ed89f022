// Choosing a file to open or a place to save, as an interface so tests never block
// on a dialog.
#pragma once

#include <QString>

class QWidget;

namespace qm03app {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen path, empty when the user cancelled. `filter` as in QFileDialog.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& suggested,
                             const QString& filter) = 0;
};

class SystemFileDialogs : public FileDialogs {
public:
    QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filter) override;
};

}  // namespace qm03app
