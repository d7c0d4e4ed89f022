// What the engine is given from the platform, as interfaces so that it runs in tests
// without real serial devices or the real clock, and what it reports back.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include "link/open_failure.h"

#include "common/clock.h"
#include "common/platform.h"
#include "common/resources.h"

namespace qm03engine {

struct PortDevice {
    QString name;  // shown in the port list
    QString path;  // opened on connect
};

// The serial devices present now, in the system's order.
class PortEnumerator {
public:
    virtual ~PortEnumerator() = default;
    virtual QList<PortDevice> ports() const = 0;
};

// The local date and time, and the user's Documents folder (empty when the platform
// has none; qm03::documentsFolder of the running system for the real one).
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

// The system's serial devices as the port list shows them (qm03::listedPort): on macOS
// the /dev/cu.* devices only, on Windows "COM3" opened as \\.\COM3.
class SystemPortEnumerator : public PortEnumerator {
public:
    QList<PortDevice> ports() const override;
};

// The running system (qm03::currentPlatform()), with the version macOS and Windows give
// through Qt.
qm03::Platform systemPlatform();

// The device file opened for a device the user names (qm03::deviceToOpen on this system).
QString deviceToOpen(const QString& given);

// `extraDevices` are device paths named on the command line; they are listed after
// the system's devices.
struct Services {
    qm03::Clock& clock;
    PortEnumerator& ports;
    qm03::ResourcesFolder& resources;
    Calendar& calendar;
    QStringList extraDevices;
    // Whom the remedies in notices speak to: the window's user or a shell's.
    qm03::FrontEnd frontEnd = qm03::FrontEnd::Window;
};

// A failure the user can act on: `text` says what failed, `detail` is the system's
// reason, if any, and `remedy` what to do about it, if anything is known. The window
// shows it in a message box, the command line on stderr.
struct Notice {
    enum class Kind { OpenFailed, LogWriteFailed, Other };
    QString text;
    QString detail;
    QString remedy;
    Kind kind = Kind::Other;
};

// The application's folder of shipped resources: "resources" next to the executable,
// else the installed one under ../share.
QString applicationResourcesPath();

// Factory mode: "eeprom_usine.txt" lies in the resources folder. Decided once, at start.
bool factoryModeAtStart(qm03::ResourcesFolder& resources);

}  // namespace qm03engine

Q_DECLARE_METATYPE(qm03engine::Notice)
