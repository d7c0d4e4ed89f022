// Publishing as the window sees it: the saved settings applied, the MQTT password and
// the converter published. The work is done by the qm03-publishing plugin, loaded the
// first time publishing is needed, so that its network libraries cost nothing before.
#pragma once

#include <QObject>
#include <QString>
#include <QtPlugin>

#include "app/publishing_settings.h"
#include "engine/session.h"

namespace qm03app {

// Made with the saved settings, which the dialog shows even before anything is started.
class Publishing : public QObject {
    Q_OBJECT
public:
    enum class Keyring { Unknown, Present, Missing };

    using QObject::QObject;

    // Starts what the saved settings say.
    virtual void startSaved() = 0;
    // Saves `settings` and publishes as they say; an empty `password` keeps the one known.
    virtual void apply(const PublishingSettings& settings, const QString& password) = 0;
    // Asks the keyring, so the dialog can tell whether the password will be kept.
    virtual void probeKeyring() = 0;
    // Publishes `session` from now on; a publisher running starts again on it.
    virtual void follow(qm03engine::Session& session) = 0;

    virtual const PublishingSettings& settings() const = 0;
    virtual const QString& statusLine() const = 0;
    virtual Keyring keyring() const = 0;
    virtual bool publishing() const = 0;

signals:
    void statusChanged(const QString& line);
    void keyringChanged(Keyring keyring);
    void settingsApplied(const PublishingSettings& settings);
};

// The plugin's root object: it makes the window's one Publishing.
class PublishingMaker {
public:
    virtual ~PublishingMaker() = default;
    // Publishes `session`; owned by `parent`.
    virtual Publishing* makePublishing(qm03engine::Session& session, QObject* parent) = 0;
};

// Publishing when its plugin cannot be loaded: nothing is published and the status line
// says why, but the settings are still saved, as the fault alerts follow them.
class PublishingUnavailable final : public Publishing {
    Q_OBJECT
public:
    explicit PublishingUnavailable(QString why, QObject* parent = nullptr);

    void startSaved() override;
    void apply(const PublishingSettings& settings, const QString& password) override;
    void probeKeyring() override {}
    void follow(qm03engine::Session&) override {}

    const PublishingSettings& settings() const override { return settings_; }
    const QString& statusLine() const override { return why_; }
    Keyring keyring() const override { return Keyring::Unknown; }
    bool publishing() const override { return false; }

private:
    QString why_;
    PublishingSettings settings_;
};

}  // namespace qm03app

// The version names the interface: a plugin of another version is refused, not called.
#define QM03_PUBLISHING_MAKER_IID "com.norvane.qm03-diagnostic.PublishingMaker/" QM03_PLUGIN_VERSION
Q_DECLARE_INTERFACE(qm03app::PublishingMaker, QM03_PUBLISHING_MAKER_IID)
