// The program's one window: the menu bar, the top strip (port, Connect, Record, the
// converter's identity) and the tab panel with its four pages. It wires what the user
// does to the session, and what the session reports to the pages.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

#include "app/environment.h"
#include "engine/firmware_run.h"
#include "engine/session.h"
#include "engine/settings_editor.h"
#include "engine/settings_storage.h"
#include "engine/trend_recorder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTabWidget;

namespace qm03app {

// The window shows the engine's session, settings editor and firmware run.
using qm03engine::ConnectionState;
using qm03engine::FirmwareRun;
using qm03engine::Session;
using qm03engine::SettingsEditor;

class FaultAlerts;
class FirmwarePage;
class MainMenuBar;
class ProgressWheel;
class PublishingControl;
class PublishingDialog;
class RawDataPage;
class SettingsFiles;
class SettingsPage;
class StatusPage;
class TrendsWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize contentSize{722, 748};
    enum class PageIndex { Status, Settings, Firmware, RawData };

    explicit MainWindow(Environment environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Closes the window; a firmware run in progress is interrupted first, as its own
    // guard would, and the window closes once the programmer has stopped. What the
    // question's "Close Anyway" and SIGTERM, SIGINT and SIGHUP do.
    void closeAnyway();

    Session& session() { return session_; }
    MainMenuBar& menus() { return *menus_; }
    StatusPage& statusPage() { return *statusPage_; }
    SettingsPage& settingsPage() { return *settingsPage_; }
    SettingsEditor& settingsEditor() { return *settingsEditor_; }
    SettingsFiles& settingsFiles() { return *settingsFiles_; }
    FirmwarePage& firmwarePage() { return *firmwarePage_; }
    FirmwareRun& firmwareRun() { return *firmwareRun_; }
    RawDataPage& rawDataPage() { return *rawDataPage_; }
    // A window of its own, shown from the View menu; made the first time it is needed.
    TrendsWindow& trends();
    PublishingControl& publishing() { return *publishing_; }
    FaultAlerts& faultAlerts() { return *faultAlerts_; }
    // Opened from the File menu, without waiting on it; null while not open.
    PublishingDialog* publishingDialog() const;
    void openPublishingDialog();
    // Publishing and the fault alerts as saved; not done by the constructor, so a
    // window made in a test leaves the user's settings alone.
    void startSavedPublishing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildTopStrip();
    void buildPages();
    void wireUp();
    void placePageControls() const;

    void showPortList(const QStringList& rows, int selected);
    void showState(ConnectionState state);
    void showStatus(const qm03::StatusSnapshot& snapshot);
    void linkSettled();
    // Connect is enabled while a port is selected, except during a firmware run.
    void enableConnect();
    // Asks before a close would interrupt a firmware run.
    void askBeforeClosing();

    Environment env_;
    Session session_;
    MainMenuBar* menus_ = nullptr;
    QWidget* content_ = nullptr;

    QLabel* picture_ = nullptr;
    QComboBox* portPopup_ = nullptr;
    QPushButton* connect_ = nullptr;
    QCheckBox* recordBox_ = nullptr;
    QLabel* firmware_ = nullptr;
    QLabel* serial_ = nullptr;
    QLabel* driverLink_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* baudRate_ = nullptr;
    ProgressWheel* busy_ = nullptr;

    StatusPage* statusPage_ = nullptr;
    SettingsPage* settingsPage_ = nullptr;
    FirmwarePage* firmwarePage_ = nullptr;
    RawDataPage* rawDataPage_ = nullptr;
    SettingsFiles* settingsFiles_ = nullptr;
    // The engine's parts beside the session.
    std::unique_ptr<SettingsEditor> settingsEditor_;
    std::unique_ptr<qm03engine::SettingsStorage> settingsStorage_;
    std::unique_ptr<FirmwareRun> firmwareRun_;
    qm03engine::TrendRecorder trendRecorder_;
    std::unique_ptr<TrendsWindow> trends_;
    PublishingControl* publishing_ = nullptr;
    FaultAlerts* faultAlerts_ = nullptr;
    QPointer<PublishingDialog> publishingDialog_;
    QPointer<QMessageBox> closeQuestion_;
    QString catalogueProblem_;  // a catalogue file that could not be read
    bool closeAllowed_ = false;
};

}  // namespace qm03app
