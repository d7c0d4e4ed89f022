// A lamp of the "Warnings and Errors" group: a filled circle with a thin black border.
#pragma once

#include <QColor>
#include <QWidget>

namespace qm03app {

class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);

    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_{255, 102, 102};
};

}  // namespace qm03app
