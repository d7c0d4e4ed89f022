// The main window's top strip and tab panel read and worked as a user would, through
// the controls' object names: the window itself has no methods for tests.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"

namespace qm03app::test {

class WindowDriver {
public:
    explicit WindowDriver(QWidget& window) : window_(window) {}

    QStringList portRows() const {
        QStringList rows;
        const auto* popup = find<QComboBox>("portPopup");
        for (int i = 0; i < popup->count(); ++i) rows << popup->itemText(i);
        return rows;
    }
    int selectedPortRow() const { return find<QComboBox>("portPopup")->currentIndex(); }
    bool portListEnabled() const { return find<QComboBox>("portPopup")->isEnabled(); }
    bool connectEnabled() const { return find<QPushButton>("connectButton")->isEnabled(); }
    QString connectCaption() const { return find<QPushButton>("connectButton")->text(); }
    // A click does nothing while the button is disabled, as for the user.
    void pressConnect() const { find<QPushButton>("connectButton")->click(); }
    bool recordEnabled() const { return find<QCheckBox>("recordBox")->isEnabled(); }
    bool recordTicked() const { return find<QCheckBox>("recordBox")->isChecked(); }
    void setRecordTicked(bool ticked) const { find<QCheckBox>("recordBox")->setChecked(ticked); }
    bool pagesEnabled() const { return find<QTabWidget>("pageTabs")->isEnabled(); }
    MainWindow::PageIndex currentPage() const {
        return static_cast<MainWindow::PageIndex>(find<QTabWidget>("pageTabs")->currentIndex());
    }
    void selectPage(MainWindow::PageIndex page) const {
        find<QTabWidget>("pageTabs")->setCurrentIndex(static_cast<int>(page));
    }
    bool busyShown() const { return !find<QWidget>("busyWheel")->isHidden(); }
    QString baudRateText() const { return find<QLabel>("baudRateLabel")->text(); }
    QString firmwareText() const { return find<QLabel>("firmwareLabel")->text(); }
    QString serialText() const { return find<QLabel>("serialNumberLabel")->text(); }

private:
    template <typename Control>
    Control* find(const char* name) const {
        auto* control = window_.findChild<Control*>(QString::fromLatin1(name));
        if (!control) qFatal("no control named %s", name);
        return control;
    }

    QWidget& window_;
};

inline WindowDriver ui(QWidget& window) { return WindowDriver(window); }

// Runs one of an engine object's timer handlers now, as its timer would.
inline void tick(QObject& object, const char* handler) {
    if (!QMetaObject::invokeMethod(&object, handler, Qt::DirectConnection)) qFatal("no handler %s", handler);
}

// One of an engine object's timers, by its object name.
inline QTimer& timer(QObject& object, const char* name) {
    auto* found = object.findChild<QTimer*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!found) qFatal("no timer named %s", name);
    return *found;
}

}  // namespace qm03app::test
