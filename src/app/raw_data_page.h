// The "Raw Data" page: the frame log, newest entry first.
#pragma once

#include "app/page.h"

class QPlainTextEdit;

namespace qm03app {

class RawDataPage : public Page {
    Q_OBJECT
public:
    explicit RawDataPage(QWidget* parent = nullptr);

    void showFrameLog(const QString& text);
    QString frameLogText() const;

private:
    QPlainTextEdit* log_ = nullptr;
};

}  // namespace qm03app
