#include "app/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTabWidget>

#include <memory>
#include <utility>

#include "app/controls.h"
#include "app/converter_list.h"
#include "app/fault_alerts.h"
#include "app/firmware_page.h"
#include "app/menu_bar.h"
#include "app/bench_control.h"
#include "app/port_chooser.h"
#include "app/progress_wheel.h"
#include "app/publishing.h"
#include "app/publishing_dialog.h"
#include "app/raw_data_page.h"
#include "app/settings_files.h"
#include "app/settings_page.h"
#include "app/status_page.h"
#include "app/trends_window.h"
#include "engine/translation.h"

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

QString programTitle() { return MainWindow::tr("QM-03 Diagnostic tool"); }

// The product picture from the resources folder, at the size it is shown; the full-size
// image, many times larger, is not kept. Read as PNG by name: guessing the format would
// load every image format plugin, and a QPixmap loaded from a file would keep the
// full-size image in Qt's pixmap cache for the program's life.
QPixmap productPicture(qm03::ResourcesFolder& resources, const QSize& size, qreal ratio) {
    QFile file(QDir(QString::fromStdString(resources.path())).filePath(QStringLiteral("QM03112.png")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&file, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    const QImage full = reader.read();
    if (full.isNull()) return {};
    QPixmap shown = QPixmap::fromImage(full).scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    return shown;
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

// The catalogue every converter's settings table starts with; `problem` says which file
// could not be read, to be shown once the window is on screen.
qm03::Catalogue startingCatalogue(qm03::ResourcesFolder& resources, QString& problem) {
    qm03::CatalogueChoice catalogue = qm03engine::loadCatalogue(resources);
    if (catalogue.message) problem = qm03engine::coreText(*catalogue.message);
    return std::move(catalogue.catalogue);
}

}  // namespace

MainWindow::MainWindow(Environment environment, QWidget* parent)
    : QMainWindow(parent),
      env_(std::move(environment)),
      publishingPlugin_(env_.pluginsFolder, QStringLiteral("qm03-publishing"), tr("Publishing")),
      trendsPlugin_(env_.pluginsFolder, QStringLiteral("qm03-trends"), tr("Trends")),
      converters_(env_.services(), qm03engine::factoryModeAtStart(env_.resources),
                  startingCatalogue(env_.resources, catalogueProblem_)) {
    menus_ = new MainMenuBar(*this);
    faultAlerts_ = new FaultAlerts(converters_.unit(0).session(), QDBusConnection::sessionBus(), this);

    setWindowTitle(programTitle());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    content_ = new QWidget(this);
    content_->setFixedSize(contentSize);
    setCentralWidget(content_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    buildTopStrip();
    buildPages();
    wireUp();
    showConverter(converters_.shown(), false);
    layout()->activate();
}

MainWindow::~MainWindow() = default;

void MainWindow::openPublishingDialog() {
    if (!publishingDialog_) {
        publishingDialog_ = new PublishingDialog(publishing(), this);
        publishingDialog_->setAttribute(Qt::WA_DeleteOnClose);
    }
    publishingDialog_->open();
    publishingDialog_->raise();
}

PublishingDialog* MainWindow::publishingDialog() const { return publishingDialog_; }

void MainWindow::openPortChooser() {
    if (!portChooser_) {
        portChooser_ = new PortChooser([this] { return converters_.freePorts(); }, this);
        connect(portChooser_, &PortChooser::chosen, this,
                [this](const QString& path) { converters_.connectAnother(path); });
    }
    portChooser_->refresh();
    portChooser_->open();
    portChooser_->raise();
}

PortChooser* MainWindow::portChooser() const { return portChooser_; }

void MainWindow::startSavedPublishing() {
    const PublishingSettings saved = PublishingSettings::load(QSettings());
    // Publishing applies the alerts' setting with its own; without it, no plugin is loaded.
    if (saved.publishes()) {
        publishing().startSaved();
    } else {
        faultAlerts_->setEnabled(saved.alertsOn);
    }
}

Publishing& MainWindow::publishing() {
    if (publishing_) return *publishing_;
    // Publishing stays with the first converter still there.
    qm03engine::Session& first = converters_.unit(0).session();
    if (auto* maker = publishingPlugin_.instance<PublishingMaker>()) {
        publishing_ = maker->makePublishing(first, this);
    } else {
        publishing_ = new PublishingUnavailable(publishingPlugin_.problem(), this);
    }
    menus_->publishingStatusAction->setText(publishing_->statusLine());
    connect(publishing_, &Publishing::statusChanged, menus_->publishingStatusAction, &QAction::setText);
    connect(publishing_, &Publishing::settingsApplied, faultAlerts_,
            [this](const PublishingSettings& settings) { faultAlerts_->setEnabled(settings.alertsOn); });
    return *publishing_;
}

TrendsWindow* MainWindow::trends() {
    if (trends_) return trends_.get();
    auto* maker = trendsPlugin_.instance<TrendsWindowMaker>();
    if (!maker) {
        env_.messages.showMessage(trendsPlugin_.problem());
        return nullptr;
    }
    // Without a parent: it is not one of the main window's controls.
    trends_.reset(maker->makeTrendsWindow(session(), shownConverter().trendRecorder(), env_));
    return trends_.get();
}

// In creation order: a control created later lies on top of one it overlaps.
void MainWindow::buildTopStrip() {
    picture_ = placed(new QLabel(content_), pictureRect, QStringLiteral("productPicture"));
    picture_->setAlignment(Qt::AlignCenter);
    const QPixmap picture = productPicture(env_.resources, picture_->size(), devicePixelRatio());
    if (!picture.isNull()) picture_->setPixmap(picture);

    portPopup_ = placed(new QComboBox(content_), portPopupRect, QStringLiteral("portPopup"));
    placed(makeLabel(content_, tr("Serial Port"), QStringLiteral("portLabel")), portLabelRect,
           QStringLiteral("portLabel"));

    connect_ = placed(new QPushButton(tr("Connect"), content_), connectRect, QStringLiteral("connectButton"));
    connect_->setEnabled(false);
    connect_->setDefault(true);

    recordBox_ = placed(new QCheckBox(tr("Record"), content_), recordRect, QStringLiteral("recordBox"));
    recordBox_->setEnabled(false);
    recordBox_->setToolTip(tr("Log the status at 1Hz in folder \\My Documents"));

    firmware_ = placed(makeLabel(content_, tr("firmware version"), {}), firmwareRect,
                       QStringLiteral("firmwareLabel"));
    serial_ = placed(makeLabel(content_, tr("Serial #"), {}), serialRect, QStringLiteral("serialNumberLabel"));

    driverLink_ = placed(makeLabel(content_, tr("Download drivers"), {}), driverLinkRect,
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
    statusPage_ = new StatusPage(session().factoryMode());
    settingsPage_ = new SettingsPage;
    firmwarePage_ = new FirmwarePage([this] { return env_.calendar.documentsFolder(); });
    rawDataPage_ = new RawDataPage;
    tabs_->addTab(statusPage_, tr("Status"));
    tabs_->addTab(settingsPage_, tr("Settings"));
    tabs_->addTab(firmwarePage_, tr("Firmware"));
    tabs_->addTab(rawDataPage_, tr("Raw Data"));
    tabs_->setCurrentIndex(static_cast<int>(PageIndex::Status));
    for (QWidget* page : {static_cast<QWidget*>(statusPage_), static_cast<QWidget*>(settingsPage_),
                          static_cast<QWidget*>(firmwarePage_), static_cast<QWidget*>(rawDataPage_)}) {
        page->installEventFilter(this);
    }
    placePageControls();

    settingsPage_->showCatalogue(settingsEditor().catalogue());
    settingsFiles_ = new SettingsFiles(shownConverter().settingsStorage(), settingsEditor(), env_, this);

    // Over the right end of the firmware label, and the busy wheel over everything.
    baudRate_ = placed(makeLabel(content_, tr("Baud Rate"), {}), baudRateRect, QStringLiteral("baudRateLabel"));
    baudRate_->setFont(systemFont(8, false, true));
    baudRate_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    busy_ = placed(new ProgressWheel(content_), busyRect, QStringLiteral("busyWheel"));
    busy_->hide();
}

void MainWindow::wireUp() {
    connect(&converters_, &ConverterSet::noticed, this,
            [this](const qm03engine::Notice& notice) { env_.messages.show(notice); });
    connect(&converters_, &ConverterSet::unitAdded, this, [this](ConverterUnit* unit) { wireConverter(*unit); });
    connect(&converters_, &ConverterSet::unitRemoving, this, &MainWindow::converterLeaving);
    connect(&converters_, &ConverterSet::shownChanged, this, [this](ConverterUnit* unit) { showConverter(*unit); });
    connect(&converters_, &ConverterSet::unitsChanged, this, [this] {
        showConverterList();
        markTakenPorts();
        showTitle();
    });
    connect(&converters_, &ConverterSet::rowChanged, this, &MainWindow::showConverterRow);
    wireConverter(converters_.unit(0));

    // What the user does goes to the converter shown.
    connect(settingsPage_, &SettingsPage::readPressed, this, [this] { settingsEditor().startRead(); });
    connect(settingsPage_, &SettingsPage::writePressed, this, [this] { settingsEditor().startWrite(); });
    connect(settingsPage_, &SettingsPage::valueEdited, this,
            [this](int row, const QString& text) { settingsEditor().type(row, text); });
    connect(menus_->saveSettingsAction, &QAction::triggered, settingsFiles_, &SettingsFiles::saveSettings);
    connect(menus_->loadSettingsAction, &QAction::triggered, settingsFiles_, &SettingsFiles::loadSettings);
    connect(menus_->compareSettingsAction, &QAction::triggered, settingsFiles_, &SettingsFiles::compareWithFile);
    connect(menus_->trendsAction, &QAction::triggered, this, [this] {
        if (TrendsWindow* window = trends()) window->showAndRaise();
    });
    connect(menus_->openLogAction, &QAction::triggered, this, [this] {
        if (TrendsWindow* window = trends()) window->chooseLog();
    });
    connect(menus_->publishingAction, &QAction::triggered, this, &MainWindow::openPublishingDialog);
    connect(menus_->connectAnotherAction, &QAction::triggered, this, &MainWindow::openPortChooser);
    connect(menus_->converterListAction, &QAction::toggled, this, [this](bool wanted) {
        listWanted_ = wanted;
        showConverterList();
    });
    connect(firmwarePage_, &FirmwarePage::programPressed, this, &MainWindow::programPressed);

    connect(portPopup_, &QComboBox::currentIndexChanged, this, [this](int row) {
        session().selectPort(row);
        enableConnect();
    });
    connect(connect_, &QPushButton::clicked, &converters_, &ConverterSet::toggleShown);
    connect(recordBox_, &QCheckBox::toggled, this, [this](bool on) { session().setRecording(on); });
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { session().setFrameLogShown(index == static_cast<int>(PageIndex::RawData)); });
}

void MainWindow::wireConverter(ConverterUnit& unit) {
    // Each converter reads its settings once its link has settled, shown or not.
    connect(&unit.session(), &Session::settled, this, [this, &unit] { linkSettled(unit); });
    faultAlerts_->watch(unit.session());
}

void MainWindow::converterLeaving(ConverterUnit* unit) {
    // Publishing stays with the first converter still there.
    if (!publishing_) return;
    for (std::size_t i = 0; i < converters_.size(); ++i) {
        if (&converters_.unit(i) == unit) continue;
        publishing_->follow(converters_.unit(i).session());
        break;
    }
}

void MainWindow::showConverter(ConverterUnit& unit, bool redraw) {
    shownWiring_ = std::make_unique<QObject>();
    const QObject* context = shownWiring_.get();
    Session& s = unit.session();
    connect(&s, &Session::portListChanged, context,
            [this](const QStringList& rows, int selected) { showPortList(rows, selected); });
    connect(&s, &Session::stateChanged, context, [this](ConnectionState state) { showState(state); });
    connect(&s, &Session::statusRefreshed, context, [this](const qm03::StatusSnapshot& snapshot) { showStatus(snapshot); });
    connect(&s, &Session::baudRateChanged, context, [this](const QString& label) { baudRate_->setText(label); });
    connect(&unit, &ConverterUnit::pagesOpenChanged, context, [this](bool open) { tabs_->setEnabled(open); });
    connect(&unit, &ConverterUnit::busyChanged, context, [this](bool busy) { busy_->setVisible(busy); });

    SettingsEditor* editor = &unit.settingsEditor();
    connect(editor, &SettingsEditor::tableChanged, context, [this, editor] { settingsPage_->showTable(editor->table()); });
    connect(editor, &SettingsEditor::readCompletedChanged, context, [this](bool done) { menus_->offerSave(done); });
    connect(editor, &SettingsEditor::sequenceRunningChanged, context,
            [this](bool running) { settingsPage_->setSequenceRunning(running); });
    connect(editor, &SettingsEditor::progressChanged, context,
            [this](std::optional<int> percent) { settingsPage_->showProgress(percent); });
    connect(editor, &SettingsEditor::notesChanged, context,
            [this](const QString& notes) { settingsPage_->setNotes(notes); });

    qm03engine::FirmwareTranscript* transcript = &unit.firmwareTranscript();
    connect(transcript, &qm03engine::FirmwareTranscript::cleared, context, [this] { firmwarePage_->clearOutput(); });
    connect(transcript, &qm03engine::FirmwareTranscript::appended, context,
            [this](const QString& text) { firmwarePage_->appendOutput(text); });
    connect(transcript, &qm03engine::FirmwareTranscript::progressChanged, context,
            [this](int percent) { firmwarePage_->showProgress(percent); });

    // Only the frame log on screen logs received frames.
    for (std::size_t i = 0; i < converters_.size(); ++i) converters_.unit(i).session().setFrameLogShown(false);
    s.setFrameLogShown(tabs_->currentIndex() == static_cast<int>(PageIndex::RawData));
    rawDataPage_->follow(s.frameLog());
    settingsFiles_->follow(unit.settingsStorage(), *editor);
    if (trends_) trends_->follow(s, unit.trendRecorder());
    if (converterList_) converterList_->select(static_cast<int>(converters_.shownIndex()));
    showTitle();
    if (!redraw) return;

    showPortList(s.portRows(), s.selectedPort());
    showState(s.state());
    baudRate_->setText(s.baudRateLabel().isEmpty() ? tr("Baud Rate") : s.baudRateLabel());
    {
        const QSignalBlocker quiet(recordBox_);
        recordBox_->setChecked(s.isRecording());
    }
    tabs_->setEnabled(unit.pagesOpen());
    busy_->setVisible(unit.busy());
    // What the next refresh would show, from a copy: the record is the session's.
    qm03::ConverterRecord record = s.record();
    showStatus(qm03::computeStatusSnapshot(record, qm03engine::coreLookup));

    settingsPage_->showTable(editor->table());
    settingsPage_->setSequenceRunning(unit.settingsSequenceRunning());
    settingsPage_->showProgress(unit.settingsProgress());
    settingsPage_->setNotes(QString::fromStdString(editor->pending().notesText()));
    menus_->offerSave(editor->readCompleted());

    firmwarePage_->clearOutput();
    firmwarePage_->appendOutput(transcript->text());
    if (const std::optional<int> progress = transcript->progress()) {
        firmwarePage_->showProgress(*progress);
    } else {
        firmwarePage_->hideProgress();
    }
    if (rawDataPage_->isVisible()) rawDataPage_->copyLog();
}

void MainWindow::showConverterList() {
    const bool wanted = listWanted_ && converters_.size() > 1;
    if (!wanted && !listDock_) return;
    if (!listDock_) {
        // Beside the content area, which keeps its size and places: the window widens.
        listDock_ = new QDockWidget(tr("Converters"), this);
        listDock_->setObjectName(QStringLiteral("converterListDock"));
        listDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
        listDock_->setAllowedAreas(Qt::RightDockWidgetArea);
        converterList_ = new ConverterList(listDock_);
        listDock_->setWidget(converterList_);
        addDockWidget(Qt::RightDockWidgetArea, listDock_);
        connect(converterList_, &ConverterList::rowChosen, this,
                [this](int row) { converters_.show(static_cast<std::size_t>(row)); });
        benchControl_ = new BenchControl(converters_, *converterList_, *settingsFiles_, env_, this);
    }
    converterList_->setRowCount(static_cast<int>(converters_.size()));
    for (std::size_t i = 0; i < converters_.size(); ++i) {
        converterList_->showRow(static_cast<int>(i), converters_.row(i));
    }
    benchControl_->showRows();
    converterList_->select(static_cast<int>(converters_.shownIndex()));
    listDock_->setVisible(wanted);
}

void MainWindow::showConverterRow(ConverterUnit* unit) {
    const int index = converters_.indexOf(unit);
    if (converterList_ && index >= 0 && index < converterList_->rowCount()) {
        converterList_->showRow(index, converters_.row(static_cast<std::size_t>(index)));
    }
    if (unit == &shownConverter()) showTitle();
}

// With several converters the title names the one shown.
void MainWindow::showTitle() {
    QString title = programTitle();
    if (converters_.size() > 1) {
        const ConverterUnit& unit = shownConverter();
        const QString name = unit.displayName();
        const QString port = unit.portName();
        const QString converter = name == port ? port : tr("%1 on %2").arg(name, port);
        title = converter + QStringLiteral(" – ") + programTitle();
    }
    if (title != windowTitle()) setWindowTitle(title);
}

// A port another converter holds is not offered for this one.
void MainWindow::markTakenPorts() {
    auto* model = qobject_cast<QStandardItemModel*>(portPopup_->model());
    if (!model) return;
    const std::vector<bool> taken = converters_.size() > 1 ? converters_.takenPortRows() : std::vector<bool>{};
    for (int row = 0; row < model->rowCount(); ++row) {
        const bool offered = static_cast<std::size_t>(row) >= taken.size() || !taken[static_cast<std::size_t>(row)];
        QStandardItem* item = model->item(row);
        if (item && item->isEnabled() != offered) item->setEnabled(offered);
    }
}

void MainWindow::programPressed() {
    ConverterUnit& unit = shownConverter();
    if (unit.firmwareRun().isRunning()) return;
    const QString path = firmwarePage_->firmwarePath();
    // A broken file is refused while the converter still has its firmware and the port.
    if (const QString refusal = qm03engine::firmwareFileRefusal(path); !refusal.isEmpty()) {
        unit.firmwareTranscript().refuse(refusal);
        return;
    }
    unit.firmwareRun().start(path);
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
    if (converters_.size() > 1) markTakenPorts();
    enableConnect();
}

void MainWindow::enableConnect() { connect_->setEnabled(portPopup_->currentIndex() >= 0 && !session().isFlashing()); }

void MainWindow::showState(ConnectionState state) {
    // Waiting for a vanished device counts as connected: Disconnect stops the waiting.
    const bool connected = qm03::linkWanted(state);
    connect_->setText(connected ? tr("Disconnect") : tr("Connect"));
    enableConnect();
    portPopup_->setEnabled(!connected);
    recordBox_->setEnabled(connected);
    baudRate_->setToolTip(state == ConnectionState::WaitingForDevice
                              ? tr("The converter's serial device %1 is gone: the adapter was unplugged "
                                               "or the converter switched off. The link comes back by itself when it "
                                               "is plugged in again; press Disconnect to stop waiting.")
                                    .arg(session().devicePath())
                              : QString());
}

void MainWindow::showStatus(const qm03::StatusSnapshot& snapshot) {
    statusPage_->showStatus(snapshot);
    firmware_->setText(QString::fromStdString(snapshot.firmware));
    serial_->setText(QString::fromStdString(snapshot.serial));
}

// The pages are open by now (the converter's own signal); Read Settings is pressed as
// the user would for the converter shown.
void MainWindow::linkSettled(ConverterUnit& unit) {
    if (&unit == &shownConverter()) {
        settingsPage_->pressRead();
    } else {
        unit.settingsEditor().startRead();
    }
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
    if (!closeAllowed_ && anyProgramming()) {
        event->ignore();
        askBeforeClosing();
        return;
    }
    converters_.shutDown();
    event->accept();
    QCoreApplication::exit(0);
}

void MainWindow::askBeforeClosing() {
    if (closeQuestion_) {
        closeQuestion_->raise();
        return;
    }
    auto* question = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                     tr("A firmware update is running. Closing now interrupts it and can "
                                                    "leave the converter without working firmware."),
                                     QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("closeDuringFlashQuestion"));
    QPushButton* keep = question->addButton(tr("Keep Running"), QMessageBox::RejectRole);
    QPushButton* closeAnyway = question->addButton(tr("Close Anyway"), QMessageBox::DestructiveRole);
    question->setDefaultButton(keep);
    question->setEscapeButton(keep);
    connect(question, &QMessageBox::finished, this, [this, question, closeAnyway] {
        question->deleteLater();
        if (question->clickedButton() == closeAnyway) this->closeAnyway();
    });
    closeQuestion_ = question;
    question->open();
}

bool MainWindow::anyProgramming() const {
    for (std::size_t i = 0; i < converters_.size(); ++i) {
        if (converters_.unit(i).firmwareRun().isProgramming()) return true;
    }
    return false;
}

void MainWindow::closeAnyway() {
    closeAllowed_ = true;
    if (closeQuestion_) closeQuestion_->deleteLater();
    std::vector<FirmwareRun*> programming;
    for (std::size_t i = 0; i < converters_.size(); ++i) {
        if (converters_.unit(i).firmwareRun().isProgramming()) programming.push_back(&converters_.unit(i).firmwareRun());
    }
    if (programming.empty()) {
        close();
        return;
    }
    // Each programmer is stopped as its run's guard stops it; the last one's last words
    // close the window.
    auto left = std::make_shared<std::size_t>(programming.size());
    for (FirmwareRun* run : programming) {
        connect(run, &FirmwareRun::verdict, this, [this, left] {
            if (--*left == 0) close();
        }, Qt::SingleShotConnection);
        run->interrupt();
    }
}

}  // namespace qm03app
