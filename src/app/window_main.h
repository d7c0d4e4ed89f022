// The program's one window: every control, the serial port, the eight timers and
// the converter record, with the event handlers that tie them together. Behaviour
// is computed in the Qt-free core; these handlers copy results into the controls.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QSerialPort>
#include <QTimer>

#include <array>
#include <utility>
#include <vector>

#include "app/environment.h"
#include "app/serial_port_link.h"
#include "link/frame_log.h"
#include "link/link_step.h"
#include "link/record.h"
#include "log/status_log.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qm03app {

class Lamp;
class MainMenuBar;
class ProgressWheel;

// The status log's message box, shown through the window's message boxes.
class LogMessages : public qm03::LogMessageBox {
public:
    explicit LogMessages(MessageBoxes& messages) : messages_(messages) {}
    void show(const std::string& text) override;

private:
    MessageBoxes& messages_;
};

class WindowMain : public QMainWindow, public qm03::LinkWindow, public qm03::FrameLog {
    Q_OBJECT
public:
    static constexpr int contentWidth = 722;
    static constexpr int contentHeight = 748;
    static constexpr int statusPage = 0;
    static constexpr int settingsPage = 1;
    static constexpr int firmwarePage = 2;
    static constexpr int rawDataPage = 3;

    explicit WindowMain(WindowEnvironment environment, QWidget* parent = nullptr);
    ~WindowMain() override;

    // The converter record; the link writes it, the displays read it.
    qm03::ConverterRecord record;

    // Connected while the port popup is disabled.
    bool isConnected() const;
    const WindowEnvironment& environment() const { return env_; }
    MainMenuBar& menus() { return *MainMenuBar_; }

    // ---- Controls, in creation order ----
    QLabel* Canvas1 = nullptr;
    QTimer PortListUpdater;
    QComboBox* SerialPortsPopupMenu = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* ConnectButton = nullptr;
    QCheckBox* CheckBoxLog = nullptr;
    QTimer TimerLog;
    QTimer TimerLectEEPROM;
    QTimer TimerEcrEEPROM;
    QLabel* Firmware_label = nullptr;
    QLabel* Serial_number_label = nullptr;
    QTimer TempoSettings;
    QLabel* Label3 = nullptr;
    QTabWidget* TabPanel1 = nullptr;
    QLabel* LabelName_Uin = nullptr;
    QLabel* LabelName_Uout_1 = nullptr;
    QLabel* LabelName_Iout_1 = nullptr;
    QLabel* LabelName_Pout = nullptr;
    QLabel* LabelName_T = nullptr;
    QLabel* LabelName_RPM = nullptr;
    QLabel* LabelValue_Uin = nullptr;
    QLabel* LabelValue_Uout_1 = nullptr;
    QLabel* LabelValue_Iout_1 = nullptr;
    QTableWidget* Listbox1 = nullptr;
    QTableWidget* Listbox2 = nullptr;
    QPushButton* PushButton_Read_EEPROM = nullptr;
    QPushButton* PushButton_Write_EEPROM = nullptr;
    QLabel* LabelName_Uout_ = nullptr;
    QLabel* LabelName_Iout_2 = nullptr;
    QLabel* LabelValue_Iout_2 = nullptr;
    QLabel* LabelValue_Uout_2 = nullptr;
    QLabel* LabelValue_RPM = nullptr;
    QLabel* LabelValue_T = nullptr;
    QLabel* LabelValue_Pout = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPlainTextEdit* TextArea2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    Lamp* Oval_def0 = nullptr;
    Lamp* Oval_def1 = nullptr;
    Lamp* Oval_def2 = nullptr;
    Lamp* Oval_def3 = nullptr;
    Lamp* Oval_def4 = nullptr;
    Lamp* Oval_def5 = nullptr;
    QLabel* Label_def0 = nullptr;
    QLabel* Label_def5 = nullptr;
    QLabel* Label_def4 = nullptr;
    QLabel* Label_def3 = nullptr;
    QLabel* Label_def2 = nullptr;
    QLabel* Label_def1 = nullptr;
    Lamp* Oval_infoLED = nullptr;
    QLabel* Label_infoLED = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* TextArea1 = nullptr;
    QLabel* Label_Version = nullptr;
    QPushButton* PushButton_FW_Selection = nullptr;
    QPushButton* PushButton_FW_Program = nullptr;
    QPlainTextEdit* OutputField = nullptr;
    QLineEdit* TextField_FW_Path = nullptr;
    SerialPortLink SerialConnection1;
    QTimer Timer_shell;
    QLabel* LabelUSBBaudRate = nullptr;
    ProgressWheel* ProgressWheel1 = nullptr;
    QTimer Timer_Refresh_Data;
    QTimer TimerReceptionRS232;

    // The seven lamps and their labels by row: def0 to def5, then infoLED.
    std::array<Lamp*, 7> lamps() const;
    std::array<QLabel*, 7> lampLabels() const;
    // The eight value labels of the "Status" page, Uin first, RPM last.
    std::array<QLabel*, 8> valueLabels() const;
    // Factory mode: "eeprom_usine.txt" is in the resources folder.
    bool factoryMode() const;
    // One column of the raw values table as text, rows 0 to 41.
    std::vector<std::string> rawTableColumn(int column) const;

    // ---- Event handlers ----
    // Port discovery and connection
    void PortListUpdater_Action();
    void SerialPortsPopupMenu_Change();
    void ConnectButton_Action();
    void SerialConnection1_Error(QSerialPort::SerialPortError error);
    // Link
    void SerialConnection1_DataReceived();
    void TimerReceptionRS232_Action();
    void TempoSettings_Action();
    void Timer_Refresh_Data_Action();
    void Wait(int milliseconds);
    // Status page and raw data
    void refreshData();
    void Listbox1_Open();
    // Settings page
    void Listbox2_Open();
    void Listbox2_CellTextChange(int row, int column);
    bool Listbox2_CellClick(int row, int column, int x, int y);
    void PushButton_Read_EEPROM_Action();
    void PushButton_Write_EEPROM_Action();
    void TimerLectEEPROM_Action();
    void TimerEcrEEPROM_Action();
    // Status log
    void TimerLog_Action();
    // Firmware page
    void PushButton_FW_Selection_Action();
    void PushButton_FW_Program_Action();
    void TextField_FW_Path_Open();
    void TextField_FW_Path_DropObject(const QMimeData& item, Qt::DropAction action);
    void Timer_shell_Action();
    // Window details
    void Label_Version_Open();
    bool Label3_MouseDown();
    void Label3_MouseEnter();
    void Label3_MouseExit();
    void Event_Open();
    void Event_Close();

    // ---- qm03::LinkWindow ----
    bool rawDataTabSelected() const override;
    void restartSettlingTimer() override;
    void setBaudRateLabel(const std::string& text) override;

    // ---- qm03::FrameLog: entries go to frameLog, shown in TextArea1 ----
    void putAtTop(std::string_view entry) override;
    void putReceivedAtTop(std::string_view entry) override;
    qm03::FrameLogText frameLog;
    // Copies the frame log into TextArea1 when it changed since the last copy.
    void showFrameLog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Construction, in the controls' creation order.
    void buildControls();
    void buildTopStrip();
    void buildPages();
    void hookUpEvents();
    // Places a control given in content-area coordinates inside its parent, which may
    // be a tab page or the group box, and keeps the rectangle for when the tab panel
    // lays its pages out.
    template <typename Control>
    Control* place(Control* control, int left, int top, int width, int height) {
        placeWidget(control, QRect(left, top, width, height));
        return control;
    }
    void placeWidget(QWidget* control, const QRect& contentRect);
    void placeInParents();
    qm03::LinkContext linkContext();

    WindowEnvironment env_;
    MainMenuBar* MainMenuBar_ = nullptr;
    QWidget* content_ = nullptr;
    std::array<QWidget*, 4> pages_{};
    std::vector<std::pair<QWidget*, QRect>> designRects_;
    bool frameLogChanged_ = false;
    LogMessages logMessages_{env_.messages};
    qm03::StatusLog statusLog_{logMessages_};
};

}  // namespace qm03app
