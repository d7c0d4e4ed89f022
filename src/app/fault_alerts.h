// Desktop notifications when a fault comes on or the converter falls silent, once per
// onset, through the freedesktop notification service: many desktops have no tray.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include "engine/session.h"
#include "payloads/alerts.h"

namespace qm03app {

class FaultAlerts : public QObject {
    Q_OBJECT
public:
    static constexpr int tickMs = 1000;

    // `bus`: where the notification service is; a bus that is not connected makes
    // every alert a no-op.
    FaultAlerts(qm03engine::Session& session, QDBusConnection bus, QObject* parent = nullptr);

    // Off until the saved settings say otherwise.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void setBus(QDBusConnection bus) { bus_ = std::move(bus); }
    bool isEnabled() const { return enabled_; }

    // One second's status; what tick() feeds while the port is open.
    void feed(const qm03::ConverterStatus& status, bool linkAlive);

public slots:
    void tick();

private:
    void notify(const QString& summary, const QString& body, bool critical);

    qm03engine::Session& session_;
    QDBusConnection bus_;
    qm03::AlertTracker tracker_;
    QTimer ticker_;
    bool enabled_ = false;
};

}  // namespace qm03app
