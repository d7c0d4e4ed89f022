#include "app/settings_editor.h"

#include <QDir>
#include <QFile>

#include "app/session.h"
#include "app/settings_page.h"
#include "common/text.h"
#include "link/requests.h"
#include "settings/settings_values.h"

namespace qm03app {

namespace {

using qm03::SettingsColumn;

qm03::CatalogueFile readCatalogueFile(const QString& path) {
    qm03::CatalogueFile file;
    if (!QFile::exists(path)) return file;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        file.state = qm03::CatalogueFile::State::Unreadable;
        return file;
    }
    const QByteArray bytes = in.readAll();
    file.state = in.error() == QFileDevice::NoError ? qm03::CatalogueFile::State::Read
                                                    : qm03::CatalogueFile::State::Unreadable;
    file.text = bytes.toStdString();
    return file;
}

}  // namespace

qm03::CatalogueChoice loadCatalogue(qm03::ResourcesFolder& resources) {
    const QDir folder(QString::fromStdString(resources.path()));
    const auto path = [&folder](std::string_view name) {
        return folder.filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    };
    return qm03::chooseCatalogue(readCatalogueFile(path(qm03::endUserCatalogueName)),
                                 readCatalogueFile(path(qm03::factoryCatalogueName)));
}

SettingsEditor::SettingsEditor(Session& session, SettingsPage& page, qm03::Catalogue catalogue, QObject* parent)
    : QObject(parent), session_(session), page_(page), catalogue_(std::move(catalogue)) {
    page_.showCatalogue(catalogue_);
    // The requests are paced exactly: the converter answers each within one period.
    readTimer_.setTimerType(Qt::PreciseTimer);
    readTimer_.setInterval(readPeriod);
    writeTimer_.setTimerType(Qt::PreciseTimer);
    writeTimer_.setInterval(writePeriod);
    connect(&readTimer_, &QTimer::timeout, this, &SettingsEditor::readStep);
    connect(&writeTimer_, &QTimer::timeout, this, &SettingsEditor::writeStep);
    connect(&page_, &SettingsPage::readPressed, this, &SettingsEditor::startRead);
    connect(&page_, &SettingsPage::writePressed, this, &SettingsEditor::startWrite);
    connect(&page_, &SettingsPage::valueEdited, this, &SettingsEditor::valueEdited);
    // What the table showed came from the converter before; after a new start of the
    // link only a new read says what it holds.
    connect(&session_, &Session::stateChanged, this, [this](ConnectionState state) {
        if (state == ConnectionState::Connected) setReadCompleted(false);
    });
}

void SettingsEditor::setReadCompleted(bool completed) {
    if (completed == readCompleted_) return;
    readCompleted_ = completed;
    emit readCompletedChanged(completed);
}

void SettingsEditor::redraw() {
    const auto addresses = page_.columnTexts(SettingsColumn::Address);
    const auto units = page_.columnTexts(SettingsColumn::Unit);
    std::vector<qm03::SettingCells> cells;
    cells.reserve(addresses.size());
    for (std::size_t row = 0; row < addresses.size(); ++row) {
        cells.push_back(qm03::settingCells(session_.record(), addresses[row], units[row]));
    }
    page_.showValues(cells);
}

void SettingsEditor::startRead() {
    if (!sequence_.idle()) return;
    sequence_.startRead(qm03::readRequests(page_.columnTexts(SettingsColumn::Address)));
    page_.setSequenceRunning(true);
    readTimer_.start();
    page_.showProgress(0);
}

void SettingsEditor::readStep() {
    const qm03::SettingsSequence::ReadStep step = sequence_.nextReadStep();
    if (step.request) {
        qm03::lectureEEPROM(session_.record(), *step.request);
        emit busyChanged(true);
    } else {
        emit busyChanged(false);
        readTimer_.stop();
        page_.setSequenceRunning(false);
        page_.showProgress(std::nullopt);
        page_.clearMismatches();
        page_.clearDifferences();
        setReadCompleted(true);
    }
    redraw();
    if (step.request) page_.showProgress(step.progress);
    readTimer_.setInterval(session_.port().baudRate() == 9600 ? readPeriodAt9600 : readPeriod);
}

void SettingsEditor::startWrite() {
    if (!sequence_.idle()) return;
    sequence_.startWrite(pending_.rows());
    written_.clear();
    writeTimer_.start();
    page_.setSequenceRunning(true);
    page_.showProgress(0);
}

void SettingsEditor::writeStep() {
    using Action = qm03::SettingsSequence::WriteStep::Action;
    const qm03::SettingsSequence::WriteStep step = sequence_.nextWriteStep();
    const int row = static_cast<int>(step.row);
    switch (step.action) {
        case Action::Write: {
            page_.setRowPending(row, false);
            // Only a value the converter can take goes to a setting's address; anything
            // else (a redraw's -1, a plain text row) sends nothing, and the step passes.
            const auto address = rowAddress(row);
            const auto value = qm03::settingValueFromText(page_.cellText(row, SettingsColumn::Value).toStdString());
            if (address && value) {
                qm03::ecritureEEPROM(session_.record(), *address, *value);
                written_[step.row] = {*address, *value};
            }
            break;
        }
        case Action::ReadBack:
            if (const auto address = rowAddress(row)) qm03::lectureEEPROM(session_.record(), *address);
            break;
        case Action::Finish:
            pending_.clear();
            writeTimer_.stop();
            page_.setSequenceRunning(false);
            page_.showProgress(std::nullopt);
            redraw();
            markRefusedWrites();
            return;
    }
    page_.showProgress(step.progress);
}

std::optional<qm03::i64> SettingsEditor::rowAddress(int row) const {
    return qm03::settingAddress(page_.cellText(row, SettingsColumn::Address).toStdString());
}

// A write the converter did not take would otherwise look like a success.
void SettingsEditor::markRefusedWrites() {
    for (const auto& [row, sent] : written_) {
        const auto& [address, value] = sent;
        const auto held = qm03::settingValue(session_.record(), static_cast<int>(address));
        if (!held || *held == value) continue;
        page_.markMismatch(static_cast<int>(row), QStringLiteral("written %1, the converter holds %2")
                                                      .arg(QString::number(value), QString::number(*held)));
    }
    written_.clear();
}

void SettingsEditor::takeValues(const std::vector<qm03::RowValue>& values) {
    for (const qm03::RowValue& value : values) {
        page_.setValueText(static_cast<int>(value.row), QString::number(value.value));
        valueEdited(static_cast<int>(value.row));
    }
}

void SettingsEditor::markDifferences(const std::vector<qm03::RowValue>& differences) {
    page_.clearDifferences();
    for (const qm03::RowValue& difference : differences) {
        page_.markDifference(static_cast<int>(difference.row), QStringLiteral("file: %1").arg(difference.value));
    }
}

void SettingsEditor::valueEdited(int row) {
    page_.setRowPending(row, true);
    pending_.add(static_cast<std::size_t>(row));
    page_.setNotes(QString::fromStdString(pending_.notesText()));
    page_.clearMismatch(row);
}

}  // namespace qm03app
