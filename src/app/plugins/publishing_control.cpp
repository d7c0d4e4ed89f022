/*
 * Turns PublishingSettings into publisher options and keeps at most one live publisher for the
 * session it follows, rebuilt by restart whenever the settings, the session or the MQTT password
 * change. A replaced publisher is retired: stopped in the background and held in retiring_ until
 * it reports stopped, then deleted later. The MQTT password is cached in memory and read from or
 * written to the system keyring through asynchronous QtKeychain jobs, whose outcome sets keyring_
 * and can trigger a restart. Status lines and keyring changes are emitted only when their value
 * actually changes.
 */
#include "app/plugins/publishing_control.h"

#include <QCoreApplication>
#include <QSettings>

#include <qt6keychain/keychain.h>

#include <variant>

#include "payloads/endpoints.h"

namespace qm03app {

namespace {

// Keyring entries are grouped under the application's name; each settings' passwordKey picks the
// entry within it.
QString keyringService() { return QCoreApplication::applicationName(); }

}  // namespace

qm03publisher::PublisherOptions publisherOptions(const PublishingSettings& settings,
                                                 const std::optional<QString>& password) {
    qm03publisher::PublisherOptions options;
    if (settings.mqttOn) {
        // std::get throws unless parsing produced an Endpoint, so the MQTT address must already
        // parse when MQTT is on.
        const auto endpoint = std::get<qm03::Endpoint>(
            qm03::parseMqttEndpoint(settings.mqttAddress.trimmed().toStdString(), settings.mqttTls));
        qm03publisher::MqttOptions mqtt;
        mqtt.host = endpoint.host;
        mqtt.port = endpoint.port;
        // An empty user or password is left unset rather than sent as an empty string.
        if (!settings.mqttUser.isEmpty()) mqtt.user = settings.mqttUser.toStdString();
        if (password && !password->isEmpty()) mqtt.password = password->toStdString();
        mqtt.tls = settings.mqttTls;
        // A CA file is passed only with TLS on; without TLS it is ignored.
        if (settings.mqttTls && !settings.mqttCaFile.isEmpty()) mqtt.caFile = settings.mqttCaFile.toStdString();
        options.mqtt = mqtt;
        options.mqttBase = settings.mqttBase.toStdString();
        options.discoveryPrefix = settings.discoveryPrefix.toStdString();
    }
    if (settings.signalKOn) {
        options.signalK =
            std::get<qm03::Endpoint>(qm03::parseSignalKEndpoint(settings.signalKAddress.trimmed().toStdString()));
    }
    // Set whether or not Signal K is on; it matters only when a Signal K endpoint is present.
    options.signalKOptions.batteries = settings.signalKBatteries;
    return options;
}

// Settings are loaded here, but nothing is published until startSaved or apply calls restart.
PublishingControl::PublishingControl(qm03engine::Session& session, QObject* parent)
    : Publishing(parent),
      session_(&session),
      settings_(PublishingSettings::load(QSettings())),
      status_(tr("not publishing")) {}

// Only at the program's end: publishers still saying goodbye are waited for here,
// with the window already gone.
PublishingControl::~PublishingControl() {
    // The current publisher is asked to stop; retired publishers whose stopped signal never
    // arrived are still in retiring_ and are deleted next, while those that did stop were already
    // removed from it.
    if (publisher_) publisher_->stop();
    for (qm03publisher::Publisher* publisher : retiring_) delete publisher;
}

void PublishingControl::startSaved() {
    settings_ = PublishingSettings::load(QSettings());
    emit settingsApplied(settings_);
    // settingsApplied goes out even for settings with a problem, but only settings without one
    // start publishing.
    if (settings_.problem().isEmpty()) restart();
}

void PublishingControl::apply(const PublishingSettings& settings, const QString& password) {
    QSettings stored;
    // Saved before anything else, so the stored settings match what is applied even if publishing
    // then fails.
    settings.save(stored);
    // A change of key (different user or broker) drops the cached password, since it belonged to
    // another entry.
    if (settings.passwordKey() != settings_.passwordKey()) password_.reset();
    settings_ = settings;
    // An empty password keeps whatever is cached for an unchanged key.
    if (!password.isEmpty()) {
        password_ = password;
        // Written unless the keyring is known to be missing; the write's result then updates
        // keyring_.
        if (keyring_ != Keyring::Missing) writePassword(password);
    }
    emit settingsApplied(settings_);
    restart();
}

void PublishingControl::probeKeyring() {
    // Asks the keyring only while its availability is still unknown; the read's outcome settles
    // it.
    if (keyring_ == Keyring::Unknown) readPassword();
}

bool PublishingControl::needsPassword() const {
    // An empty cached password, as set when the keyring has no entry, still counts as known.
    return settings_.mqttOn && !settings_.mqttUser.isEmpty() && !password_;
}

void PublishingControl::retire() {
    if (!publisher_) return;
    qm03publisher::Publisher* old = publisher_.release();
    // Cut before connecting stopped, so the old publisher's status lines no longer reach this
    // object while the new connection survives.
    old->disconnect(this);
    retiring_.push_back(old);
    connect(old, &qm03publisher::Publisher::stopped, this, [this, old] {
        std::erase(retiring_, old);
        old->deleteLater();
    });
    // Stopped only after stopped is connected, so the signal cannot be missed.
    old->stop();
}

void PublishingControl::follow(qm03engine::Session& session) {
    if (&session == session_) return;
    session_ = &session;
    // Without a running publisher the new session is simply used by the next restart.
    if (publisher_) restart();
}

void PublishingControl::restart() {
    // The old publisher says its goodbye in the background: the window never waits for a broker.
    retire();
    if (!settings_.publishes()) {
        setStatus(tr("not publishing"));
        return;
    }
    // No publisher is made without the password; a keyring read finishing later calls restart
    // again.
    if (needsPassword()) {
        if (keyring_ == Keyring::Missing) {
            setStatus(tr("waiting for the MQTT password (File › Publishing…)"));
        } else {
            setStatus(tr("reading the MQTT password from the keyring"));
            readPassword();
        }
        return;
    }
    publisher_ = std::make_unique<qm03publisher::Publisher>(*session_, publisherOptions(settings_, password_));
    connect(publisher_.get(), &qm03publisher::Publisher::said, this, &PublishingControl::setStatus);
    connect(publisher_.get(), &qm03publisher::Publisher::signalKSaid, this, &PublishingControl::setStatus);
    publisher_->start();
    // MQTT starts once the converter's serial number is known: it names the topics.
    setStatus(settings_.mqttOn ? tr("waiting for the converter's serial number")
                               : tr("sending Signal K to %1").arg(settings_.signalKAddress.trimmed()));
}

// reading_ allows one read at a time; a call while one is pending is ignored.
void PublishingControl::readPassword() {
    if (reading_) return;
    reading_ = true;
    auto* job = new QKeychain::ReadPasswordJob(keyringService(), this);
    const QString key = settings_.passwordKey();
    job->setKey(key);
    // The key is captured to detect settings that changed before the answer arrived.
    connect(job, &QKeychain::Job::finished, this, [this, job, key] {
        reading_ = false;
        const QKeychain::Error error = job->error();
        // A missing entry still means the keyring works; only other errors mark it missing.
        setKeyring(error == QKeychain::NoError || error == QKeychain::EntryNotFound ? Keyring::Present : Keyring::Missing);
        if (key != settings_.passwordKey()) {
            // The settings changed while the keyring was asked: ask again for the new key.
            if (needsPassword() && keyring_ == Keyring::Present) readPassword();
            return;
        }
        if (error == QKeychain::NoError) password_ = job->textData();
        // An empty password satisfies needsPassword, so publishing then goes ahead without one.
        if (error == QKeychain::EntryNotFound) password_ = QString();
        // For example, a failed read leaves the keyring missing and no password, so restart shows
        // the waiting status; a publisher already running is not restarted.
        if (needsPassword() || !publisher_) restart();
    });
    job->start();
}

void PublishingControl::writePassword(const QString& password) {
    auto* job = new QKeychain::WritePasswordJob(keyringService(), this);
    job->setKey(settings_.passwordKey());
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        // Only the keyring state follows the write's result; the cached password is kept either
        // way.
        setKeyring(job->error() == QKeychain::NoError ? Keyring::Present : Keyring::Missing);
    });
    job->start();
}

void PublishingControl::setStatus(const QString& line) {
    // Repeated lines are dropped, so statusChanged fires only on a real change.
    if (line == status_) return;
    status_ = line;
    emit statusChanged(status_);
}

void PublishingControl::setKeyring(Keyring keyring) {
    if (keyring == keyring_) return;
    keyring_ = keyring;
    emit keyringChanged(keyring_);
}

}  // namespace qm03app
