// The "Settings" page: the settings table with its read and write buttons, the
// progress of a sequence and the caution about battery voltages.
#pragma once

#include "app/page.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace qm03app {

class SettingsPage : public Page {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    // Presses "Read Settings" as the user would.
    void pressRead();

signals:
    void readPressed();
    void writePressed();

private:
    QTableWidget* table_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* write_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

}  // namespace qm03app
