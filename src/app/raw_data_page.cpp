#include "app/raw_data_page.h"

#include <QPlainTextEdit>

#include "app/controls.h"

namespace qm03app {

namespace {
constexpr QRect logRect{4, 179, 714, 531};  // content-area coordinates
}  // namespace

RawDataPage::RawDataPage(QWidget* parent) : Page(parent) {
    log_ = place(makeTextArea(this, QStringLiteral("frameLogView")), logRect);
    log_->setReadOnly(true);
    setTextAreaColours(log_, logTextColour, Qt::black);
}

void RawDataPage::showFrameLog(const QString& text) { log_->setPlainText(text); }

QString RawDataPage::frameLogText() const { return log_->toPlainText(); }

}  // namespace qm03app
