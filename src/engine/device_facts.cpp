#include "engine/device_facts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/translation.h"

namespace qm03engine {

namespace {

std::string accountName(uid_t uid) {
    const passwd* account = getpwuid(uid);
    return account ? account->pw_name : std::string();
}

bool sessionHasGroup(gid_t group) {
    if (getegid() == group) return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int filled = getgroups(count, groups.data());
    for (int i = 0; i < filled; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group) return true;
    }
    return false;
}

// The group database's view, which a new login picks up: primary group or listed member.
bool accountHasGroup(const group& entry) {
    const passwd* account = getpwuid(getuid());
    if (!account) return false;
    if (account->pw_gid == entry.gr_gid) return true;
    for (char** member = entry.gr_mem; member && *member; ++member) {
        if (std::strcmp(*member, account->pw_name) == 0) return true;
    }
    return false;
}

bool processRuns(long pid) {
    // EPERM: it runs, under another account.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString firstLineOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(file.readLine(256)).trimmed();
}

// The running holder a lock file names; else the first lock left by an ended process, in `stale`.
std::optional<qm03::LockHolder> lockHolder(const QString& device, const QStringList& lockFolders,
                                           std::optional<qm03::StaleLock>& stale) {
    const QString name = lockFileNameOf(device);
    for (const QString& folder : lockFolders) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const std::optional<qm03::LockFileContent> content = qm03::parseLockFile(file.read(4096).toStdString());
        if (!content) continue;
        // A lock whose process has ended holds nothing, yet it stays if it could not be removed.
        if (!processRuns(content->pid)) {
            if (!stale) stale = qm03::StaleLock{file.fileName().toStdString(), content->pid};
            continue;
        }

        qm03::LockHolder holder{content->pid, content->program, {}};
        const QString process = QStringLiteral("/proc/%1").arg(content->pid);
        if (holder.program.empty()) holder.program = firstLineOf(process + QStringLiteral("/comm")).toStdString();
        struct stat processInfo {};
        if (stat(QFile::encodeName(process).constData(), &processInfo) == 0) {
            holder.account = accountName(processInfo.st_uid);
        }
        return holder;
    }
    return std::nullopt;
}

}  // namespace

QString lockFileNameOf(const QString& device) {
    const QString target = QFileInfo(device).canonicalFilePath();
    return QString::fromStdString(qm03::lockFileName((target.isEmpty() ? device : target).toStdString()));
}

QStringList systemLockFolders() {
    qm03::Platform platform;
    platform.kind = qm03::builtPlatformKind();
    QStringList folders;
    for (const std::string& folder : qm03::lockFolders(platform)) folders << QString::fromStdString(folder);
    return folders;
}

qm03::DeviceFacts readDeviceFacts(const QString& device, qm03::PortOpenError error,
                                  const QStringList& lockFolders) {
    qm03::DeviceFacts facts;
    facts.device = device.toStdString();
    facts.error = error;

    const QByteArray path = QFile::encodeName(device);
    struct stat info {};
    facts.exists = !device.isEmpty() && stat(path.constData(), &info) == 0;
    if (!facts.exists) return facts;

    facts.readWriteAllowed = access(path.constData(), R_OK | W_OK) == 0;
    if (const group* owner = getgrgid(info.st_gid)) {
        facts.group = owner->gr_name;
        facts.accountInGroup = accountHasGroup(*owner);
    }
    facts.sessionInGroup = sessionHasGroup(info.st_gid);
    std::optional<qm03::StaleLock> stale;
    facts.lockHolder = lockHolder(device, lockFolders, stale);
    if (!facts.lockHolder) facts.staleLock = stale;
    return facts;
}

QString openFailureRemedy(const QString& device, qm03::PortOpenError error, qm03::FrontEnd frontEnd) {
    return QString::fromStdString(qm03::openFailureRemedy(readDeviceFacts(device, error), frontEnd, coreLookup));
}

}  // namespace qm03engine
