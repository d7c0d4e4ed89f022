// The platform services the session and the window use, as interfaces so both can be
// driven in tests without real serial devices, modal dialogs or a browser.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

#include "common/clock.h"
#include "common/resources.h"

namespace qm03app {

struct PortDevice {
    QString name;  // shown in the port popup
    QString path;  // opened on connect
};

// The serial devices present now, in the system's order.
class PortEnumerator {
public:
    virtual ~PortEnumerator() = default;
    virtual QList<PortDevice> ports() const = 0;
};

// Modal message boxes with fixed texts; `detail` is the system's reason, if any, and
// `remedy` what the user can do about it, if anything is known.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void showMessage(const QString& text, const QString& detail = {}, const QString& remedy = {}) = 0;
};

// Opens a web page in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl& url) = 0;
};

// The local date and time, and the user's Documents folder (empty when the
// platform has none), for the status log.
class Calendar {
public:
    virtual ~Calendar() = default;
    virtual QDateTime now() const = 0;
    virtual QString documentsFolder() const = 0;
};

class SystemCalendar : public Calendar {
public:
    QDateTime now() const override;
    QString documentsFolder() const override;
};

class SystemPortEnumerator : public PortEnumerator {
public:
    QList<PortDevice> ports() const override;
};

class ModalMessageBoxes : public MessageBoxes {
public:
    void showMessage(const QString& text, const QString& detail = {}, const QString& remedy = {}) override;
};

class DesktopUrlOpener : public UrlOpener {
public:
    void open(const QUrl& url) override;
};

// What the program is given. `extraDevices` are device paths named on the command
// line; they are listed after the system's devices.
struct Environment {
    qm03::Clock& clock;
    PortEnumerator& ports;
    MessageBoxes& messages;
    UrlOpener& urls;
    qm03::ResourcesFolder& resources;
    Calendar& calendar;
    QStringList extraDevices;
};

// The application's folder of shipped resources: "resources" next to the executable,
// else the installed one under ../share.
QString applicationResourcesPath();

// Factory mode: "eeprom_usine.txt" lies in the resources folder. Decided once, at start.
bool factoryModeAtStart(qm03::ResourcesFolder& resources);

// The real services, owned together for the program's run.
class SystemEnvironment {
public:
    SystemEnvironment();
    Environment environment(const QStringList& extraDevices);

private:
    qm03::SteadyClock clock_;
    SystemPortEnumerator ports_;
    ModalMessageBoxes messages_;
    DesktopUrlOpener urls_;
    SystemCalendar calendar_;
    qm03::ResourcesFolder resources_;
};

}  // namespace qm03app
