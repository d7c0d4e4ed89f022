// Publishing from the window: the saved settings, the MQTT password (in the desktop's
// keyring, or held for this run when no keyring is running) and the one Publisher on
// the session of the window's first converter.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/publishing_settings.h"
#include "engine/session.h"
#include "network_link/publisher.h"

namespace qm03app {

class PublishingControl : public QObject {
    Q_OBJECT
public:
    enum class Keyring { Unknown, Present, Missing };

    explicit PublishingControl(qm03engine::Session& session, QObject* parent = nullptr);
    ~PublishingControl() override;

    // Starts what the saved settings say.
    void startSaved();
    // Saves `settings` and publishes as they say; an empty `password` keeps the one known.
    void apply(const PublishingSettings& settings, const QString& password);
    // Asks the keyring, so the dialog can tell whether the password will be kept.
    void probeKeyring();
    // Publishes `session` from now on; a publisher running starts again on it.
    void follow(qm03engine::Session& session);

    const PublishingSettings& settings() const { return settings_; }
    const QString& statusLine() const { return status_; }
    Keyring keyring() const { return keyring_; }
    bool publishing() const { return publisher_ != nullptr; }

signals:
    void statusChanged(const QString& line);
    void keyringChanged(Keyring keyring);
    void settingsApplied(const PublishingSettings& settings);

private:
    void restart();
    void retire();
    void readPassword();
    void writePassword(const QString& password);
    void setStatus(const QString& line);
    void setKeyring(Keyring keyring);
    bool needsPassword() const;

    qm03engine::Session* session_;
    PublishingSettings settings_;
    // Known for settings_.passwordKey(); an empty string: the keyring holds none.
    std::optional<QString> password_;
    Keyring keyring_ = Keyring::Unknown;
    bool reading_ = false;
    std::unique_ptr<qm03publisher::Publisher> publisher_;
    // Stopped, saying their goodbye; each is deleted once it has.
    std::vector<qm03publisher::Publisher*> retiring_;
    QString status_;
};

}  // namespace qm03app
