// Features that few runs need are plugins, loaded the first time they are needed, so that
// their libraries (the MQTT client and TLS, the keyring, Qt Charts) cost
// nothing before. A plugin links none of our code: the program that loads it exports its
// core and engine, so each class exists once whoever loads it.
#pragma once

#include <QObject>
#include <QString>

namespace qm03engine {

// The folder the running program's plugins are in (qm03::findPluginsFolder).
QString applicationPluginsFolder();

// One plugin file, loaded on the first instance() and kept for the rest of the run; a
// plugin that cannot be loaded is tried once, and problem() then says why in a sentence
// the user can act on.
class Plugin {
public:
    // `folder/name` plus the system's suffix (".so", ".dll") is the file; `feature` is what
    // the user knows it as, such as "Publishing", and `package` what to reinstall to get the
    // plugin back, for the messages.
    Plugin(QString folder, QString name, QString feature, QString package = QStringLiteral("qm03-diagnostic"));

    QString filePath() const;

    // The plugin's root object as `Interface` (declared with Q_DECLARE_INTERFACE), or
    // nullptr with problem() set.
    template <class Interface>
    Interface* instance() {
        QObject* root = load();
        if (!root) return nullptr;
        auto* wanted = qobject_cast<Interface*>(root);
        if (!wanted) setWrongKind();
        return wanted;
    }

    // Empty while the plugin is loaded or not yet tried.
    const QString& problem() const { return problem_; }

private:
    QObject* load();
    void setWrongKind();

    QString folder_;
    QString name_;
    QString feature_;
    QString package_;
    QObject* root_ = nullptr;  // owned by Qt's plugin loader, for the whole run
    bool tried_ = false;
    QString problem_;
};

}  // namespace qm03engine
