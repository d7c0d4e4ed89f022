// The "Settings" page: the settings table with its read and write buttons, the
// progress of a sequence and the caution about battery voltages. It shows rows and
// values it is given and reports what the user did; the sequences run elsewhere.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app/page.h"
#include "settings/catalogue.h"
#include "settings/settings_table.h"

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

    // Draws every row's Value and Real value cells and marks: a pending row is bold, a
    // refused write shows its Real value in red, a file's differing value stands out.
    void showTable(const qm03::SettingsTable& table);
    bool rowPending(int row) const;
    bool mismatchMarked(int row) const;
    bool differenceMarked(int row) const;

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
    // The user changed a row's Value cell to `text`.
    void valueEdited(int row, const QString& text);

private:
    void openValueEditor(int row);

    QTableWidget* table_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* write_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

}  // namespace qm03app
