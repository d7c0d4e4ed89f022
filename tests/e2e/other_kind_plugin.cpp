// A Qt plugin of another interface, put where qm03-publish belongs: the program must
// refuse it rather than take it for the publisher.
#include <QObject>
#include <QtPlugin>

class OtherKindPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.norvane.qm03-diagnostic.SomethingElse/1")
};

#include "other_kind_plugin.moc"
