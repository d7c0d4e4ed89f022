// The "Firmware" page: the firmware file's path, its selection, the Program button
// and the programmer's output.
#pragma once

#include "app/page.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm03app {

class FirmwarePage : public Page {
    Q_OBJECT
public:
    explicit FirmwarePage(QWidget* parent = nullptr);

signals:
    void selectPressed();
    void programPressed();

private:
    QPushButton* select_ = nullptr;
    QPushButton* program_ = nullptr;
    QPlainTextEdit* output_ = nullptr;
    QLineEdit* path_ = nullptr;
};

}  // namespace qm03app
