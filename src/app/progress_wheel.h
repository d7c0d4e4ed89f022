// An indeterminate busy spinner: a ring of spokes turning while it is shown.
#pragma once

#include <QTimer>
#include <QWidget>

namespace qm03app {

class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int spokes = 12;
    QTimer turn_;
    int step_ = 0;
};

}  // namespace qm03app
