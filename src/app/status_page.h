// The "Status" page: the eight live values, the raw values table (factory mode only),
// the seven lamps of the "Warnings and Errors" group and the version label.
#pragma once

#include <QColor>
#include <QStringList>

#include <array>

#include "app/page.h"
#include "display/status_snapshot.h"

class QGroupBox;
class QLabel;
class QTableWidget;

namespace qm03app {

class Lamp;

class StatusPage : public Page {
    Q_OBJECT
public:
    explicit StatusPage(bool factoryMode, QWidget* parent = nullptr);

    // Copies one status refresh into the controls.
    void showStatus(const qm03::StatusSnapshot& snapshot);

    // ---- What the page shows ----
    // The eight value texts, input voltage first, speed last.
    QStringList valueTexts() const;
    struct LampView {
        bool lampShown;
        QColor colour;
        QString text;
        bool textShown;
    };
    // Fault groups 0 to 5, then the info group.
    LampView lamp(std::size_t index) const;
    bool rawTableShown() const;
    int rawRowCount() const;
    QString rawCell(int row, int column) const;
    QString rawHeading(int column) const;
    QString versionText() const;

private:
    void fillRawTable();

    std::array<QLabel*, qm03::statusValueCount> values_{};
    QTableWidget* rawTable_ = nullptr;
    QGroupBox* warnings_ = nullptr;
    std::array<Lamp*, qm03::indicatorCount> lamps_{};
    std::array<QLabel*, qm03::indicatorCount> lampTexts_{};
    QLabel* version_ = nullptr;
};

}  // namespace qm03app
