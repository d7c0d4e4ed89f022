// What the Raw Data page costs per copy of the frame log, on the offscreen platform: the
// log entries for a quarter second of frames, the copy into the view, and the repaint
// that follows, each in CPU time of the program's thread. 450 frames/s makes every copy
// a whole new text; at 40 frames/s most of the text stays.
// SHOT_DIR=folder saves the page as drawn after the last copy at each rate, so that a
// change can be checked to draw the very same pixels.
//   build/raw_page_benchmark [copies] [frames-per-second...]
#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QPlainTextEdit>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/raw_data_page.h"
#include "link/frame_log.h"

namespace {

std::int64_t threadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Counts the view's paint events, so a copy can wait for its repaint.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The steady stream's frames, as the simulator sends them: nine kinds in turn.
std::vector<std::int64_t> frame(int n) {
    std::vector<std::int64_t> bytes = {n % 9, 8, 19 * (n % 9), 136, 13, 172, 1, 48, 57, 2, 10, 13};
    if (n % 9 == 0) bytes.pop_back();
    return bytes;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double entries, copy, paint;  // µs per copy
};

Figures run(int framesPerSecond, int copies) {
    qm03::FrameLog log;
    qm03app::RawDataPage page;
    page.resize(722, 720);
    page.show();
    auto* view = page.findChild<QPlainTextEdit*>(QStringLiteral("frameLogView"));
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    page.follow(log);

    const int framesPerCopy = framesPerSecond * qm03app::RawDataPage::copyPeriod / 1000;
    std::vector<double> entries, copy, paint;
    int n = 0;
    for (int i = 0; i < copies + 10; ++i) {
        const std::int64_t t0 = threadNanoseconds();
        for (int f = 0; f < framesPerCopy; ++f, ++n) {
            // Milliseconds as the clock gives them, with all their digits.
            log.putAtTop(qm03::receivedFrameEntry(frame(n), 0.8713 + static_cast<double>(n % 7) * 0.1037));
        }
        const std::int64_t t1 = threadNanoseconds();
        page.copyLog();
        const std::int64_t t2 = threadNanoseconds();
        const int before = counter.paints;
        while (counter.paints == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const std::int64_t t3 = threadNanoseconds();
        if (i < 10) continue;  // the first copies warm the caches
        entries.push_back(static_cast<double>(t1 - t0) / 1000);
        copy.push_back(static_cast<double>(t2 - t1) / 1000);
        paint.push_back(static_cast<double>(t3 - t2) / 1000);
    }
    if (const QString folder = qEnvironmentVariable("SHOT_DIR"); !folder.isEmpty()) {
        page.grab().save(QStringLiteral("%1/%2.png").arg(folder).arg(framesPerSecond));
    }
    if (page.frameLogText() != QString::fromStdString(log.text())) {
        std::fprintf(stderr, "the view does not read as the log does\n");
        std::exit(1);
    }
    return {median(entries), median(copy), median(paint)};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int copies = argc > 1 ? std::atoi(argv[1]) : 400;
    std::vector<int> rates;
    for (int i = 2; i < argc; ++i) rates.push_back(std::atoi(argv[i]));
    if (rates.empty()) rates = {450, 40};
    std::printf("frames/s  entries-us  copy-us  paint-us  total-us  %%-of-a-core\n");
    for (const int rate : rates) {
        const Figures f = run(rate, copies);
        const double total = f.entries + f.copy + f.paint;
        const double copiesPerSecond = 1000.0 / qm03app::RawDataPage::copyPeriod;
        std::printf("%8d  %10.1f  %7.1f  %8.1f  %8.1f  %11.3f\n", rate, f.entries, f.copy, f.paint, total,
                    total * copiesPerSecond / 1e4);
    }
    return 0;
}
