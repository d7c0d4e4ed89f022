// Desktop notifications when a fault comes on or a converter falls silent, once per
// onset, through the freedesktop notification service: many desktops have no tray.
// Every converter in the window is watched, each with its own onsets, and named.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

#include "engine/session.h"
#include "payloads/alerts.h"

namespace qm03app {

class FaultAlerts : public QObject {
    Q_OBJECT
public:
    static constexpr int tickMs = 1000;

    // `bus`: where the notification service is; a bus that is not connected makes
    // every alert a no-op. Watches `session` from the start.
    FaultAlerts(qm03engine::Session& session, QDBusConnection bus, QObject* parent = nullptr);
    ~FaultAlerts() override;

    // Watches another converter's session too, until the session is destroyed.
    void watch(qm03engine::Session& session);

    // Off until the saved settings say otherwise.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void setBus(QDBusConnection bus) { bus_ = std::move(bus); }
    bool isEnabled() const { return enabled_; }

    // One second's status of `session`'s converter; what tick() feeds while its port is open.
    void feed(qm03engine::Session& session, const qm03::ConverterStatus& status, bool linkAlive);
    // The same for the first session watched.
    void feed(const qm03::ConverterStatus& status, bool linkAlive);

public slots:
    void tick();

private:
    struct Watched {
        qm03engine::Session* session;
        qm03::AlertTracker tracker;
    };
    Watched* find(const qm03engine::Session* session);
    void stateChanged(qm03engine::Session* session, qm03engine::ConnectionState state);
    void notify(const QString& summary, const QString& body, bool critical);

    QDBusConnection bus_;
    std::vector<std::unique_ptr<Watched>> watched_;
    QTimer ticker_;
    bool enabled_ = false;
};

}  // namespace qm03app
