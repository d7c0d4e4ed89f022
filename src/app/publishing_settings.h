// What the Publishing dialog sets: where the converter is published, and whether
// faults raise desktop alerts. Kept with QSettings; the MQTT password never is.
#pragma once

#include <QString>

class QSettings;

namespace qm03app {

struct PublishingSettings {
    bool mqttOn = false;
    QString mqttAddress;  // HOST[:PORT]
    QString mqttUser;
    QString mqttBase = QStringLiteral("qm03");
    QString discoveryPrefix = QStringLiteral("homeassistant");
    bool mqttTls = false;
    QString mqttCaFile;  // empty: the system's store
    bool signalKOn = false;
    QString signalKAddress;  // HOST:PORT
    // Also the outputs' voltages as the batteries': off, as a battery monitor may own them.
    bool signalKBatteries = false;
    bool alertsOn = true;

    static PublishingSettings load(const QSettings& settings);
    void save(QSettings& settings) const;

    // Why these cannot be applied, in one line; empty when they can.
    QString problem() const;
    bool publishes() const { return mqttOn || signalKOn; }
    // The key the password is kept under in the keyring: one per user and broker.
    QString passwordKey() const;

    friend bool operator==(const PublishingSettings&, const PublishingSettings&) = default;
};

}  // namespace qm03app
