#include "app/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include <utility>

#include "app/controls.h"
#include "app/fault_alerts.h"
#include "app/firmware_page.h"
#include "app/menu_bar.h"
#include "app/progress_wheel.h"
#include "app/publishing_control.h"
#include "app/publishing_dialog.h"
#include "app/raw_data_page.h"
#include "app/settings_files.h"
#include "app/settings_page.h"
#include "app/status_page.h"
#include "app/trends_window.h"

namespace qm03app {

namespace {

// Where the top strip's controls sit, in content-area coordinates.
constexpr QRect pictureRect{31, 46, 179, 73};
constexpr QRect portLabelRect{43, 21, 75, 20};
constexpr QRect portPopupRect{119, 21, 201, 20};
constexpr QRect connectRect{332, 21, 98, 20};
constexpr QRect driverLinkRect{442, 22, 117, 20};
constexpr QRect busyRect{573, 16, 43, 32};
constexpr QRect recordRect{621, 22, 89, 20};
constexpr QRect serialRect{300, 61, 364, 20};
constexpr QRect firmwareRect{300, 82, 364, 20};
constexpr QRect baudRateRect{576, 77, 114, 20};
constexpr QRect tabsRect{4, 119, 714, 625};

// The USB-serial adapter maker's virtual COM port drivers.
const QUrl driverPage{QStringLiteral("https://ftdichip.com/drivers/vcp-drivers/")};

// The product picture, loaded from the resources folder on first use and kept.
const QPixmap& productPicture(qm03::ResourcesFolder& resources) {
    static const QPixmap picture(
        QDir(QString::fromStdString(resources.path())).filePath(QStringLiteral("QM03112.png")));
    return picture;
}

void setUnderline(QLabel* label, bool underline) {
    QFont font = label->font();
    font.setUnderline(underline);
    label->setFont(font);
}

template <typename Control>
Control* placed(Control* control, const QRect& rect, const QString& name) {
    control->setGeometry(rect);
    control->setObjectName(name);
    return control;
}

}  // namespace

MainWindow::MainWindow(Environment environment, QWidget* parent)
    : QMainWindow(parent),
      env_(std::move(environment)),
      session_(env_.services(), qm03engine::factoryModeAtStart(env_.resources)),
      trendRecorder_(session_, env_.clock, env_.calendar) {
    menus_ = new MainMenuBar(*this);
    publishing_ = new PublishingControl(session_, this);
    faultAlerts_ = new FaultAlerts(session_, QDBusConnection::sessionBus(), this);

    setWindowTitle(QStringLiteral("QM-03 Diagnostic tool"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    content_ = new QWidget(this);
    content_->setFixedSize(contentSize);
    setCentralWidget(content_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    buildTopStrip();
    buildPages();
    wireUp();
    layout()->activate();
}

MainWindow::~MainWindow() = default;

void MainWindow::openPublishingDialog() {
    if (!publishingDialog_) {
        publishingDialog_ = new PublishingDialog(*publishing_, this);
        publishingDialog_->setAttribute(Qt::WA_DeleteOnClose);
    }
    publishingDialog_->open();
    publishingDialog_->raise();
}

PublishingDialog* MainWindow::publishingDialog() const { return publishingDialog_; }

void MainWindow::startSavedPublishing() { publishing_->startSaved(); }

TrendsWindow& MainWindow::trends() {
    // Without a parent: it is not one of the main window's controls.
    if (!trends_) trends_ = std::make_unique<TrendsWindow>(session_, trendRecorder_, env_);
    return *trends_;
}

// In creation order: a control created later lies on top of one it overlaps.
void MainWindow::buildTopStrip() {
    picture_ = placed(new QLabel(content_), pictureRect, QStringLiteral("productPicture"));
    picture_->setAlignment(Qt::AlignCenter);
    const QPixmap& picture = productPicture(env_.resources);
    if (!picture.isNull()) {
        const qreal ratio = devicePixelRatio();
        QPixmap shown = picture.scaled(picture_->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(ratio);
        picture_->setPixmap(shown);
    }

    portPopup_ = placed(new QComboBox(content_), portPopupRect, QStringLiteral("portPopup"));
    placed(makeLabel(content_, QStringLiteral("Serial Port"), QStringLiteral("portLabel")), portLabelRect,
           QStringLiteral("portLabel"));

    connect_ = placed(new QPushButton(QStringLiteral("Connect"), content_), connectRect, QStringLiteral("connectButton"));
    connect_->setEnabled(false);
    connect_->setDefault(true);

    recordBox_ = placed(new QCheckBox(QStringLiteral("Record"), content_), recordRect, QStringLiteral("recordBox"));
    recordBox_->setEnabled(false);
    recordBox_->setToolTip(QStringLiteral("Log the status at 1Hz in folder \\My Documents"));

    firmware_ = placed(makeLabel(content_, QStringLiteral("firmware version"), {}), firmwareRect,
                       QStringLiteral("firmwareLabel"));
    serial_ = placed(makeLabel(content_, QStringLiteral("Serial #"), {}), serialRect, QStringLiteral("serialNumberLabel"));

    driverLink_ = placed(makeLabel(content_, QStringLiteral("Download drivers"), {}), driverLinkRect,
                         QStringLiteral("driverLink"));
    driverLink_->setFont(systemFont(9));
    setTextColour(driverLink_, QColor(0, 0, 254));
    driverLink_->setAlignment(Qt::AlignCenter);
    driverLink_->setWordWrap(true);
    driverLink_->installEventFilter(this);

    tabs_ = placed(new QTabWidget(content_), tabsRect, QStringLiteral("pageTabs"));
    tabs_->setEnabled(false);
}

void MainWindow::buildPages() {
    statusPage_ = new StatusPage(session_.factoryMode());
    settingsPage_ = new SettingsPage;
    firmwarePage_ = new FirmwarePage([this] { return env_.calendar.documentsFolder(); });
    rawDataPage_ = new RawDataPage;
    tabs_->addTab(statusPage_, QStringLiteral("Status"));
    tabs_->addTab(settingsPage_, QStringLiteral("Settings"));
    tabs_->addTab(firmwarePage_, QStringLiteral("Firmware"));
    tabs_->addTab(rawDataPage_, QStringLiteral("Raw Data"));
    rawDataPage_->follow(session_.frameLog());
    tabs_->setCurrentIndex(static_cast<int>(PageIndex::Status));
    for (QWidget* page : {static_cast<QWidget*>(statusPage_), static_cast<QWidget*>(settingsPage_),
                          static_cast<QWidget*>(firmwarePage_), static_cast<QWidget*>(rawDataPage_)}) {
        page->installEventFilter(this);
    }
    placePageControls();

    qm03::CatalogueChoice catalogue = qm03engine::loadCatalogue(env_.resources);
    // Shown once the window is on screen, over it.
    if (catalogue.message) catalogueProblem_ = QString::fromStdString(*catalogue.message);
    settingsPage_->showCatalogue(catalogue.catalogue);
    settingsEditor_ = std::make_unique<SettingsEditor>(session_, std::move(catalogue.catalogue));
    settingsStorage_ = std::make_unique<qm03engine::SettingsStorage>(session_, *settingsEditor_, env_.calendar);
    settingsFiles_ = new SettingsFiles(*settingsStorage_, *settingsEditor_, env_, this);

    // Over the right end of the firmware label, and the busy wheel over everything.
    baudRate_ = placed(makeLabel(content_, QStringLiteral("Baud Rate"), {}), baudRateRect, QStringLiteral("baudRateLabel"));
    baudRate_->setFont(systemFont(8, false, true));
    baudRate_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    busy_ = placed(new ProgressWheel(content_), busyRect, QStringLiteral("busyWheel"));
    busy_->hide();
}

void MainWindow::wireUp() {
    connect(&session_, &Session::portListChanged, this, &MainWindow::showPortList);
    connect(&session_, &Session::stateChanged, this, &MainWindow::showState);
    connect(&session_, &Session::statusRefreshed, this, &MainWindow::showStatus);
    connect(&session_, &Session::baudRateChanged, baudRate_, &QLabel::setText);
    connect(&session_, &Session::settled, this, &MainWindow::linkSettled);
    connect(&session_, &Session::noticed, this, [this](const qm03engine::Notice& notice) { env_.messages.show(notice); });

    SettingsEditor* editor = settingsEditor_.get();
    connect(editor, &SettingsEditor::tableChanged, this, [this] { settingsPage_->showTable(settingsEditor_->table()); });
    connect(editor, &SettingsEditor::busyChanged, busy_, &QWidget::setVisible);
    connect(editor, &SettingsEditor::readCompletedChanged, menus_, &MainMenuBar::offerSave);
    connect(editor, &SettingsEditor::sequenceRunningChanged, settingsPage_, &SettingsPage::setSequenceRunning);
    connect(editor, &SettingsEditor::progressChanged, settingsPage_, &SettingsPage::showProgress);
    connect(editor, &SettingsEditor::notesChanged, settingsPage_, &SettingsPage::setNotes);
    connect(settingsPage_, &SettingsPage::readPressed, editor, &SettingsEditor::startRead);
    connect(settingsPage_, &SettingsPage::writePressed, editor, &SettingsEditor::startWrite);
    connect(settingsPage_, &SettingsPage::valueEdited, editor, &SettingsEditor::type);
    connect(menus_->saveSettingsAction, &QAction::triggered, settingsFiles_, &SettingsFiles::saveSettings);
    connect(menus_->loadSettingsAction, &QAction::triggered, settingsFiles_, &SettingsFiles::loadSettings);
    connect(menus_->compareSettingsAction, &QAction::triggered, settingsFiles_, &SettingsFiles::compareWithFile);
    connect(menus_->trendsAction, &QAction::triggered, this, [this] { trends().showAndRaise(); });
    connect(menus_->openLogAction, &QAction::triggered, this, [this] { trends().chooseLog(); });
    connect(menus_->publishingAction, &QAction::triggered, this, &MainWindow::openPublishingDialog);
    connect(publishing_, &PublishingControl::statusChanged, menus_->publishingStatusAction, &QAction::setText);
    connect(publishing_, &PublishingControl::settingsApplied, faultAlerts_,
            [this](const PublishingSettings& settings) { faultAlerts_->setEnabled(settings.alertsOn); });

    firmwareRun_ = std::make_unique<FirmwareRun>(session_, env_.resources);
    // A firmware update may reset the settings: they are saved before every run.
    firmwareRun_->setBeforeRun([this] { return settingsStorage_->backupBeforeFlash(); });
    connect(firmwarePage_, &FirmwarePage::programPressed, this, [this] {
        if (firmwareRun_->isRunning()) return;
        const QString path = firmwarePage_->firmwarePath();
        // A broken file is refused while the converter still has its firmware and the port.
        if (const QString refusal = qm03engine::firmwareFileRefusal(path); !refusal.isEmpty()) {
            firmwarePage_->clearOutput();
            firmwarePage_->appendLastLine(refusal);
            return;
        }
        firmwareRun_->start(path);
    });
    connect(firmwareRun_.get(), &FirmwareRun::outputCleared, firmwarePage_, &FirmwarePage::clearOutput);
    connect(firmwareRun_.get(), &FirmwareRun::outputAppended, firmwarePage_, &FirmwarePage::appendOutput);
    connect(firmwareRun_.get(), &FirmwareRun::progressChanged, firmwarePage_, &FirmwarePage::showProgress);
    connect(firmwareRun_.get(), &FirmwareRun::verdict, firmwarePage_, &FirmwarePage::appendLastLine);

    connect(portPopup_, &QComboBox::currentIndexChanged, this, [this](int row) {
        session_.selectPort(row);
        enableConnect();
    });
    connect(connect_, &QPushButton::clicked, &session_, &Session::toggleConnection);
    connect(recordBox_, &QCheckBox::toggled, &session_, &Session::setRecording);
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { session_.setFrameLogShown(index == static_cast<int>(PageIndex::RawData)); });
}

void MainWindow::showPortList(const QStringList& rows, int selected) {
    {
        // One selection change for the whole rebuild, not one per row added or removed.
        const QSignalBlocker quiet(portPopup_);
        QStringList shown;
        for (int i = 0; i < portPopup_->count(); ++i) shown << portPopup_->itemText(i);
        if (shown != rows) {
            portPopup_->clear();
            portPopup_->addItems(rows);
        }
        portPopup_->setCurrentIndex(selected);
    }
    enableConnect();
}

void MainWindow::enableConnect() { connect_->setEnabled(portPopup_->currentIndex() >= 0 && !session_.isFlashing()); }

void MainWindow::showState(ConnectionState state) {
    // Waiting for a vanished device counts as connected: Disconnect stops the waiting.
    const bool connected = qm03::linkWanted(state);
    connect_->setText(connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    enableConnect();
    portPopup_->setEnabled(!connected);
    recordBox_->setEnabled(connected);
    baudRate_->setToolTip(state == ConnectionState::WaitingForDevice
                              ? QStringLiteral("The converter's serial device %1 is gone: the adapter was unplugged "
                                               "or the converter switched off. The link comes back by itself when it "
                                               "is plugged in again; press Disconnect to stop waiting.")
                                    .arg(session_.devicePath())
                              : QString());
    if (state == ConnectionState::WaitingForDevice) return;
    // The busy wheel turns until the first settings read ends; the pages open when
    // the link has settled.
    busy_->setVisible(connected);
    if (!connected) tabs_->setEnabled(false);
}

void MainWindow::showStatus(const qm03::StatusSnapshot& snapshot) {
    statusPage_->showStatus(snapshot);
    firmware_->setText(QString::fromStdString(snapshot.firmware));
    serial_->setText(QString::fromStdString(snapshot.serial));
}

void MainWindow::linkSettled() {
    tabs_->setEnabled(true);
    settingsPage_->pressRead();
}

// The tab panel lays its pages out only once it is shown, and again when it moves them.
void MainWindow::placePageControls() const {
    for (const Page* page : {static_cast<const Page*>(statusPage_), static_cast<const Page*>(settingsPage_),
                             static_cast<const Page*>(firmwarePage_), static_cast<const Page*>(rawDataPage_)}) {
        page->placeControls(content_);
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    placePageControls();
    if (!catalogueProblem_.isEmpty()) env_.messages.showMessage(std::exchange(catalogueProblem_, QString()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == driverLink_) {
        switch (event->type()) {
            case QEvent::Enter: setUnderline(driverLink_, true); break;
            case QEvent::Leave: setUnderline(driverLink_, false); break;
            case QEvent::MouseButtonPress:
                env_.urls.open(driverPage);
                return false;
            default: break;
        }
    } else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        placePageControls();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Return presses the Connect button, the window's default button.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && connect_->isEnabled()) {
        connect_->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Nothing is saved on closing.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closeAllowed_ && firmwareRun_->isProgramming()) {
        event->ignore();
        askBeforeClosing();
        return;
    }
    session_.shutDown();
    event->accept();
    QCoreApplication::exit(0);
}

void MainWindow::askBeforeClosing() {
    if (closeQuestion_) {
        closeQuestion_->raise();
        return;
    }
    auto* question = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                     QStringLiteral("A firmware update is running. Closing now interrupts it and can "
                                                    "leave the converter without working firmware."),
                                     QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("closeDuringFlashQuestion"));
    QPushButton* keep = question->addButton(QStringLiteral("Keep Running"), QMessageBox::RejectRole);
    QPushButton* closeAnyway = question->addButton(QStringLiteral("Close Anyway"), QMessageBox::DestructiveRole);
    question->setDefaultButton(keep);
    question->setEscapeButton(keep);
    connect(question, &QMessageBox::finished, this, [this, question, closeAnyway] {
        question->deleteLater();
        if (question->clickedButton() == closeAnyway) this->closeAnyway();
    });
    closeQuestion_ = question;
    question->open();
}

void MainWindow::closeAnyway() {
    closeAllowed_ = true;
    if (closeQuestion_) closeQuestion_->deleteLater();
    if (firmwareRun_->isProgramming()) {
        // The programmer is stopped as the run's guard stops it; its last words end the run.
        connect(firmwareRun_.get(), &FirmwareRun::verdict, this, &QWidget::close, Qt::SingleShotConnection);
        firmwareRun_->interrupt();
        return;
    }
    close();
}

}  // namespace qm03app
