// The "Raw Data" page: the frame log, newest entry first. While the page is shown it
// copies the log into its view four times a second (only the new entries at the top; at
// 450 frames/s that is the whole log, and laying out and drawing the lines in sight is
// what the page costs), and not while the user has scrolled away from the top or holds
// a selection, so a frame can be read and copied.
#pragma once

#include <QTimer>

#include <cstdint>
#include <optional>

#include "app/page.h"
#include "link/frame_log.h"

class QLabel;
class QPlainTextEdit;

namespace qm03app {

class RawDataPage : public Page {
    Q_OBJECT
public:
    static constexpr int copyPeriod = 250;  // ms

    explicit RawDataPage(QWidget* parent = nullptr);

    // The log this page shows; it is read, never changed.
    void follow(const qm03::FrameLog& log);

    QString frameLogText() const;
    // The user is reading: the view is scrolled away from the top or holds a selection.
    bool paused() const;

    // Copies the log into the view when it changed and the user is not reading.
    void copyLog();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPlainTextEdit* view_ = nullptr;
    QLabel* pausedNote_ = nullptr;
    const qm03::FrameLog* log_ = nullptr;
    std::uint64_t shownRevision_ = 0;
    std::optional<qm03::FrameLog::Mark> shownMark_;  // none: the view's text is not the log's
    QTimer copy_;
};

}  // namespace qm03app
