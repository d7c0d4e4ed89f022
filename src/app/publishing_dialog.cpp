/*
 * Builds the Publishing form, fills it from control_'s saved settings and keeps it in step. Every
 * toggle or edit runs check(), which enables the fields that apply and allows OK only when
 * PublishingSettings::problem() finds nothing. OK hands the settings and any typed password to
 * control_.apply(). The status line and keyring note follow control_'s signals, and the keyring is
 * asked once the form is built.
 */
#include "app/publishing_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm03app {

namespace {

// Sets the object name and hands the same pointer back, so each widget is made and named in one
// expression and can be found by that name.
template <typename Control>
Control* named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

}  // namespace

PublishingDialog::PublishingDialog(Publishing& control, QWidget* parent)
    : QDialog(parent), control_(control) {
    setWindowTitle(tr("Publishing"));
    // Wide enough for a host name and for the keyring note on two lines.
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);

    auto* mqttGroup = new QGroupBox(tr("MQTT"), this);
    auto* mqttForm = new QFormLayout(mqttGroup);
    mqttForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    mqttOn_ = named(new QCheckBox(tr("Publish to an MQTT broker"), mqttGroup), "mqttOn");
    mqttAddress_ = named(new QLineEdit(mqttGroup), "mqttAddress");
    mqttAddress_->setPlaceholderText(tr("host[:port], port 1883 if none (8883 with TLS)"));
    mqttUser_ = named(new QLineEdit(mqttGroup), "mqttUser");
    // Never filled from the settings, which hold no password; left empty, apply() keeps the
    // password already known.
    mqttPassword_ = named(new QLineEdit(mqttGroup), "mqttPassword");
    mqttPassword_->setEchoMode(QLineEdit::Password);
    keyringNote_ = named(new QLabel(mqttGroup), "keyringNote");
    keyringNote_->setWordWrap(true);
    mqttBase_ = named(new QLineEdit(mqttGroup), "mqttBaseTopic");
    discoveryPrefix_ = named(new QLineEdit(mqttGroup), "discoveryPrefix");
    mqttTls_ = named(new QCheckBox(tr("TLS"), mqttGroup), "mqttTls");
    mqttCaFile_ = named(new QLineEdit(mqttGroup), "mqttCaFile");
    mqttCaFile_->setPlaceholderText(tr("the system's certificates"));
    mqttForm->addRow(mqttOn_);
    mqttForm->addRow(tr("Broker:"), mqttAddress_);
    mqttForm->addRow(tr("User:"), mqttUser_);
    mqttForm->addRow(tr("Password:"), mqttPassword_);
    mqttForm->addRow(keyringNote_);
    mqttForm->addRow(tr("Base topic:"), mqttBase_);
    mqttForm->addRow(tr("Discovery prefix:"), discoveryPrefix_);
    mqttForm->addRow(mqttTls_);
    mqttForm->addRow(tr("CA file:"), mqttCaFile_);
    layout->addWidget(mqttGroup);

    auto* signalKGroup = new QGroupBox(tr("Signal K"), this);
    auto* signalKForm = new QFormLayout(signalKGroup);
    signalKForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    signalKOn_ = named(new QCheckBox(tr("Send Signal K deltas by UDP"), signalKGroup), "signalKOn");
    signalKAddress_ = named(new QLineEdit(signalKGroup), "signalKAddress");
    signalKAddress_->setPlaceholderText(tr("host:port"));
    signalKForm->addRow(signalKOn_);
    signalKForm->addRow(tr("Server:"), signalKAddress_);
    signalKBatteries_ = named(new QCheckBox(tr("Also as the batteries' voltages (off when a battery monitor sends them)"),
                                            signalKGroup),
                              "signalKBatteries");
    signalKForm->addRow(signalKBatteries_);
    layout->addWidget(signalKGroup);

    alertsOn_ = named(new QCheckBox(tr("Fault alerts on the desktop"), this), "faultAlertsOn");
    layout->addWidget(alertsOn_);
    problem_ = named(new QLabel(this), "problemLine");
    status_ = named(new QLabel(this), "publishingStatus");
    layout->addWidget(problem_);
    layout->addWidget(status_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &PublishingDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &PublishingDialog::reject);

    // Filled before the change signals are connected, so filling does not run check() once per
    // field; check() then runs once for the whole form.
    fill(control_.settings());
    // The TLS box is watched because problem() passes it to the broker address check and it
    // decides whether the CA file is enabled.
    for (QCheckBox* box : {mqttOn_, mqttTls_, signalKOn_, signalKBatteries_}) connect(box, &QCheckBox::toggled, this, &PublishingDialog::check);
    // The password field is left out, since problem() does not look at it.
    for (QLineEdit* line : {mqttAddress_, mqttUser_, mqttBase_, discoveryPrefix_, mqttCaFile_, signalKAddress_}) {
        connect(line, &QLineEdit::textChanged, this, &PublishingDialog::check);
    }
    check();

    // Shown now, because statusChanged carries only lines set after this connection.
    status_->setText(control_.statusLine());
    connect(&control_, &Publishing::statusChanged, status_, &QLabel::setText);
    connect(&control_, &Publishing::keyringChanged, this, &PublishingDialog::showKeyring);
    // The note is drawn from what control_ knows now, then the keyring is asked; an answer
    // reported through keyringChanged redraws it.
    showKeyring();
    control_.probeKeyring();
}

PublishingSettings PublishingDialog::filledIn() const {
    PublishingSettings s;
    s.mqttOn = mqttOn_->isChecked();
    // Addresses are trimmed, as problem() and passwordKey() also trim them; other text goes as
    // typed.
    s.mqttAddress = mqttAddress_->text().trimmed();
    s.mqttUser = mqttUser_->text();
    s.mqttBase = mqttBase_->text();
    s.discoveryPrefix = discoveryPrefix_->text();
    s.mqttTls = mqttTls_->isChecked();
    s.mqttCaFile = mqttCaFile_->text();
    s.signalKOn = signalKOn_->isChecked();
    s.signalKAddress = signalKAddress_->text().trimmed();
    s.signalKBatteries = signalKBatteries_->isChecked();
    s.alertsOn = alertsOn_->isChecked();
    return s;
}

void PublishingDialog::accept() {
    const PublishingSettings settings = filledIn();
    // Checked again because accept() is public and can be called while OK is disabled; with a
    // problem the dialog simply stays open.
    if (!settings.problem().isEmpty()) return;
    control_.apply(settings, mqttPassword_->text());
    // Cleared so the typed password is not left in the field once applied.
    mqttPassword_->clear();
    QDialog::accept();
}

void PublishingDialog::fill(const PublishingSettings& settings) {
    mqttOn_->setChecked(settings.mqttOn);
    mqttAddress_->setText(settings.mqttAddress);
    mqttUser_->setText(settings.mqttUser);
    mqttBase_->setText(settings.mqttBase);
    discoveryPrefix_->setText(settings.discoveryPrefix);
    mqttTls_->setChecked(settings.mqttTls);
    mqttCaFile_->setText(settings.mqttCaFile);
    signalKOn_->setChecked(settings.signalKOn);
    signalKAddress_->setText(settings.signalKAddress);
    signalKBatteries_->setChecked(settings.signalKBatteries);
    alertsOn_->setChecked(settings.alertsOn);
}

void PublishingDialog::check() {
    const PublishingSettings settings = filledIn();
    for (QWidget* field : {static_cast<QWidget*>(mqttAddress_), static_cast<QWidget*>(mqttUser_),
                           static_cast<QWidget*>(mqttPassword_), static_cast<QWidget*>(mqttBase_),
                           static_cast<QWidget*>(discoveryPrefix_), static_cast<QWidget*>(mqttTls_)}) {
        // MQTT's fields follow its checkbox. The CA file also needs TLS, so with MQTT on and TLS
        // off it stays disabled.
        field->setEnabled(settings.mqttOn);
    }
    mqttCaFile_->setEnabled(settings.mqttOn && settings.mqttTls);
    signalKAddress_->setEnabled(settings.signalKOn);
    signalKBatteries_->setEnabled(settings.signalKOn);
    const QString problem = settings.problem();
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
    // OK is usable exactly when problem() is empty, the same test accept() makes.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

// There are three answers: Missing shows the note and asks for the password each time, Present
// promises the keyring, and Unknown shows neither.
void PublishingDialog::showKeyring() {
    const Publishing::Keyring keyring = control_.keyring();
    const bool missing = keyring == Publishing::Keyring::Missing;
    keyringNote_->setText(missing ? tr("No keyring is running, so the password is not saved; it is asked for each time.")
                                  : QString());
    keyringNote_->setVisible(missing);
    // Nothing promised until the keyring has answered, nor when publishing's plugin is missing.
    mqttPassword_->setPlaceholderText(missing                                   ? tr("needed each time publishing starts")
                                      : keyring == Publishing::Keyring::Present ? tr("kept in the desktop's keyring")
                                                                                : QString());
}

}  // namespace qm03app
