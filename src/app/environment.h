// The platform services the window uses on top of the engine's, as interfaces so the
// window can be driven in tests without modal dialogs or a browser.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QPointer>

#include <deque>

#include "engine/services.h"

class QMessageBox;
class QWidget;

namespace qm03app {

using qm03engine::Calendar;
using qm03engine::PortDevice;
using qm03engine::PortEnumerator;

// Message boxes with fixed texts; `detail` is the system's reason, if any, and
// `remedy` what the user can do about it, if anything is known. A box is centred on the
// window its action came from (`from`), the main window when none is named.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void showMessage(const QString& text, const QString& detail = {}, const QString& remedy = {},
                             QWidget* from = nullptr) = 0;
    void show(const qm03engine::Notice& notice) { showMessage(notice.text, notice.detail, notice.remedy); }
};

// Opens a web page in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl& url) = 0;
};

// One box at a time, each opened from the event loop rather than inside whatever
// reported the failure, and never a nested event loop: the link and the timers go on
// while a box is up. A text already waiting or on screen is not queued again, so a
// failure that repeats every second does not stack boxes.
class QueuedMessageBoxes : public MessageBoxes {
public:
    ~QueuedMessageBoxes() override;
    // The window boxes are centred on when their action names none.
    void setParent(QWidget* parent) { parent_ = parent; }
    void showMessage(const QString& text, const QString& detail = {}, const QString& remedy = {},
                     QWidget* from = nullptr) override;

private:
    struct Waiting {
        qm03engine::Notice notice;
        QPointer<QWidget> from;
    };
    void showNext();

    QPointer<QWidget> parent_;
    std::deque<Waiting> waiting_;
    QPointer<QMessageBox> open_;
    bool scheduled_ = false;
};

class DesktopUrlOpener : public UrlOpener {
public:
    void open(const QUrl& url) override;
};

// What the window is given. `extraDevices` are device paths named on the command
// line; they are listed after the system's devices. `pluginsFolder` holds the plugins
// of the features loaded on first use (engine/plugins.h).
struct Environment {
    qm03::Clock& clock;
    PortEnumerator& ports;
    MessageBoxes& messages;
    UrlOpener& urls;
    qm03::ResourcesFolder& resources;
    Calendar& calendar;
    QStringList extraDevices;
    QString pluginsFolder;

    qm03engine::Services services() const { return {clock, ports, resources, calendar, extraDevices}; }
};

// The real services, owned together for the program's run.
class SystemEnvironment {
public:
    SystemEnvironment();
    Environment environment(const QStringList& extraDevices);
    QueuedMessageBoxes& messages() { return messages_; }

private:
    qm03::SteadyClock clock_;
    qm03engine::SystemPortEnumerator ports_;
    QueuedMessageBoxes messages_;
    DesktopUrlOpener urls_;
    qm03engine::SystemCalendar calendar_;
    qm03::ResourcesFolder resources_;
};

}  // namespace qm03app
