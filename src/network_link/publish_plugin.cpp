// The plugin qm03-publish: the publisher and the libraries it needs, loaded by the
// programs that publish only when they do.
#include <QObject>

#include "engine/publishing.h"
#include "network_link/publisher.h"

namespace qm03publisher {

class PublishPlugin : public QObject, public qm03engine::PublishingFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QM03_PUBLISHING_FACTORY_IID)
    Q_INTERFACES(qm03engine::PublishingFactory)
public:
    std::unique_ptr<qm03engine::Publishing> create(std::vector<PublishedSession> sessions, PublisherOptions options,
                                                   QObject* parent) override {
        return std::make_unique<Publisher>(std::move(sessions), std::move(options), parent);
    }
};

}  // namespace qm03publisher

#include "publish_plugin.moc"
