#include "engine/settings_editor.h"

#include <QDir>
#include <QFile>

#include "common/resources.h"
#include "engine/translation.h"
#include "engine/session.h"
#include "settings/settings_values.h"

namespace qm03engine {

namespace {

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

SettingsEditor::SettingsEditor(Session& session, qm03::Catalogue catalogue, QObject* parent)
    : QObject(parent), session_(session), table_(std::move(catalogue)), verification_(session) {
    // The requests are paced exactly: the converter answers each within one period.
    // Named children, so that tests can find them.
    readTimer_.setParent(this);
    readTimer_.setObjectName(QStringLiteral("readTimer"));
    writeTimer_.setParent(this);
    writeTimer_.setObjectName(QStringLiteral("writeTimer"));
    readTimer_.setTimerType(Qt::PreciseTimer);
    readTimer_.setInterval(readPeriod);
    writeTimer_.setTimerType(Qt::PreciseTimer);
    writeTimer_.setInterval(writePeriod);
    connect(&readTimer_, &QTimer::timeout, this, &SettingsEditor::readStep);
    connect(&writeTimer_, &QTimer::timeout, this, &SettingsEditor::writeStep);
    connect(&verification_, &WriteVerification::verified, this, &SettingsEditor::writeVerified);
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

void SettingsEditor::showProgress(std::optional<int> percent) { emit progressChanged(percent); }

void SettingsEditor::redraw() {
    table_.redraw(session_.record());
    emit tableChanged();
}

void SettingsEditor::startRead() {
    if (!sequence_.idle() || verification_.isFinishing()) return;
    sequence_.startRead(qm03::readRequests(table_.addressCells()));
    emit sequenceRunningChanged(true);
    readTimer_.start();
    showProgress(0);
}

void SettingsEditor::readStep() {
    const qm03::SettingsSequence::ReadStep step = sequence_.nextReadStep();
    if (step.request) {
        session_.request(this, qm03::ConverterRequest::read(*step.request));
        emit busyChanged(true);
    } else {
        emit busyChanged(false);
        readTimer_.stop();
        emit sequenceRunningChanged(false);
        showProgress(std::nullopt);
        table_.clearRefused();
        table_.clearDifferences();
        setReadCompleted(true);
    }
    redraw();
    if (step.request) showProgress(step.progress);
    readTimer_.setInterval(session_.port().baudRate() == 9600 ? readPeriodAt9600 : readPeriod);
    if (!step.request) emit readFinished();
}

void SettingsEditor::startWrite() {
    if (!sequence_.idle() || verification_.isFinishing()) return;
    sequence_.startWrite(pending_.rows());
    writtenRows_.clear();
    verification_.begin();
    writeTimer_.start();
    emit sequenceRunningChanged(true);
    showProgress(0);
}

void SettingsEditor::writeStep() {
    using Action = qm03::SettingsSequence::WriteStep::Action;
    if (sequence_.kind() != qm03::SettingsSequence::Kind::Writing) return;
    const qm03::SettingsSequence::WriteStep step = sequence_.nextWriteStep();
    switch (step.action) {
        case Action::Write: {
            table_.setPending(step.row, false);
            emit tableChanged();
            // Only a value the converter can take goes to a setting's address; anything
            // else (a redraw's -1, a plain text row) sends nothing, and the step passes.
            const auto address = table_.address(step.row);
            const auto value = qm03::settingValueFromText(table_.row(step.row).valueText());
            if (address && value) {
                session_.request(this, qm03::ConverterRequest::write(*address, *value));
                verification_.wrote(*address, *value);
                writtenRows_[*address] = step.row;
            }
            break;
        }
        case Action::ReadBack:
            if (const auto address = table_.address(step.row)) {
                // Rows that sent nothing are read back as before, outside the verification.
                if (writtenRows_.contains(*address)) verification_.readBack(*address);
                else session_.request(this, qm03::ConverterRequest::read(*address));
            }
            break;
        case Action::Finish:
            // The sequence ends once every read-back has answered or been given up.
            writeTimer_.stop();
            verification_.finish();
            return;
    }
    showProgress(step.progress);
}

// A write the converter did not take would otherwise look like a success.
void SettingsEditor::writeVerified(const std::vector<VerifiedWrite>& results) {
    pending_.clear();
    emit sequenceRunningChanged(false);
    showProgress(std::nullopt);
    table_.redraw(session_.record());
    for (const VerifiedWrite& write : results) {
        const auto row = writtenRows_.find(write.address);
        if (row == writtenRows_.end()) continue;
        // Without a read-back the record's value is the best knowledge of what it holds.
        const auto held = write.held ? write.held : qm03::settingValue(session_.record(), static_cast<int>(write.address));
        if (held && *held != write.written) table_.markRefused(row->second, write.written, *held, coreLookup);
    }
    writtenRows_.clear();
    emit tableChanged();
    emit writeFinished();
}

void SettingsEditor::type(int row, const QString& text) {
    if (row < 0 || static_cast<std::size_t>(row) >= table_.size()) return;
    if (table_.type(static_cast<std::size_t>(row), text.toStdString())) edited(static_cast<std::size_t>(row));
}

void SettingsEditor::takeValues(const std::vector<qm03::RowValue>& values) {
    for (const qm03::RowValue& value : values) {
        if (table_.type(value.row, std::to_string(value.value))) edited(value.row);
    }
}

void SettingsEditor::markDifferences(const std::vector<qm03::RowValue>& differences) {
    table_.markDifferences(differences);
    emit tableChanged();
}

void SettingsEditor::edited(std::size_t row) {
    pending_.add(row);
    emit notesChanged(QString::fromStdString(pending_.notesText()));
    emit tableChanged();
}

}  // namespace qm03engine
