// Publishing from the window, the qm03-publishing plugin's work: the saved settings, the
// MQTT password (in the desktop's keyring, or held for this run when no keyring is
// running) and the one Publisher on the session of the window's first converter.
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/publishing.h"
#include "network_link/publisher.h"

namespace qm03app {

// What `settings` publish, with `password` for the broker; only for settings without a problem.
qm03publisher::PublisherOptions publisherOptions(const PublishingSettings& settings,
                                                 const std::optional<QString>& password);

class PublishingControl final : public Publishing {
    Q_OBJECT
public:
    explicit PublishingControl(qm03engine::Session& session, QObject* parent = nullptr);
    ~PublishingControl() override;

    void startSaved() override;
    void apply(const PublishingSettings& settings, const QString& password) override;
    void probeKeyring() override;
    void follow(qm03engine::Session& session) override;

    const PublishingSettings& settings() const override { return settings_; }
    const QString& statusLine() const override { return status_; }
    Keyring keyring() const override { return keyring_; }
    bool publishing() const override { return publisher_ != nullptr; }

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
