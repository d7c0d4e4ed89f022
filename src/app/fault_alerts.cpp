#include "app/fault_alerts.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QVariantMap>

#include "display/converter_status.h"

namespace qm03app {

namespace {

// The notification service's urgency levels.
constexpr uchar normalUrgency = 1;
constexpr uchar criticalUrgency = 2;

QString unitName(const qm03::ConverterStatus& status) {
    return status.serialNumber ? QString::fromStdString(qm03::serialNumberText(*status.serialNumber))
                               : QStringLiteral("QM-03");
}

}  // namespace

FaultAlerts::FaultAlerts(qm03engine::Session& session, QDBusConnection bus, QObject* parent)
    : QObject(parent), session_(session), bus_(std::move(bus)) {
    ticker_.setObjectName(QStringLiteral("alertTimer"));
    ticker_.setParent(this);
    ticker_.setInterval(tickMs);
    connect(&ticker_, &QTimer::timeout, this, &FaultAlerts::tick);
    connect(&session_, &qm03engine::Session::stateChanged, this, [this](qm03engine::ConnectionState state) {
        if (state == qm03engine::ConnectionState::Connected) {
            if (!ticker_.isActive()) ticker_.start();
            return;
        }
        // Closing the port is the user's doing, not the converter falling silent.
        ticker_.stop();
        tracker_ = qm03::AlertTracker();
    });
}

void FaultAlerts::tick() {
    feed(session_.status(), session_.isLive());
}

void FaultAlerts::feed(const qm03::ConverterStatus& status, bool linkAlive) {
    const qm03::AlertChanges changes = tracker_.update(status, linkAlive);
    if (!enabled_) return;
    const QString unit = unitName(status);
    for (const qm03::ActiveBit& bit : changes.onsets) {
        const bool alarm = bit.severity == qm03::BitSeverity::Alarm;
        notify(QStringLiteral("%1: %2").arg(unit, QString::fromStdString(bit.text)),
               alarm ? QStringLiteral("Alarm on the converter") : QStringLiteral("Warning on the converter"), alarm);
    }
    if (changes.link == qm03::LinkEvent::FellSilent) {
        notify(QStringLiteral("%1: fell silent").arg(unit), QStringLiteral("No data from the converter."), true);
    }
}

void FaultAlerts::notify(const QString& summary, const QString& body, bool critical) {
    if (!bus_.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(critical ? criticalUrgency : normalUrgency)}};
    call << QCoreApplication::applicationName() << 0u << QStringLiteral("dialog-warning") << summary << body
         << QStringList() << hints << -1;
    // Nothing waits for the answer: the alert is shown or it is not.
    bus_.send(call);
}

}  // namespace qm03app
