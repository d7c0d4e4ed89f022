#include "app/app_info.h"

#include <QCoreApplication>
#include <QLocale>

#include "common/text.h"

namespace qm03app {

namespace {

QString number(int value) { return QString::fromStdString(qm03::formatMask(value, "0")); }

}  // namespace

AppVersion appVersion() { return {QM03_VERSION_MAJOR, QM03_VERSION_MINOR, QM03_VERSION_PATCH}; }

QString appVersionText() {
    const AppVersion v = appVersion();
    return number(v.major) + '.' + number(v.minor) + '.' + number(v.revision);
}

QString noticeText() { return QCoreApplication::translate("qm03app", "Norvane QM-03 diagnostic and configuration tool"); }

QDate buildDate() {
    // __DATE__ reads "Mmm dd yyyy" with a blank before a one-digit day.
    return QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
}

QString versionLabelText(const AppVersion& version, const QString& notice, const QString& buildDateText) {
    return QChar(169) + QStringLiteral(" ") + notice + QChar(10) + QStringLiteral("build : V") + number(version.major) +
           '.' + number(version.minor) + '.' + number(version.revision) + ' ' + buildDateText;
}

}  // namespace qm03app
