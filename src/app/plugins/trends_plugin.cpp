// The qm03-trends plugin: the Trends window, drawn with Qt Charts, which the program
// loads only once the window is first opened.
#include <QObject>

#include "app/plugins/trend_charts.h"

namespace qm03app {

class TrendsPlugin : public QObject, public TrendsWindowMaker {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QM03_TRENDS_WINDOW_MAKER_IID)
    Q_INTERFACES(qm03app::TrendsWindowMaker)
public:
    TrendsWindow* makeTrendsWindow(qm03engine::Session& session, const qm03engine::TrendRecorder& recorder,
                                   const Environment& environment) override {
        return new TrendCharts(session, recorder, environment);
    }
};

}  // namespace qm03app

#include "trends_plugin.moc"
