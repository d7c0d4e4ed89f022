#include "app/settings_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <QValidator>

#include "app/controls.h"
#include "engine/translation.h"

namespace qm03app {

namespace {

using qm03::SettingsColumn;

// Where everything sits, in content-area coordinates.
constexpr QRect tableRect{197, 157, 513, 475};
constexpr QRect readRect{50, 185, 112, 20};
constexpr QRect writeRect{50, 217, 112, 20};
constexpr QRect progressRect{50, 245, 112, 20};
constexpr QRect notesRect{56, 281, 100, 100};
constexpr QRect cautionRect{162, 644, 452, 90};

const char* const cautionText = QT_TRANSLATE_NOOP(
    "qm03app::SettingsPage",
    "! CAUTION : change the settings at your own risk !\n"
    "! OVERCHARGING a battery can lead to FIRE or explosion, make sure the settings are compatible with your "
    "batteries.\n"
    "! UNDERCHARGING can lead to prematured aging and sulfation.\n"
    "Please refer to battery datasheet to select the right voltage values.");

constexpr int column(SettingsColumn c) { return static_cast<int>(c); }
constexpr QColor mismatchColour{200, 0, 0};
constexpr QColor differenceColour{255, 236, 150};
// The Value cell's own tooltip, kept while a difference mark shows another.
constexpr int ownToolTipRole = Qt::UserRole;

QPushButton* makeButton(QWidget* parent, const QString& text, const QString& name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// The catalogue breaks a tooltip's lines with CR, which a plain-text tooltip draws as a space.
QString withLineFeeds(QString tip) {
    tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    tip.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return tip;
}

// A raw value is a whole number the converter can take: a typo must never become a
// charging voltage, so nothing else can be typed.
class SettingValueValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Intermediate;
        return qm03::settingValueFromText(input.toStdString()) ? Acceptable : Invalid;
    }
};

class ValueCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setObjectName(QStringLiteral("settingValueEditor"));
            line->setValidator(new SettingValueValidator(line));
            // A refused key must not pass unseen: "14.4" would otherwise become 144.
            const QString hint = text(qm03::refusedValueHint(
                index.siblingAtColumn(column(SettingsColumn::Unit)).data().toString().toStdString(),
                index.siblingAtColumn(column(SettingsColumn::Default)).data().toString().toStdString(),
                qm03engine::coreLookup));
            QObject::connect(line, &QLineEdit::inputRejected, line, [line, hint] {
                QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())), hint, line);
            });
        }
        return editor;
    }
    // An empty editor leaves the cell as it was.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->hasAcceptableInput()) return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

}  // namespace

SettingsPage::SettingsPage(QWidget* parent) : Page(parent) {
    table_ = place(makeListbox(this, QStringLiteral("settingsTable")), tableRect);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setColumnWidths(table_, {0, 0, 65, 0, 0, 0, 0, 10, 25});
    table_->setItemDelegateForColumn(column(SettingsColumn::Value), new ValueCellDelegate(table_));

    read_ = place(makeButton(this, tr("Read Settings"), QStringLiteral("readSettingsButton")), readRect);
    write_ = place(makeButton(this, tr("Write Settings"), QStringLiteral("writeSettingsButton")), writeRect);

    progress_ = place(new QProgressBar(this), progressRect);
    progress_->setObjectName(QStringLiteral("settingsProgress"));
    progress_->setRange(0, 100);
    progress_->setValue(50);
    progress_->hide();

    notes_ = place(makeTextArea(this, QStringLiteral("settingsNotes")), notesRect);
    setTextAreaColours(notes_, Qt::black, Qt::white);
    notes_->hide();

    QLabel* caution = place(makeLabel(this, tr(cautionText), QStringLiteral("cautionLabel")), cautionRect);
    caution->setWordWrap(true);
    caution->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(caution, QColor(255, 0, 0));

    connect(read_, &QPushButton::clicked, this, &SettingsPage::readPressed);
    connect(write_, &QPushButton::clicked, this, &SettingsPage::writePressed);
    // A click anywhere in a row opens its Value cell.
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) { openValueEditor(row); });
    // Programmatic changes block the table's signals, so this is the user's edit.
    connect(table_, &QTableWidget::cellChanged, this, [this](int row, int changed) {
        if (changed == column(SettingsColumn::Value)) emit valueEdited(row, table_->item(row, changed)->text());
    });
}

void SettingsPage::showCatalogue(const qm03::Catalogue& catalogue) {
    const QSignalBlocker quiet(table_);
    QStringList headings;
    for (const std::string& heading : catalogue.headings) headings << qm03engine::coreText(heading);
    table_->setHorizontalHeaderLabels(headings);
    table_->horizontalHeader()->setVisible(true);
    table_->setSortingEnabled(false);

    table_->setRowCount(static_cast<int>(catalogue.rows.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const qm03::CatalogueRow& cells = catalogue.rows[static_cast<std::size_t>(row)];
        for (int c = 0; c < static_cast<int>(qm03::settingsColumnCount); ++c) {
            auto* item = new QTableWidgetItem(text(cells[static_cast<std::size_t>(c)]));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == column(SettingsColumn::Value)) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            if (c == column(SettingsColumn::Value) || c == column(SettingsColumn::RealValue)) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            table_->setItem(row, c, item);
        }
        const auto cell = [&cells](SettingsColumn c) -> const std::string& { return qm03::cell(cells, c); };
        table_->item(row, column(SettingsColumn::Description))
            ->setToolTip(withLineFeeds(qm03engine::coreText(qm03::descriptionTooltip(cell(SettingsColumn::Address)))));
        const QString valueTip = text(
            qm03::valueTooltip(cell(SettingsColumn::Min), cell(SettingsColumn::Max), cell(SettingsColumn::Default),
                              qm03engine::coreLookup));
        table_->item(row, column(SettingsColumn::Value))->setToolTip(valueTip);
        table_->item(row, column(SettingsColumn::Value))->setData(ownToolTipRole, valueTip);
    }
}

int SettingsPage::rowCount() const { return table_->rowCount(); }

QString SettingsPage::cellText(int row, SettingsColumn c) const { return table_->item(row, column(c))->text(); }

std::vector<std::string> SettingsPage::columnTexts(SettingsColumn c) const {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(table_->rowCount()));
    for (int row = 0; row < table_->rowCount(); ++row) texts.push_back(cellText(row, c).toStdString());
    return texts;
}

void SettingsPage::showTable(const qm03::SettingsTable& model) {
    const QSignalBlocker quiet(table_);
    const int rows = std::min(table_->rowCount(), static_cast<int>(model.size()));
    for (int row = 0; row < rows; ++row) {
        const qm03::SettingsRow& r = model.row(static_cast<std::size_t>(row));
        QTableWidgetItem* value = table_->item(row, column(SettingsColumn::Value));
        QTableWidgetItem* real = table_->item(row, column(SettingsColumn::RealValue));
        value->setText(text(r.valueText()));
        real->setText(text(r.held.realValue));
        for (SettingsColumn c : {SettingsColumn::Description, SettingsColumn::Value, SettingsColumn::RealValue}) {
            QTableWidgetItem* item = table_->item(row, column(c));
            if (item->font().bold() == r.pending) continue;
            QFont font = item->font();
            font.setBold(r.pending);
            item->setFont(font);
        }
        if (r.refusedWrite) {
            real->setForeground(mismatchColour);
            real->setToolTip(text(*r.refusedWrite));
        } else if (real->data(Qt::ForegroundRole).isValid()) {
            real->setData(Qt::ForegroundRole, QVariant());
            real->setToolTip(QString());
        }
        if (r.fileValue) {
            value->setBackground(differenceColour);
            value->setToolTip(tr("file: %1").arg(*r.fileValue));
        } else if (value->data(Qt::BackgroundRole).isValid()) {
            value->setData(Qt::BackgroundRole, QVariant());
            value->setToolTip(value->data(ownToolTipRole).toString());
        }
    }
}

bool SettingsPage::rowPending(int row) const { return table_->item(row, column(SettingsColumn::Value))->font().bold(); }

bool SettingsPage::mismatchMarked(int row) const {
    return table_->item(row, column(SettingsColumn::RealValue))->data(Qt::ForegroundRole).isValid();
}

bool SettingsPage::differenceMarked(int row) const {
    return table_->item(row, column(SettingsColumn::Value))->data(Qt::BackgroundRole).isValid();
}

void SettingsPage::setSequenceRunning(bool running) {
    read_->setEnabled(!running);
    write_->setEnabled(!running);
    table_->setEnabled(!running);
}

void SettingsPage::showProgress(std::optional<int> percent) {
    progress_->setVisible(percent.has_value());
    if (!percent) return;
    progress_->setEnabled(true);
    progress_->setValue(*percent);
}

std::optional<int> SettingsPage::progress() const {
    if (progress_->isHidden()) return std::nullopt;
    return progress_->value();
}

void SettingsPage::setNotes(const QString& text) { notes_->setPlainText(text); }

QString SettingsPage::notes() const { return notes_->toPlainText(); }

void SettingsPage::pressRead() { read_->click(); }

void SettingsPage::openValueEditor(int row) {
    if (QTableWidgetItem* value = table_->item(row, column(SettingsColumn::Value))) table_->editItem(value);
}

}  // namespace qm03app
