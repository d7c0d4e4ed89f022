#include "app/firmware_page.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/controls.h"

namespace qm03app {

namespace {

// Where everything sits, in content-area coordinates.
constexpr QRect selectRect{87, 172, 136, 20};
constexpr QRect programRect{337, 246, 80, 20};
constexpr QRect outputRect{4, 309, 714, 406};
constexpr QRect pathRect{230, 171, 480, 22};

}  // namespace

FirmwarePage::FirmwarePage(QWidget* parent) : Page(parent) {
    select_ = place(new QPushButton(QStringLiteral("Firmware Selection"), this), selectRect);
    select_->setObjectName(QStringLiteral("firmwareSelectButton"));

    program_ = place(new QPushButton(QStringLiteral("Program"), this), programRect);
    program_->setObjectName(QStringLiteral("programButton"));
    program_->setEnabled(false);

    output_ = place(makeTextArea(this, QStringLiteral("programmerOutput")), outputRect);
    output_->setReadOnly(true);
    output_->setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextAreaColours(output_, logTextColour, Qt::black);

    path_ = place(new QLineEdit(this), pathRect);
    path_->setObjectName(QStringLiteral("firmwarePathField"));
    path_->setReadOnly(true);
    path_->setPlaceholderText(QStringLiteral("drop .hex file here"));
    path_->setAlignment(Qt::AlignRight);
    path_->setMaxLength(300);
    path_->setAcceptDrops(false);
    setTextColour(path_, Qt::black, QPalette::Text);
    setTextColour(path_, Qt::white, QPalette::Base);

    connect(select_, &QPushButton::clicked, this, &FirmwarePage::selectPressed);
    connect(program_, &QPushButton::clicked, this, &FirmwarePage::programPressed);
}

}  // namespace qm03app
