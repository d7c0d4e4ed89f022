#include "app/environment.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include "engine/plugins.h"

namespace qm03app {

QueuedMessageBoxes::~QueuedMessageBoxes() { delete open_.data(); }

void QueuedMessageBoxes::showMessage(const QString& text, const QString& detail, const QString& remedy,
                                     QWidget* from) {
    const auto sameText = [&text](const Waiting& w) { return w.notice.text == text; };
    if ((open_ && open_->text() == text) || std::any_of(waiting_.begin(), waiting_.end(), sameText)) return;
    waiting_.push_back({{text, detail, remedy}, from});
    if (open_ || scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, [this] {
        scheduled_ = false;
        showNext();
    });
}

void QueuedMessageBoxes::showNext() {
    if (open_ || waiting_.empty()) return;
    const Waiting next = waiting_.front();
    waiting_.pop_front();
    const qm03engine::Notice& notice = next.notice;
    open_ = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), notice.text, QMessageBox::Ok,
                            next.from ? next.from.data() : parent_.data());
    open_->setObjectName(QStringLiteral("messageBox"));
    if (!notice.detail.isEmpty()) open_->setDetailedText(notice.detail);
    if (!notice.remedy.isEmpty()) {
        open_->setInformativeText(notice.remedy);
        // The remedy may hold a command to copy into a terminal.
        open_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    QObject::connect(open_, &QMessageBox::finished, open_, [this] {
        open_->deleteLater();
        open_ = nullptr;
        showNext();
    });
    open_->open();
}

void DesktopUrlOpener::open(const QUrl& url) { QDesktopServices::openUrl(url); }

SystemEnvironment::SystemEnvironment()
    : resources_([] { return QDir::toNativeSeparators(qm03engine::applicationResourcesPath()).toStdString(); }) {}

Environment SystemEnvironment::environment(const QStringList& extraDevices) {
    return Environment{clock_, ports_, messages_, urls_, resources_, calendar_, extraDevices,
                       qm03engine::applicationPluginsFolder()};
}

}  // namespace qm03app
