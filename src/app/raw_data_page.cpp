#include "app/raw_data_page.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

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
    // The view is rewritten four times a second: no undo history may pile up.
    view_->document()->setUndoRedoEnabled(false);
    // Digits, letters and blanks need no text shaping, which was most of what laying out a
    // line cost. They look the same; only a junk line's capital hex letters lose their
    // kerning, a pixel at most.
    QFont font = view_->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    view_->setFont(font);
    setTextAreaColours(view_, logTextColour, Qt::black);

    pausedNote_ = place(makeLabel(this,
                                  tr("Paused while you read: scroll back to the top and clear the "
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
    shownMark_.reset();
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

    // One edit, so the view lays out and repaints once. Only the entries that are new go
    // in, at the top, and the tail that the log dropped goes; at high frame rates that is
    // the whole text.
    const std::optional<std::string_view> added = shownMark_ ? log_->addedSince(*shownMark_) : std::nullopt;
    shownMark_ = log_->mark();
    const std::string_view top = added ? *added : std::string_view(log_->text());
    QString inserted = QString::fromLatin1(top.data(), static_cast<qsizetype>(top.size()));
    QTextDocument* doc = view_->document();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    if (doc->characterCount() > 1) {
        // The view's own cursor sits at the top, and text put in at its place would push it
        // down; moving it back up lays out every line it passed, seen or not. So the new
        // top goes in after the first character, followed by a copy of it, and the first
        // character then goes: the text is the same and the cursor never moved.
        inserted += doc->characterAt(0);
        edit.setPosition(1);
        edit.insertText(inserted);
        edit.setPosition(0);
        edit.setPosition(1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    } else {
        edit.insertText(inserted);
    }
    const int kept = static_cast<int>(log_->text().size());
    if (doc->characterCount() - 1 > kept) {
        edit.setPosition(kept);
        edit.setPosition(doc->characterCount() - 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
    edit.endEditBlock();
    // A new line's glyphs are worked out when it is laid out; kept, they are not worked
    // out again to draw it.
    const QTextBlock lastNew = doc->findBlock(static_cast<int>(top.size()));
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
        if (block == lastNew) break;
    }
    // Following the frames means reading from the top, as a fresh copy would; the cursor
    // is elsewhere when the view was empty or the user clicked into the text.
    if (view_->textCursor().position() != 0) view_->moveCursor(QTextCursor::Start);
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
