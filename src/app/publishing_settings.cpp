/*
 * Reads and writes the publishing settings as keys under publishing/ in QSettings, and judges
 * whether a set of them can be applied. load() starts from the struct's defaults, so a key never
 * saved keeps its default; save() must use the same key names. problem() returns the first refusal
 * it finds, MQTT before Signal K, and checks nothing for a part that is switched off.
 */
#include "app/publishing_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <optional>
#include <variant>

#include "payloads/endpoints.h"
#include "payloads/mqtt.h"

namespace qm03app {

namespace {

// With the slash, a key reads as publishing/mqttAddress, for example.
const QString group = QStringLiteral("publishing/");

// Only the refusal's reason is kept; a parsed endpoint is dropped, as problem() needs only to know
// whether parsing failed.
std::optional<QString> refusalOf(const qm03::EndpointResult& result) {
    if (const auto* refusal = std::get_if<qm03::Refusal>(&result)) return QString::fromStdString(refusal->reason);
    return std::nullopt;
}

}  // namespace

PublishingSettings PublishingSettings::load(const QSettings& settings) {
    PublishingSettings s;
    const auto text = [&](const char* key, const QString& fallback) {
        return settings.value(group + QLatin1String(key), fallback).toString();
    };
    const auto flag = [&](const char* key, bool fallback) {
        return settings.value(group + QLatin1String(key), fallback).toBool();
    };
    // Some stored key names differ from the field names: mqttOn is kept as mqtt and mqttBase as
    // mqttBaseTopic.
    s.mqttOn = flag("mqtt", s.mqttOn);
    s.mqttAddress = text("mqttAddress", s.mqttAddress);
    s.mqttUser = text("mqttUser", s.mqttUser);
    s.mqttBase = text("mqttBaseTopic", s.mqttBase);
    s.discoveryPrefix = text("discoveryPrefix", s.discoveryPrefix);
    s.mqttTls = flag("mqttTls", s.mqttTls);
    s.mqttCaFile = text("mqttCaFile", s.mqttCaFile);
    s.signalKOn = flag("signalK", s.signalKOn);
    s.signalKAddress = text("signalKAddress", s.signalKAddress);
    s.signalKBatteries = flag("signalKBatteries", s.signalKBatteries);
    s.alertsOn = flag("faultAlerts", s.alertsOn);
    return s;
}

void PublishingSettings::save(QSettings& settings) const {
    const auto put = [&](const char* key, const QVariant& value) { settings.setValue(group + QLatin1String(key), value); };
    put("mqtt", mqttOn);
    put("mqttAddress", mqttAddress);
    put("mqttUser", mqttUser);
    put("mqttBaseTopic", mqttBase);
    put("discoveryPrefix", discoveryPrefix);
    put("mqttTls", mqttTls);
    put("mqttCaFile", mqttCaFile);
    put("signalK", signalKOn);
    put("signalKAddress", signalKAddress);
    put("signalKBatteries", signalKBatteries);
    put("faultAlerts", alertsOn);
}

QString PublishingSettings::problem() const {
    if (mqttOn) {
        // The address is trimmed here as well, so spaces around it are never a problem.
        if (auto reason = refusalOf(qm03::parseMqttEndpoint(mqttAddress.trimmed().toStdString(), mqttTls))) {
            return QCoreApplication::translate("qm03app::PublishingSettings", "MQTT broker: ") + *reason;
        }
        if (auto reason = qm03::mqttBaseRefusal(mqttBase.toStdString())) {
            return QCoreApplication::translate("qm03app::PublishingSettings", "Base topic: ") + QString::fromStdString(*reason);
        }
        if (auto reason = qm03::discoveryPrefixRefusal(discoveryPrefix.toStdString())) {
            return QCoreApplication::translate("qm03app::PublishingSettings", "Discovery prefix: ") + QString::fromStdString(*reason);
        }
        // An empty CA file means the system's store and is not checked. A named one must be
        // readable, and this is checked only when TLS is on.
        if (mqttTls && !mqttCaFile.isEmpty() && !QFileInfo(mqttCaFile).isReadable()) {
            return QCoreApplication::translate("qm03app::PublishingSettings", "CA file: cannot be read");
        }
    }
    if (signalKOn) {
        if (auto reason = refusalOf(qm03::parseSignalKEndpoint(signalKAddress.trimmed().toStdString()))) {
            return QCoreApplication::translate("qm03app::PublishingSettings", "Signal K: ") + *reason;
        }
    }
    return {};
}

// User reader with address " host:1883 " gives mqtt:reader@host:1883; the address is trimmed, the
// user is not.
QString PublishingSettings::passwordKey() const {
    return QStringLiteral("mqtt:%1@%2").arg(mqttUser, mqttAddress.trimmed());
}

}  // namespace qm03app
