// A page of the tab panel: it creates and places its own controls, in content-area
// coordinates, and is told where the content area is once the tab panel lays it out.
#pragma once

#include <QWidget>

#include "app/content_layout.h"

namespace qm03app {

class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void placeControls(const QWidget* content) const { layout_.apply(content); }

protected:
    template <typename Control>
    Control* place(Control* control, const QRect& contentRect) {
        return layout_.place(control, contentRect);
    }

private:
    ContentLayout layout_;
};

}  // namespace qm03app
