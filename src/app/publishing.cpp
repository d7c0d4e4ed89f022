/*
 * Keeps publishing's settings when nothing is published: they are loaded, saved and announced
 * through settingsApplied, and any password is ignored.
 */
#include "app/publishing.h"

#include <QSettings>

namespace qm03app {

PublishingUnavailable::PublishingUnavailable(QString why, QObject* parent)
    : Publishing(parent), why_(std::move(why)), settings_(PublishingSettings::load(QSettings())) {}

void PublishingUnavailable::startSaved() {
    settings_ = PublishingSettings::load(QSettings());
    emit settingsApplied(settings_);
}

void PublishingUnavailable::apply(const PublishingSettings& settings, const QString& /*password*/) {
    QSettings stored;
    settings.save(stored);
    settings_ = settings;
    emit settingsApplied(settings_);
}

}  // namespace qm03app
