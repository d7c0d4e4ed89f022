// Controls are laid out in the coordinates of the window's content area, whatever
// widget they sit in (a tab page, the group box). The tab panel lays its pages out
// only once it is shown, so the places are applied again whenever a page moves.
#pragma once

#include <QRect>
#include <QWidget>

#include <utility>
#include <vector>

namespace qm03app {

class ContentLayout {
public:
    // Remembers where `control` belongs and puts it there as well as is known now.
    template <typename Control>
    Control* place(Control* control, const QRect& contentRect) {
        placed_.emplace_back(control, contentRect);
        control->setGeometry(contentRect);
        return control;
    }

    // Moves every control to its place relative to `content`, an ancestor of them all.
    void apply(const QWidget* content) const {
        for (const auto& [control, contentRect] : placed_) {
            const QPoint offset = control->parentWidget()->mapTo(content, QPoint(0, 0));
            control->setGeometry(contentRect.translated(-offset));
        }
    }

private:
    std::vector<std::pair<QWidget*, QRect>> placed_;
};

}  // namespace qm03app
