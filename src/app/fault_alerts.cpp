#include "app/fault_alerts.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

#include "app/lamp_texts.h"
#include "display/converter_status.h"

namespace qm03app {

namespace {

// The notification service's urgency levels.
constexpr uchar normalUrgency = 1;
constexpr uchar criticalUrgency = 2;

// The serial number; before it is known, the port, so two converters stay apart.
QString unitName(const qm03::ConverterStatus& status, const qm03engine::Session& session) {
    if (status.serialNumber) return QString::fromStdString(qm03::serialNumberText(*status.serialNumber));
    QString port = session.devicePath();
    if (port.startsWith(QLatin1String("/dev/"))) port.remove(0, 5);
    return port.isEmpty() ? QStringLiteral("QM-03") : QCoreApplication::translate("qm03app::FaultAlerts", "QM-03 on %1").arg(port);
}

}  // namespace

FaultAlerts::FaultAlerts(qm03engine::Session& session, QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    ticker_.setObjectName(QStringLiteral("alertTimer"));
    ticker_.setParent(this);
    ticker_.setInterval(tickMs);
    connect(&ticker_, &QTimer::timeout, this, &FaultAlerts::tick);
    watch(session);
}

FaultAlerts::~FaultAlerts() = default;

void FaultAlerts::watch(qm03engine::Session& session) {
    if (find(&session)) return;
    qm03engine::Session* watched = &session;
    watched_.push_back(std::make_unique<Watched>(Watched{watched, {}}));
    connect(watched, &qm03engine::Session::stateChanged, this,
            [this, watched](qm03engine::ConnectionState state) { stateChanged(watched, state); });
    connect(watched, &QObject::destroyed, this, [this, watched] {
        std::erase_if(watched_, [watched](const auto& w) { return w->session == watched; });
    });
    if (session.isConnected() && !ticker_.isActive()) ticker_.start();
}

FaultAlerts::Watched* FaultAlerts::find(const qm03engine::Session* session) {
    for (const auto& w : watched_) {
        if (w->session == session) return w.get();
    }
    return nullptr;
}

void FaultAlerts::stateChanged(qm03engine::Session* session, qm03engine::ConnectionState state) {
    if (state == qm03engine::ConnectionState::Connected) {
        if (!ticker_.isActive()) ticker_.start();
        return;
    }
    // Closing the port is the user's doing, not the converter falling silent.
    if (Watched* w = find(session)) w->tracker = qm03::AlertTracker();
    const bool anyConnected =
        std::any_of(watched_.begin(), watched_.end(), [](const auto& w) { return w->session->isConnected(); });
    if (!anyConnected) ticker_.stop();
}

void FaultAlerts::tick() {
    for (const auto& w : watched_) {
        if (w->session->isConnected()) feed(*w->session, w->session->status(), w->session->isLive());
    }
}

void FaultAlerts::feed(const qm03::ConverterStatus& status, bool linkAlive) {
    if (!watched_.empty()) feed(*watched_.front()->session, status, linkAlive);
}

void FaultAlerts::feed(qm03engine::Session& session, const qm03::ConverterStatus& status, bool linkAlive) {
    Watched* w = find(&session);
    if (!w) return;
    const qm03::AlertChanges changes = w->tracker.update(status, linkAlive);
    if (!enabled_) return;
    const QString unit = unitName(status, session);
    for (const qm03::ActiveBit& bit : changes.onsets) {
        const bool alarm = bit.severity == qm03::BitSeverity::Alarm;
        notify(tr("%1: %2").arg(unit, bitText(bit.name, bit.text)),
               alarm ? tr("Alarm on the converter") : tr("Warning on the converter"), alarm);
    }
    if (changes.link == qm03::LinkEvent::FellSilent) {
        notify(tr("%1: fell silent").arg(unit), tr("No data from the converter."), true);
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
