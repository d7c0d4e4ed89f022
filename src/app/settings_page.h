// The "Settings" page: the settings table with its read and write buttons, the
// progress of a sequence and the caution about battery voltages. It shows rows and
// values it is given and reports what the user did; the sequences run elsewhere.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app/page.h"
#include "settings/catalogue.h"
#include "settings/settings_values.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace qm03app {

class SettingsPage : public Page {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    // Fills the table: headings and one row per catalogue row, Value cells empty.
    void showCatalogue(const qm03::Catalogue& catalogue);
    int rowCount() const;
    QString cellText(int row, qm03::SettingsColumn column) const;
    std::vector<std::string> columnTexts(qm03::SettingsColumn column) const;

    // Rewrites every row's Value and Real value cells.
    void showValues(const std::vector<qm03::SettingCells>& cells);
    // An edited row is bold until it is written.
    void setRowPending(int row, bool pending);
    bool rowPending(int row) const;
    // A written row whose value the converter did not take: its Real value in red.
    void markMismatch(int row, const QString& tooltip);
    void clearMismatch(int row);
    void clearMismatches();
    bool mismatchMarked(int row) const;
    // A row whose Value differs from a compared file's: its Value cell stands out.
    void markDifference(int row, const QString& tooltip);
    void clearDifferences();
    bool differenceMarked(int row) const;
    // Writes a Value cell as the program, not the user: no edit is reported.
    void setValueText(int row, const QString& text);

    // While a sequence runs, the buttons and the table are disabled.
    void setSequenceRunning(bool running);
    // nothing: hidden.
    void showProgress(std::optional<int> percent);
    std::optional<int> progress() const;
    void setNotes(const QString& text);
    QString notes() const;

    // Presses "Read Settings" as the user would; nothing happens while it is disabled.
    void pressRead();

signals:
    void readPressed();
    void writePressed();
    // The user changed a row's Value cell.
    void valueEdited(int row);

private:
    void openValueEditor(int row);

    QTableWidget* table_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* write_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

}  // namespace qm03app
