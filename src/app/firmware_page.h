// The "Firmware" page: the firmware file's path with its selection (the open dialog,
// or a .hex file dropped on the field), the Program button, the progress of a run and
// the programmer's output.
#pragma once

#include <QPoint>
#include <QString>

#include <functional>

#include "app/page.h"

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qm03app {

// What the "Firmware Selection" button asks of the open dialog.
struct FirmwareDialogRequest {
    QString acceptText;     // "Select File"
    QString cancelText;     // "Cancel Button"
    QString suggestedName;  // "Suggested Filename"
    QString title;          // "Title bar text"
    QString prompt;         // "Select Firmware File"
    QPoint position;        // 50, 50 on the screen
    QString filter;         // the hexType filter, "hexType (*.hex *.HEX)"
    QString folder;         // the user's Documents folder
};

// Shows the dialog modally; returns the chosen file's native path, empty when cancelled.
using FirmwareChooser = std::function<QString(const FirmwareDialogRequest&, QWidget* parent)>;

// The platform's open dialog (Qt's own, so that its texts are the ones given).
QString chooseWithFileDialog(const FirmwareDialogRequest& request, QWidget* parent);

class FirmwarePage : public Page {
    Q_OBJECT
public:
    // `documentsFolder` names the folder the dialog opens in, asked at each press.
    explicit FirmwarePage(std::function<QString()> documentsFolder, QWidget* parent = nullptr);

    // Tests put a stand-in for the modal dialog here.
    void setChooser(FirmwareChooser chooser) { chooser_ = std::move(chooser); }

    // The file Program flashes: the last one chosen or dropped, whole.
    QString firmwarePath() const { return firmwarePath_; }
    // Whether this page has enabled Program (the tab panel may still be disabled).
    bool programEnabled() const;
    // Presses the buttons as the user would (nothing happens while they are disabled).
    void pressSelect();
    void pressProgram();

    // ---- The run's output and progress ----
    QString outputText() const;
    void clearOutput();
    // Appends at the end of the text and scrolls to it.
    void appendOutput(const QString& text);
    // Appends `line` on a line of its own.
    void appendLastLine(const QString& line);
    // Shows the progress bar (hidden before the first run) at `percent`.
    void showProgress(int percent);
    // Back to the state before any run: no progress bar.
    void hideProgress();
    bool progressShown() const;
    int progressValue() const;

signals:
    void programPressed();

private:
    // The dialog behind "Firmware Selection", and a drop on the path field.
    void selectFirmware();
    void takeDroppedFile(const QString& path);
    void setFirmwarePath(const QString& path);

    std::function<QString()> documentsFolder_;
    FirmwareChooser chooser_ = chooseWithFileDialog;
    QPushButton* select_ = nullptr;
    QPushButton* program_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPlainTextEdit* output_ = nullptr;
    QLineEdit* pathField_ = nullptr;
    QString firmwarePath_;
};

}  // namespace qm03app
