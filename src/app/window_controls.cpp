// Building the window's controls with their design-time settings, in creation order
// (a control created later lies on top of one it overlaps), and hooking up events.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

#include <initializer_list>

#include "app/lamp.h"
#include "app/progress_wheel.h"
#include "app/window_main.h"

namespace qm03app {

namespace {

// Layout sizes are in points and map one to one onto logical pixels; font sizes
// follow the same scale so the texts fit the boxes they were laid out in.
QFont systemFont(int points, bool bold = false, bool italic = false) {
    // The family comes from the application font, and setPixelSize rather than setPointSize makes
    // the number a size in logical pixels. That way it matches the layout's pixel boxes and
    // ignores the screen's dots per inch.
    QFont font = QApplication::font();
    font.setPixelSize(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont typewriterFont(int points) {
    // The two families are tried in order, and the TypeWriter style hint picks a fixed-width face
    // when neither is installed. The result is always bold, so every digit takes the same width in
    // the value labels.
    QFont font;
    font.setFamilies({QStringLiteral("Lucida Sans Typewriter"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(points);
    font.setBold(true);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour, QPalette::ColorRole role = QPalette::WindowText) {
    QPalette palette = widget->palette();
    // All three colour groups get the colour, so it holds while the window is inactive and while
    // the widget is disabled. The status page labels sit in TabPanel1, which stays disabled until
    // the settling timer fires after connecting, and they would otherwise show the style's
    // disabled colour.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

void setTextAreaColours(QPlainTextEdit* area, const QColor& text, const QColor& base) {
    // Text colours the characters and Base colours the area's background.
    setTextColour(area, text, QPalette::Text);
    setTextColour(area, base, QPalette::Base);
}

QLabel* makeLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPlainTextEdit* makeTextArea(QWidget* parent) {
    auto* area = new QPlainTextEdit(parent);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A vertical bar that is always there keeps the width left for text constant, so lines do not
    // rewrap when the content first outgrows the view.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return area;
}

// Column widths in percent of the visible width; 0 hides a column.
void setColumnWidths(QTableWidget* table, std::initializer_list<int> percents) {
    // The table gets exactly as many columns as percents are given. This must run after place,
    // because it reads the table's placed width.
    table->setColumnCount(static_cast<int>(percents.size()));
    // The frame counts twice (left and right), and the always-on vertical scroll bar is taken off.
    // For Listbox1, 307 wide, with a frame of 1 and a bar hint of 15, usable is 290; 50, 15 and 35
    // percent give 145, 43 and 101, with integer division dropping the fraction.
    const int usable =
        table->width() - 2 * table->frameWidth() - table->verticalScrollBar()->sizeHint().width();
    int column = 0;
    for (int percent : percents) {
        // A hidden column still exists, so its cells can hold data. The stretched last section
        // absorbs the pixels the truncation leaves over.
        table->setColumnHidden(column, percent == 0);
        if (percent > 0) table->setColumnWidth(column, usable * percent / 100);
        ++column;
    }
}

QTableWidget* makeListbox(QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setVisible(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(true);
    // Sorting stays off so rows keep the order they were filled in; rawTableColumn pairs column 0
    // and column 2 of Listbox1 by row.
    table->setSortingEnabled(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No click or key starts an edit; cells change only through code.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

// The product picture, loaded from the resources folder on first use and kept.
const QPixmap& productPicture(qm03::ResourcesFolder& resources) {
    // The function-local static is built on the first call only, so later calls return the same
    // pixmap and ignore their argument. A missing or unreadable file gives a null pixmap, which
    // buildTopStrip checks.
    static const QPixmap picture(
        QDir(QString::fromStdString(resources.path())).filePath(QStringLiteral("QM03112.png")));
    return picture;
}

constexpr QColor valueColour{90, 145, 168};
constexpr QColor amber{255, 204, 102};

}  // namespace

void WindowMain::buildControls() {
    // buildTopStrip creates the tab pages that buildPages fills. hookUpEvents runs last because it
    // connects to widgets that both of them create.
    buildTopStrip();
    buildPages();
    hookUpEvents();
}

void WindowMain::buildTopStrip() {
    QWidget* top = content_;

    // Canvas1->size() below reads the size this call gave the label.
    Canvas1 = place(new QLabel(top), 31, 46, 179, 73);
    Canvas1->setAlignment(Qt::AlignCenter);
    const QPixmap& picture = productPicture(env_.resources);
    if (!picture.isNull()) {
        const qreal ratio = qApp->devicePixelRatio();
        // Scaling to device pixels and then tagging the pixmap with the ratio keeps the picture
        // sharp on high-density screens. At ratio 2 the picture is fitted into 358 by 146 pixels
        // and drawn in the 179 by 73 label.
        QPixmap shown = picture.scaled(Canvas1->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(ratio);
        Canvas1->setPixmap(shown);
    }

    // Polling starts before the popup exists, but a timer fires only from the event loop, after
    // construction ends. ConnectButton_Action stops the poll on connect and restarts it on
    // disconnect.
    PortListUpdater.setInterval(500);
    PortListUpdater.setSingleShot(false);
    PortListUpdater.start();

    SerialPortsPopupMenu = place(new QComboBox(top), 119, 21, 201, 20);

    Label1 = place(makeLabel(top, QStringLiteral("Serial Port")), 43, 21, 75, 20);

    ConnectButton = place(new QPushButton(QStringLiteral("Connect"), top), 332, 21, 98, 20);
    // It stays disabled until the popup has a current row; SerialPortsPopupMenu_Change switches
    // it.
    ConnectButton->setEnabled(false);
    ConnectButton->setDefault(true);

    CheckBoxLog = place(new QCheckBox(QStringLiteral("Record"), top), 621, 22, 89, 20);
    // ConnectButton_Action enables it only while connected.
    CheckBoxLog->setEnabled(false);
    CheckBoxLog->setToolTip(QStringLiteral("Log the status at 1Hz in folder \\My Documents"));

    TimerLog.setInterval(500);
    TimerLog.setSingleShot(false);
    // It runs from startup whether or not a port is open; TimerLog_Action passes the connection
    // state and the Record box to the status log on every tick.
    TimerLog.start();
    // The two settings timers are set up here but not started.
    TimerLectEEPROM.setInterval(400);
    TimerLectEEPROM.setSingleShot(false);
    TimerEcrEEPROM.setInterval(600);
    TimerEcrEEPROM.setSingleShot(false);

    Firmware_label = place(makeLabel(top, QStringLiteral("firmware version")), 300, 82, 364, 20);
    Serial_number_label = place(makeLabel(top, QStringLiteral("Serial #")), 300, 61, 364, 20);

    // ConnectButton_Action starts this single-shot timer, and 5.5 s later TempoSettings_Action
    // enables the tabs and clicks Read Settings.
    TempoSettings.setInterval(5500);
    TempoSettings.setSingleShot(true);

    Label3 = place(makeLabel(top, QStringLiteral("Download drivers")), 442, 22, 117, 20);
    Label3->setFont(systemFont(9));
    setTextColour(Label3, QColor(0, 0, 254));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);

    TabPanel1 = place(new QTabWidget(top), 4, 119, 714, 625);
    // The names follow the tab order given by the page indices statusPage, settingsPage,
    // firmwarePage and rawDataPage.
    const char* pageNames[] = {"Status", "Settings", "Firmware", "Raw Data"};
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // Each page has no parent until addTab hands it to the tab widget.
        pages_[i] = new QWidget;
        TabPanel1->addTab(pages_[i], QString::fromLatin1(pageNames[i]));
        // The window's event filter sees each page's events.
        pages_[i]->installEventFilter(this);
    }
    TabPanel1->setCurrentIndex(statusPage);
    // The tabs stay disabled until the settling timer fires after a connection.
    TabPanel1->setEnabled(false);
}

void WindowMain::buildPages() {
    QWidget* status = pages_[statusPage];
    QWidget* settings = pages_[settingsPage];
    QWidget* firmware = pages_[firmwarePage];
    QWidget* rawData = pages_[rawDataPage];

    const auto nameLabel = [&](const char* caption, int top) {
        QLabel* label = place(makeLabel(status, QString::fromUtf8(caption)), 111, top, 180, 34);
        label->setFont(systemFont(16));
        return label;
    };
    const auto valueLabel = [&](const char* text, int top) {
        // Value labels start at x 272, overlapping the right end of the names (111 + 180 = 291);
        // created later, they lie on top. Right alignment lines the digits up at x 359 whatever
        // their count.
        QLabel* label = place(makeLabel(status, QString::fromLatin1(text)), 272, top, 87, 34);
        label->setFont(typewriterFont(24));
        setTextColour(label, valueColour);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };

    LabelName_Uin = nameLabel("Input Voltage [V]", 199);
    LabelName_Uout_1 = nameLabel("Output Voltage 1 [V]", 231);
    LabelName_Iout_1 = nameLabel("Output Current 1 [A]", 263);
    LabelName_Pout = nameLabel("Power [W]", 358);
    LabelName_T = nameLabel("Box temperature [°C]", 390);
    LabelName_RPM = nameLabel("RPM", 422);
    LabelValue_Uin = valueLabel("00,00", 195);
    LabelValue_Uout_1 = valueLabel("0", 227);
    LabelValue_Iout_1 = valueLabel("0", 259);

    // Listbox1 starts hidden. TimerLog_Action reads its visibility as factory mode, and its
    // columns 0 and 2 as names and values.
    Listbox1 = place(makeListbox(status), 401, 157, 307, 363);
    Listbox1->setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnWidths(Listbox1, {50, 15, 35});
    Listbox1->hide();

    Listbox2 = place(makeListbox(settings), 197, 157, 513, 475);
    Listbox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Of the nine columns only 2, 7 and 8 are shown, at 65, 10 and 25 percent, which add up to the
    // whole usable width. Extended selection lets several rows be picked at once.
    setColumnWidths(Listbox2, {0, 0, 65, 0, 0, 0, 0, 10, 25});

    PushButton_Read_EEPROM = place(new QPushButton(QStringLiteral("Read Settings"), settings), 50, 185, 112, 20);
    PushButton_Write_EEPROM = place(new QPushButton(QStringLiteral("Write Settings"), settings), 50, 217, 112, 20);

    LabelName_Uout_ = nameLabel("Output Voltage 2 [V]", 294);
    LabelName_Iout_2 = nameLabel("Output Current 2 [A]", 326);
    LabelValue_Iout_2 = valueLabel("0", 322);
    LabelValue_Uout_2 = valueLabel("0", 290);
    LabelValue_RPM = valueLabel("0", 419);
    LabelValue_T = valueLabel("00,00", 387);
    LabelValue_Pout = valueLabel("0", 355);

    ProgressBar1 = place(new QProgressBar(settings), 50, 245, 112, 20);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(50);
    ProgressBar1->hide();

    TextArea2 = place(makeTextArea(settings), 56, 281, 100, 100);
    setTextAreaColours(TextArea2, Qt::black, Qt::white);
    TextArea2->hide();

    GroupBox1 = place(new QGroupBox(QStringLiteral("Warnings and Errors"), status), 17, 520, 686, 189);

    const auto lamp = [&](int top) {
        Lamp* oval = place(new Lamp(GroupBox1), 44, top, 22, 22);
        oval->hide();
        return oval;
    };
    const auto lampLabel = [&](const char* text, int top) {
        QLabel* label = place(makeLabel(GroupBox1, QString::fromLatin1(text)), 78, top, 611, 20);
        label->hide();
        return label;
    };
    // Six fault lamps, def0 to def5, come first, then the info lamp, each with a label at the same
    // height. They are 23 pixels apart (22 for the info row), and all start hidden.
    Oval_def0 = lamp(542);
    Oval_def1 = lamp(565);
    Oval_def2 = lamp(588);
    Oval_def3 = lamp(611);
    Oval_def4 = lamp(634);
    Oval_def5 = lamp(657);
    Label_def0 = lampLabel("def0", 542);
    Label_def5 = lampLabel("def5", 657);
    Label_def4 = lampLabel("def4", 634);
    Label_def3 = lampLabel("def3", 611);
    Label_def2 = lampLabel("def2", 588);
    Label_def1 = lampLabel("def1", 565);
    Oval_infoLED = lamp(679);
    Label_infoLED = lampLabel("def5", 679);

    // The caution text sits at the bottom of the settings page and wraps within 452 pixels.
    Label2 = place(makeLabel(settings,
                             QStringLiteral("! CAUTION : change the settings at your own risk !\n"
                                            "! OVERCHARGING a battery can lead to FIRE or explosion, make sure the "
                                            "settings are compatible with your batteries.\n"
                                            "! UNDERCHARGING can lead to prematured aging and sulfation.\n"
                                            "Please refer to battery datasheet to select the right voltage values.")),
                   162, 644, 452, 90);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text is red in every colour group, so it stays red while the tab panel is disabled.
    setTextColour(Label2, QColor(255, 0, 0));

    TextArea1 = place(makeTextArea(rawData), 4, 179, 714, 531);
    // The area is read-only; showFrameLog replaces its whole text whenever the frame log has
    // changed.
    TextArea1->setReadOnly(true);
    setTextAreaColours(TextArea1, amber, Qt::black);

    Label_Version = place(makeLabel(status, QString()), 20, 713, 682, 31);
    Label_Version->setFont(systemFont(11));
    Label_Version->setAlignment(Qt::AlignCenter);

    PushButton_FW_Selection =
        place(new QPushButton(QStringLiteral("Firmware Selection"), firmware), 87, 172, 136, 20);
    PushButton_FW_Program = place(new QPushButton(QStringLiteral("Program"), firmware), 337, 246, 80, 20);
    PushButton_FW_Program->setEnabled(false);

    OutputField = place(makeTextArea(firmware), 4, 309, 714, 406);
    OutputField->setReadOnly(true);
    // This turns off the focus ring macOS draws around a focused text field.
    OutputField->setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextAreaColours(OutputField, amber, Qt::black);

    TextField_FW_Path = place(new QLineEdit(firmware), 230, 171, 480, 22);
    TextField_FW_Path->setReadOnly(true);
    TextField_FW_Path->setPlaceholderText(QStringLiteral("drop .hex file here"));
    TextField_FW_Path->setAlignment(Qt::AlignRight);
    TextField_FW_Path->setMaxLength(300);
    TextField_FW_Path->setAcceptDrops(false);  // until its creation handler registers the file type
    // Text and Base are set for all three colour groups, so the read-only field keeps black on
    // white in every state.
    setTextColour(TextField_FW_Path, Qt::black, QPalette::Text);
    setTextColour(TextField_FW_Path, Qt::white, QPalette::Base);

    // SerialConnection1 is a member, set up by its own constructor.

    Timer_shell.setInterval(100);
    // This 100 ms repeating timer is not started here; Timer_shell_Action handles its ticks.
    Timer_shell.setSingleShot(false);

    // The label is parented to content_, the top strip, though it is built here; setBaudRateLabel
    // changes its text.
    LabelUSBBaudRate = place(makeLabel(content_, QStringLiteral("Baud Rate")), 576, 77, 114, 20);
    LabelUSBBaudRate->setFont(systemFont(8, false, true));
    LabelUSBBaudRate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // ConnectButton_Action shows the wheel on connect and hides it on disconnect.
    ProgressWheel1 = place(new ProgressWheel(content_), 573, 16, 43, 32);
    ProgressWheel1->hide();

    // The 250 ms refresh runs only while connected. The 10 ms reception timer is started by
    // arriving bytes and stops itself once none are left or the port is closed.
    Timer_Refresh_Data.setInterval(250);
    Timer_Refresh_Data.setSingleShot(false);
    TimerReceptionRS232.setInterval(10);
    TimerReceptionRS232.setSingleShot(false);
}

void WindowMain::hookUpEvents() {
    connect(&PortListUpdater, &QTimer::timeout, this, &WindowMain::PortListUpdater_Action);
    // During a port list rebuild the popup's signals are blocked, and SerialPortsPopupMenu_Change
    // is called once afterwards.
    connect(SerialPortsPopupMenu, &QComboBox::currentIndexChanged, this, &WindowMain::SerialPortsPopupMenu_Change);
    connect(ConnectButton, &QPushButton::clicked, this, &WindowMain::ConnectButton_Action);
    connect(&TimerLog, &QTimer::timeout, this, &WindowMain::TimerLog_Action);
    connect(&TimerLectEEPROM, &QTimer::timeout, this, &WindowMain::TimerLectEEPROM_Action);
    connect(&TimerEcrEEPROM, &QTimer::timeout, this, &WindowMain::TimerEcrEEPROM_Action);
    connect(&TempoSettings, &QTimer::timeout, this, &WindowMain::TempoSettings_Action);
    // Label3 and the path field get no signal connections; their events reach the window's
    // eventFilter.
    Label3->installEventFilter(this);
    connect(Listbox2, &QTableWidget::cellChanged, this, &WindowMain::Listbox2_CellTextChange);
    connect(Listbox2, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // cellClicked gives only row and column, so the point inside the cell is rebuilt from the
        // cursor's current position. That position is mapped into the viewport, less the cell's
        // top-left: a cursor at (130, 48) over a cell at (120, 40) gives (10, 8).
        const QPoint inCell = Listbox2->viewport()->mapFromGlobal(QCursor::pos()) -
                              Listbox2->visualRect(Listbox2->model()->index(row, column)).topLeft();
        Listbox2_CellClick(row, column, inCell.x(), inCell.y());
    });
    connect(PushButton_Read_EEPROM, &QPushButton::clicked, this, &WindowMain::PushButton_Read_EEPROM_Action);
    connect(PushButton_Write_EEPROM, &QPushButton::clicked, this, &WindowMain::PushButton_Write_EEPROM_Action);
    connect(PushButton_FW_Selection, &QPushButton::clicked, this, &WindowMain::PushButton_FW_Selection_Action);
    connect(PushButton_FW_Program, &QPushButton::clicked, this, &WindowMain::PushButton_FW_Program_Action);
    TextField_FW_Path->installEventFilter(this);
    // These signals come from the QSerialPort held by SerialConnection1; errors go to a handler
    // that ignores them.
    connect(&SerialConnection1.port(), &QSerialPort::readyRead, this, &WindowMain::SerialConnection1_DataReceived);
    connect(&SerialConnection1.port(), &QSerialPort::errorOccurred, this, &WindowMain::SerialConnection1_Error);
    connect(&Timer_shell, &QTimer::timeout, this, &WindowMain::Timer_shell_Action);
    connect(&Timer_Refresh_Data, &QTimer::timeout, this, &WindowMain::Timer_Refresh_Data_Action);
    connect(&TimerReceptionRS232, &QTimer::timeout, this, &WindowMain::TimerReceptionRS232_Action);
}

}  // namespace qm03app
