/*
 * Draws a ring of spokes whose darkest spoke moves one place every 80 ms while the widget is
 * shown, so a full turn of 12 spokes takes 960 ms.
 */
#include "app/progress_wheel.h"

#include <QPainter>

#include <algorithm>

namespace qm03app {

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
    turn_.setInterval(80);
    connect(&turn_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

void ProgressWheel::showEvent(QShowEvent*) { turn_.start(); }

void ProgressWheel::hideEvent(QHideEvent*) { turn_.stop(); }

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min(width(), height()) / 2.0 - 1.0;
    painter.translate(width() / 2.0, height() / 2.0);
    QColor colour = palette().color(QPalette::WindowText);
    QPen pen;
    pen.setWidthF(std::max(1.5, radius / 5.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade out.
        const int age = (step_ - i + spokes) % spokes;
        colour.setAlphaF(1.0F - static_cast<float>(age) / static_cast<float>(spokes));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / spokes);
        // Each spoke runs from 45% of the radius out to the rim.
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius));
        painter.restore();
    }
}

}  // namespace qm03app
