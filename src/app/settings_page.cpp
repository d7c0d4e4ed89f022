#include "app/settings_page.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "app/controls.h"

namespace qm03app {

namespace {

// Where everything sits, in content-area coordinates.
constexpr QRect tableRect{197, 157, 513, 475};
constexpr QRect readRect{50, 185, 112, 20};
constexpr QRect writeRect{50, 217, 112, 20};
constexpr QRect progressRect{50, 245, 112, 20};
constexpr QRect notesRect{56, 281, 100, 100};
constexpr QRect cautionRect{162, 644, 452, 90};

const char* const cautionText =
    "! CAUTION : change the settings at your own risk !\n"
    "! OVERCHARGING a battery can lead to FIRE or explosion, make sure the settings are compatible with your "
    "batteries.\n"
    "! UNDERCHARGING can lead to prematured aging and sulfation.\n"
    "Please refer to battery datasheet to select the right voltage values.";

QPushButton* makeButton(QWidget* parent, const QString& text, const QString& name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

SettingsPage::SettingsPage(QWidget* parent) : Page(parent) {
    table_ = place(makeListbox(this, QStringLiteral("settingsTable")), tableRect);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // address, name, description, min, max, default, unit, Value, Real value
    setColumnWidths(table_, {0, 0, 65, 0, 0, 0, 0, 10, 25});

    read_ = place(makeButton(this, QStringLiteral("Read Settings"), QStringLiteral("readSettingsButton")), readRect);
    write_ = place(makeButton(this, QStringLiteral("Write Settings"), QStringLiteral("writeSettingsButton")), writeRect);

    progress_ = place(new QProgressBar(this), progressRect);
    progress_->setObjectName(QStringLiteral("settingsProgress"));
    progress_->setRange(0, 100);
    progress_->setValue(50);
    progress_->hide();

    notes_ = place(makeTextArea(this, QStringLiteral("settingsNotes")), notesRect);
    setTextAreaColours(notes_, Qt::black, Qt::white);
    notes_->hide();

    QLabel* caution = place(makeLabel(this, QString::fromUtf8(cautionText), QStringLiteral("cautionLabel")), cautionRect);
    caution->setWordWrap(true);
    caution->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(caution, QColor(255, 0, 0));

    connect(read_, &QPushButton::clicked, this, &SettingsPage::readPressed);
    connect(write_, &QPushButton::clicked, this, &SettingsPage::writePressed);
}

void SettingsPage::pressRead() { read_->click(); }

}  // namespace qm03app
