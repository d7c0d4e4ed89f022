// The window's life: construction, placement of the page controls, the small
// behaviours of the top area (driver link, version label) and closing.
#include "app/window_main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>

#include "app/app_info.h"
#include "app/lamp.h"
#include "app/menu_bar.h"
#include "app/progress_wheel.h"

namespace qm03app {

// The USB-serial adapter maker's virtual COM port drivers.
const QUrl driverPage{QStringLiteral("https://ftdichip.com/drivers/vcp-drivers/")};

WindowMain::WindowMain(WindowEnvironment environment, QWidget* parent)
    : QMainWindow(parent), env_(std::move(environment)) {
    MainMenuBar_ = new MainMenuBar(*this);

    setWindowTitle(QStringLiteral("QM-03 Diagnostic tool"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    content_ = new QWidget(this);
    content_->setFixedSize(contentWidth, contentHeight);
    setCentralWidget(content_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    buildControls();
    layout()->activate();

    Listbox1_Open();
    Listbox2_Open();
    Label_Version_Open();
    TextField_FW_Path_Open();
    Event_Open();
}

WindowMain::~WindowMain() = default;

bool WindowMain::isConnected() const { return !SerialPortsPopupMenu->isEnabled(); }

std::array<Lamp*, 7> WindowMain::lamps() const {
    return {Oval_def0, Oval_def1, Oval_def2, Oval_def3, Oval_def4, Oval_def5, Oval_infoLED};
}

std::array<QLabel*, 7> WindowMain::lampLabels() const {
    return {Label_def0, Label_def1, Label_def2, Label_def3, Label_def4, Label_def5, Label_infoLED};
}

void WindowMain::placeWidget(QWidget* control, const QRect& contentRect) {
    designRects_.emplace_back(control, contentRect);
    const QPoint offset = control->parentWidget()->mapTo(content_, QPoint(0, 0));
    control->setGeometry(contentRect.translated(-offset));
}

// The tab panel lays its pages out only once it is shown; the controls on the
// pages and in the group box are moved then so they keep their content-area places.
void WindowMain::placeInParents() {
    for (const auto& [control, contentRect] : designRects_) {
        const QPoint offset = control->parentWidget()->mapTo(content_, QPoint(0, 0));
        control->setGeometry(contentRect.translated(-offset));
    }
}

void WindowMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    placeInParents();
}

bool WindowMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        for (QWidget* page : pages_) {
            if (watched == page) placeInParents();
        }
    } else if (watched == Label3) {
        switch (event->type()) {
            case QEvent::Enter: Label3_MouseEnter(); break;
            case QEvent::Leave: Label3_MouseExit(); break;
            case QEvent::MouseButtonPress: return Label3_MouseDown();
            default: break;
        }
    } else if (watched == TextField_FW_Path) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (TextField_FW_Path->acceptDrops() && drag->mimeData()->hasUrls()) {
                    drag->acceptProposedAction();
                } else {
                    drag->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                TextField_FW_Path_DropObject(*drop->mimeData(), drop->dropAction());
                drop->acceptProposedAction();
                return true;
            }
            default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Return presses the Connect button, the window's default button.
void WindowMain::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ConnectButton->isEnabled()) {
        ConnectButton->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void WindowMain::Label_Version_Open() {
    const QString date = QLocale().toString(buildDate(), QLocale::ShortFormat);
    Label_Version->setText(versionLabelText(appVersion(), noticeText(), date));
}

bool WindowMain::Label3_MouseDown() {
    env_.urls.open(driverPage);
    return false;
}

namespace {

void setUnderline(QLabel* label, bool underline) {
    QFont font = label->font();
    font.setUnderline(underline);
    label->setFont(font);
}

}  // namespace

void WindowMain::Label3_MouseEnter() { setUnderline(Label3, true); }

void WindowMain::Label3_MouseExit() { setUnderline(Label3, false); }

void WindowMain::Event_Open() {}

void WindowMain::closeEvent(QCloseEvent* event) {
    Event_Close();
    event->accept();
}

void WindowMain::Event_Close() {
    SerialConnection1.close();
    QCoreApplication::exit(0);
}

}  // namespace qm03app
