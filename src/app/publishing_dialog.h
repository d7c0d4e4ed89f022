// The Publishing dialog: MQTT and Signal K, and the desktop's fault alerts. OK is
// enabled only while what is filled in can be used; the line above the buttons says why not.
#pragma once

#include <QDialog>

#include "app/publishing.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace qm03app {

class PublishingDialog : public QDialog {
    Q_OBJECT
public:
    explicit PublishingDialog(Publishing& control, QWidget* parent = nullptr);

    // The fields as filled in now.
    PublishingSettings filledIn() const;

    void accept() override;

private:
    void fill(const PublishingSettings& settings);
    void check();
    void showKeyring();

    Publishing& control_;
    QCheckBox* mqttOn_ = nullptr;
    QLineEdit* mqttAddress_ = nullptr;
    QLineEdit* mqttUser_ = nullptr;
    QLineEdit* mqttPassword_ = nullptr;
    QLineEdit* mqttBase_ = nullptr;
    QLineEdit* discoveryPrefix_ = nullptr;
    QCheckBox* mqttTls_ = nullptr;
    QLineEdit* mqttCaFile_ = nullptr;
    QLabel* keyringNote_ = nullptr;
    QCheckBox* signalKOn_ = nullptr;
    QLineEdit* signalKAddress_ = nullptr;
    QCheckBox* signalKBatteries_ = nullptr;
    QCheckBox* alertsOn_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* status_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace qm03app
