#include "app/file_dialogs.h"

#include <QFileDialog>

namespace qm03app {

QString SystemFileDialogs::openFile(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString SystemFileDialogs::saveFile(QWidget* parent, const QString& title, const QString& suggested,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

}  // namespace qm03app
