#include "engine/plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include "common/resources.h"

namespace qm03engine {

namespace {

#ifdef Q_OS_WIN
constexpr char kSuffix[] = ".dll";
#else
constexpr char kSuffix[] = ".so";
#endif

QString text(const char* source) { return QCoreApplication::translate("qm03engine::Plugin", source); }

}  // namespace

QString applicationPluginsFolder() {
    return QString::fromStdString(qm03::findPluginsFolder(QCoreApplication::applicationDirPath().toStdString()));
}

Plugin::Plugin(QString folder, QString name, QString feature, QString package)
    : folder_(std::move(folder)), name_(std::move(name)), feature_(std::move(feature)), package_(std::move(package)) {}

QString Plugin::filePath() const { return QDir(folder_).filePath(name_ + QLatin1String(kSuffix)); }

QObject* Plugin::load() {
    if (tried_) return root_;
    tried_ = true;
    const QString file = QDir::toNativeSeparators(filePath());
    if (!QFileInfo(filePath()).isFile()) {
        problem_ = text(QT_TRANSLATE_NOOP("qm03engine::Plugin",
                                          "%1 is unavailable: its plugin %2 is missing. "
                                          "Reinstall %3 to get it back."))
                       .arg(feature_, file, package_);
        return nullptr;
    }
    // Loaded for good: its classes' code must stay for as long as any of its objects lives.
    QPluginLoader loader(filePath());
    root_ = loader.instance();
    if (!root_) {
        problem_ = text(QT_TRANSLATE_NOOP("qm03engine::Plugin",
                                          "%1 is unavailable: its plugin %2 could not be loaded (%3). "
                                          "Reinstall %4 to repair it."))
                       .arg(feature_, file, loader.errorString(), package_);
    }
    return root_;
}

void Plugin::setWrongKind() {
    problem_ = text(QT_TRANSLATE_NOOP("qm03engine::Plugin",
                                      "%1 is unavailable: %2 is not this version's plugin for it. "
                                      "Reinstall %3 to repair it."))
                   .arg(feature_, QDir::toNativeSeparators(filePath()), package_);
}

}  // namespace qm03engine
