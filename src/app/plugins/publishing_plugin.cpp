// The qm03-publishing plugin: the window's publishing, with the MQTT client, TLS
// and the keyring, none of which the program loads unless publishing is used.
#include <QObject>

#include "app/plugins/publishing_control.h"

namespace qm03app {

class PublishingPlugin : public QObject, public PublishingMaker {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QM03_PUBLISHING_MAKER_IID)
    Q_INTERFACES(qm03app::PublishingMaker)
public:
    Publishing* makePublishing(qm03engine::Session& session, QObject* parent) override {
        return new PublishingControl(session, parent);
    }
};

}  // namespace qm03app

#include "publishing_plugin.moc"
