// Reads off the system what explains a failed open of a serial device: whether the
// device file is there, whether this account may use it and through which group, and
// which program a lock file names as its holder. The words are the core's.
#pragma once

#include <QString>
#include <QStringList>

#include "common/platform.h"
#include "link/open_failure.h"

namespace qm03engine {

// Where programs put serial lock files, the serial port library among them: the
// running system's qm03::lockFolders.
QStringList systemLockFolders();

// The lock file's name for `device`: that of the device the path leads to, so that a
// /dev/serial/by-id link and /dev/ttyUSB0 share one lock ("LCK..ttyUSB0"); from the
// path as given when it leads nowhere.
QString lockFileNameOf(const QString& device);

qm03::DeviceFacts readDeviceFacts(const QString& device, qm03::PortOpenError error,
                                  const QStringList& lockFolders = systemLockFolders());

// What the user can do after a failed open of `device`, in the words of `frontEnd`; empty
// when nothing sure can be said. The session's notice carries the window's words; the
// command line asks again for its own with the session's device and the port's error.
QString openFailureRemedy(const QString& device, qm03::PortOpenError error,
                          qm03::FrontEnd frontEnd = qm03::FrontEnd::Window);

}  // namespace qm03engine
