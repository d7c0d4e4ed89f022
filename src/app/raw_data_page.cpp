#include "app/raw_data_page.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "app/controls.h"

namespace qm03app {

namespace {
// Where everything sits, in content-area coordinates.
constexpr QRect logRect{4, 179, 714, 531};
constexpr QRect pausedNoteRect{8, 156, 706, 20};
}  // namespace

RawDataPage::RawDataPage(QWidget* parent) : Page(parent) {
    view_ = place(makeTextArea(this, QStringLiteral("frameLogView")), logRect);
    view_->setReadOnly(true);
    setTextAreaColours(view_, logTextColour, Qt::black);

    pausedNote_ = place(makeLabel(this,
                                  QStringLiteral("Paused while you read: scroll back to the top and clear the "
                                                 "selection to follow the frames again."),
                                  QStringLiteral("frameLogPausedNote")),
                        pausedNoteRect);
    pausedNote_->hide();

    // A named child, so that tests can count its ticks.
    copy_.setParent(this);
    copy_.setObjectName(QStringLiteral("frameLogCopyTimer"));
    copy_.setInterval(copyPeriod);
    connect(&copy_, &QTimer::timeout, this, &RawDataPage::copyLog);
}

void RawDataPage::follow(const qm03::FrameLog& log) {
    log_ = &log;
    shownRevision_ = log.revision() - 1;  // whatever it holds is new to the view
}

QString RawDataPage::frameLogText() const { return view_->toPlainText(); }

bool RawDataPage::paused() const {
    return view_->verticalScrollBar()->value() > 0 || view_->textCursor().hasSelection();
}

void RawDataPage::copyLog() {
    const bool reading = paused();
    pausedNote_->setVisible(reading);
    if (!log_ || reading || log_->revision() == shownRevision_) return;
    shownRevision_ = log_->revision();
    view_->setPlainText(QString::fromStdString(log_->text()));
}

void RawDataPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    copyLog();
    copy_.start();
}

void RawDataPage::hideEvent(QHideEvent* event) {
    Page::hideEvent(event);
    copy_.stop();
}

}  // namespace qm03app
