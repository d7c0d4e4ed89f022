// The program's one window: the menu bar, the top strip (port, Connect, Record, the
// converter's identity) and the tab panel with its four pages, and beside them, once
// several converters are connected, the list of converters. It wires what the user does
// to the converter shown, and what that converter's session reports to the pages.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

#include "app/environment.h"
#include "engine/converter_set.h"
#include "engine/plugins.h"

class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QMessageBox;
class QPushButton;
class QTabWidget;

namespace qm03app {

// The window shows the engine's session, settings editor and firmware run.
using qm03engine::ConnectionState;
using qm03engine::ConverterSet;
using qm03engine::ConverterUnit;
using qm03engine::FirmwareRun;
using qm03engine::Session;
using qm03engine::SettingsEditor;

class BenchControl;
class ConverterList;
class FaultAlerts;
class FirmwarePage;
class MainMenuBar;
class PortChooser;
class ProgressWheel;
class Publishing;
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

    // Every converter connected; the pages show one of them.
    ConverterSet& converters() { return converters_; }
    // The converter shown, and its parts.
    ConverterUnit& shownConverter() { return converters_.shown(); }
    Session& session() { return shownConverter().session(); }
    SettingsEditor& settingsEditor() { return shownConverter().settingsEditor(); }
    FirmwareRun& firmwareRun() { return shownConverter().firmwareRun(); }
    MainMenuBar& menus() { return *menus_; }
    StatusPage& statusPage() { return *statusPage_; }
    SettingsPage& settingsPage() { return *settingsPage_; }
    SettingsFiles& settingsFiles() { return *settingsFiles_; }
    FirmwarePage& firmwarePage() { return *firmwarePage_; }
    RawDataPage& rawDataPage() { return *rawDataPage_; }
    // A window of its own, shown from the View menu; made the first time it is needed,
    // from its plugin. Null, once the user has been told why, when that cannot be loaded.
    TrendsWindow* trends();
    // Made the first time it is needed, from its plugin; when that cannot be loaded,
    // one that only keeps the settings and says why nothing is published.
    Publishing& publishing();
    FaultAlerts& faultAlerts() { return *faultAlerts_; }
    // Opened from the File menu, without waiting on it; null while not open.
    PublishingDialog* publishingDialog() const;
    void openPublishingDialog();
    // File › Connect another converter…, opened without waiting on it; null before.
    PortChooser* portChooser() const;
    void openPortChooser();
    // Made when a second converter connects; null before.
    ConverterList* converterList() const { return converterList_; }
    // The bench's jobs, made with the list; null before.
    BenchControl* benchControl() const { return benchControl_; }
    // Publishing and the fault alerts as saved; not done by the constructor, so a
    // window made in a test leaves the user's settings alone. Publishing's plugin is
    // loaded only when the settings publish.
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

    // What every converter needs from the window, and what it stops needing when it goes.
    void wireConverter(ConverterUnit& unit);
    void converterLeaving(ConverterUnit* unit);
    // The pages, the top strip, Trends and the Raw Data page follow `unit` from now on.
    // `redraw`: show at once what it holds (not for the first converter, which the
    // controls' design-time state already shows).
    void showConverter(ConverterUnit& unit, bool redraw = true);
    void showConverterList();
    void showConverterRow(ConverterUnit* unit);
    void showTitle();
    void markTakenPorts();

    void showPortList(const QStringList& rows, int selected);
    void showState(ConnectionState state);
    void showStatus(const qm03::StatusSnapshot& snapshot);
    void linkSettled(ConverterUnit& unit);
    void programPressed();
    // Connect is enabled while a port is selected, except during a firmware run.
    void enableConnect();
    bool anyProgramming() const;
    // Asks before a close would interrupt a firmware run.
    void askBeforeClosing();

    Environment env_;
    QString catalogueProblem_;  // a catalogue file that could not be read
    qm03engine::Plugin publishingPlugin_;
    qm03engine::Plugin trendsPlugin_;
    ConverterSet converters_;
    // The context of every connection to the converter shown: replaced to let go of it.
    std::unique_ptr<QObject> shownWiring_;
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
    QDockWidget* listDock_ = nullptr;
    BenchControl* benchControl_ = nullptr;
    ConverterList* converterList_ = nullptr;
    bool listWanted_ = true;  // View › Converter List
    std::unique_ptr<TrendsWindow> trends_;
    Publishing* publishing_ = nullptr;
    FaultAlerts* faultAlerts_ = nullptr;
    QPointer<PublishingDialog> publishingDialog_;
    QPointer<PortChooser> portChooser_;
    QPointer<QMessageBox> closeQuestion_;
    bool closeAllowed_ = false;
};

}  // namespace qm03app
