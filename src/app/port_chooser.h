// The small chooser behind File › Connect another converter…: the serial devices that
// no converter in the window holds, looked at again twice a second while it is open.
// It is opened without waiting on it and kept for the next time; choosing reports the
// device.
#pragma once

#include <QDialog>
#include <QList>
#include <QTimer>

#include <functional>

#include "engine/services.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace qm03app {

class PortChooser : public QDialog {
    Q_OBJECT
public:
    using FreePorts = std::function<QList<qm03engine::PortDevice>()>;
    static constexpr int refreshPeriod = 500;  // ms, as the port list

    PortChooser(FreePorts freePorts, QWidget* parent);

    // The ports offered, by name.
    QStringList offered() const;
    // Picks the row and presses Connect, as the user would.
    void choose(int row);
    // Looks at the free ports again; the chosen one stays chosen while it is there.
    void refresh();

signals:
    // The user chose this device.
    void chosen(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    FreePorts freePorts_;
    QList<qm03engine::PortDevice> offered_;
    QListWidget* list_ = nullptr;
    QLabel* none_ = nullptr;
    QPushButton* connect_ = nullptr;
    QTimer refresh_;
};

}  // namespace qm03app
