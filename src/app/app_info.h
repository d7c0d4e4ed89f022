// The application's identity: version numbers, notice, build date and the text of
// the version label built from them.
#pragma once

#include <QDate>
#include <QString>

namespace qm03app {

struct AppVersion {
    int major;
    int minor;
    int revision;
};

AppVersion appVersion();
QString appVersionText();  // "2.0.9"
QString noticeText();
// The date this program was built.
QDate buildDate();

// "© <notice>\nbuild : V<major>.<minor>.<revision> <build date>"
QString versionLabelText(const AppVersion& version, const QString& notice, const QString& buildDateText);

}  // namespace qm03app
