#include "app/firmware_page.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include <string>
#include <vector>

#include "app/controls.h"
#include "firmware/hex_file.h"

namespace qm03app {

namespace {

// Where everything sits, in content-area coordinates. The progress bar takes the free
// band between the Program button (246..266) and the output (from 309).
constexpr QRect selectRect{87, 172, 136, 20};
constexpr QRect programRect{337, 246, 80, 20};
constexpr QRect progressRect{87, 279, 623, 20};
constexpr QRect outputRect{4, 309, 714, 406};
constexpr QRect pathRect{230, 171, 480, 22};

// The file a drag carries, if it is one the field takes: the first of its files, when
// that is a hexType file.
QString droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    std::vector<std::string> files;
    for (const QUrl& url : data->urls()) files.push_back(url.toLocalFile().toStdString());
    const std::optional<std::string> file = qm03::droppedHexFile(files);
    return file ? QDir::toNativeSeparators(QString::fromStdString(*file)) : QString();
}

// A read-only line that takes dropped .hex files and refuses every other drag.
class HexPathField : public QLineEdit {
public:
    HexPathField(std::function<void(const QString&)> dropped, QWidget* parent)
        : QLineEdit(parent), dropped_(std::move(dropped)) {
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { acceptIfHex(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { acceptIfHex(event); }
    void dropEvent(QDropEvent* event) override {
        const QString file = droppedFile(event->mimeData());
        if (file.isEmpty()) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        dropped_(file);
    }

private:
    void acceptIfHex(QDropEvent* event) {
        if (droppedFile(event->mimeData()).isEmpty()) {
            event->ignore();
        } else {
            event->acceptProposedAction();
        }
    }

    std::function<void(const QString&)> dropped_;
};

}  // namespace

QString chooseWithFileDialog(const FirmwareDialogRequest& request, QWidget* parent) {
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, request.acceptText);
    dialog.setLabelText(QFileDialog::Reject, request.cancelText);
    dialog.setLabelText(QFileDialog::FileName, request.prompt);
    // The suggested name is not put in the name box: an open dialog would then offer a
    // file that does not exist.
    dialog.move(request.position);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

FirmwarePage::FirmwarePage(std::function<QString()> documentsFolder, QWidget* parent)
    : Page(parent), documentsFolder_(std::move(documentsFolder)) {
    select_ = place(new QPushButton(tr("Firmware Selection"), this), selectRect);
    select_->setObjectName(QStringLiteral("firmwareSelectButton"));

    program_ = place(new QPushButton(tr("Program"), this), programRect);
    program_->setObjectName(QStringLiteral("programButton"));
    program_->setEnabled(false);

    progress_ = place(new QProgressBar(this), progressRect);
    progress_->setObjectName(QStringLiteral("programmerProgress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->hide();

    output_ = place(makeTextArea(this, QStringLiteral("programmerOutput")), outputRect);
    output_->setReadOnly(true);
    output_->setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextAreaColours(output_, logTextColour, Qt::black);

    pathField_ = place(new HexPathField([this](const QString& file) { takeDroppedFile(file); }, this), pathRect);
    pathField_->setObjectName(QStringLiteral("firmwarePathField"));
    pathField_->setReadOnly(true);
    pathField_->setPlaceholderText(tr("drop .hex file here"));
    pathField_->setAlignment(Qt::AlignRight);
    // No length limit: it would cut a long path on its way in, and nothing is typed here.
    setTextColour(pathField_, Qt::black, QPalette::Text);
    setTextColour(pathField_, Qt::white, QPalette::Base);

    connect(select_, &QPushButton::clicked, this, &FirmwarePage::selectFirmware);
    connect(program_, &QPushButton::clicked, this, &FirmwarePage::programPressed);
}

void FirmwarePage::selectFirmware() {
    FirmwareDialogRequest request;
    request.acceptText = tr("Select File");
    request.cancelText = tr("Cancel Button");
    request.suggestedName = tr("Suggested Filename");
    request.title = tr("Title bar text");
    request.prompt = tr("Select Firmware File");
    request.position = QPoint(50, 50);
    request.filter = QString::fromStdString(qm03::hexDialogFilter());
    request.folder = documentsFolder_ ? documentsFolder_() : QString();

    const QString chosen = chooser_(request, window());
    // A cancelled dialog empties the field and leaves Program as it was.
    setFirmwarePath(chosen);
    if (!chosen.isEmpty()) program_->setEnabled(true);
}

void FirmwarePage::takeDroppedFile(const QString& path) {
    setFirmwarePath(path);
    program_->setEnabled(true);
}

void FirmwarePage::setFirmwarePath(const QString& path) {
    firmwarePath_ = path;
    pathField_->setText(path);
}

bool FirmwarePage::programEnabled() const { return program_->isEnabledTo(this); }
void FirmwarePage::pressSelect() { select_->click(); }
void FirmwarePage::pressProgram() { program_->click(); }

QString FirmwarePage::outputText() const { return output_->toPlainText(); }

void FirmwarePage::clearOutput() { output_->clear(); }

void FirmwarePage::appendOutput(const QString& text) {
    if (text.isEmpty()) return;
    // At the end of the text whatever the user clicked, then the end is scrolled into view.
    QTextCursor end(output_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    output_->verticalScrollBar()->setValue(output_->verticalScrollBar()->maximum());
}

void FirmwarePage::appendLastLine(const QString& line) {
    const QString text = output_->toPlainText();
    appendOutput((text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) + line +
                 QLatin1Char('\n'));
}

void FirmwarePage::showProgress(int percent) {
    progress_->setValue(percent);
    progress_->show();
}

void FirmwarePage::hideProgress() {
    progress_->setValue(0);
    progress_->hide();
}

bool FirmwarePage::progressShown() const { return !progress_->isHidden(); }
int FirmwarePage::progressValue() const { return progress_->value(); }

}  // namespace qm03app
