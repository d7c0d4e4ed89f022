#include "app/bench_control.h"

#include <algorithm>

#include "app/converter_list.h"
#include "app/settings_files.h"
#include "firmware/hex_file.h"

namespace qm03app {

BenchControl::BenchControl(qm03engine::ConverterSet& converters, ConverterList& list, SettingsFiles& files,
                           const Environment& environment, QWidget* dialogParent)
    : QObject(dialogParent), converters_(converters), list_(list), files_(files), env_(environment),
      dialogParent_(dialogParent) {
    connect(&list_, &ConverterList::applyToAllPressed, this, &BenchControl::applyToAll);
    connect(&list_, &ConverterList::flashAllPressed, this, &BenchControl::flashAll);
    connect(&converters_, &qm03engine::ConverterSet::unitRemoving, this, [this](qm03engine::ConverterUnit* unit) {
        if (job_) job_->forget(&unit->session());
        std::replace(units_.begin(), units_.end(), static_cast<const qm03engine::ConverterUnit*>(unit),
                     static_cast<const qm03engine::ConverterUnit*>(nullptr));
    });
}

void BenchControl::applyToAll() {
    QString name;
    const auto file = files_.chooseSettingsFile(tr("Apply Settings File to All"), name);
    if (file) applyFileToAll(*file);
}

void BenchControl::flashAll() {
    const QString path = files_.fileDialogs().openFile(dialogParent_, tr("Flash All"), env_.calendar.documentsFolder(),
                                                      QString::fromStdString(qm03::hexDialogFilter()));
    if (!path.isEmpty()) flashFileToAll(path);
}

void BenchControl::applyFileToAll(const qm03::SettingsFileContent& file) {
    if (prepareJob()) job_->applySettings(file);
}

void BenchControl::flashFileToAll(const QString& hexPath) {
    if (prepareJob()) job_->flash(hexPath);
}

// Every converter connected now takes part; nothing while a job runs.
bool BenchControl::prepareJob() {
    if (job_ && job_->isRunning()) return false;
    std::vector<qm03engine::BenchUnit> units;
    units_.clear();
    for (std::size_t i = 0; i < converters_.size(); ++i) {
        qm03engine::ConverterUnit& unit = converters_.unit(i);
        if (!unit.holdsPort()) continue;
        units.push_back({unit.portName(), &unit.session(), &unit.settingsEditor(), &unit.settingsStorage(),
                         &unit.firmwareRun()});
        units_.push_back(&unit);
    }
    job_ = std::make_unique<qm03engine::BenchJob>(std::move(units));
    connect(job_.get(), &qm03engine::BenchJob::rowChanged, this, &BenchControl::showRow);
    // The summary box opens from the event loop, never inside the run's own handlers.
    connect(job_.get(), &qm03engine::BenchJob::finished, this, &BenchControl::finished, Qt::QueuedConnection);
    list_.setJobsEnabled(false);
    return true;
}

void BenchControl::showRow(int row) {
    const qm03engine::ConverterUnit* unit = units_.at(static_cast<std::size_t>(row));
    if (!unit) return;
    const qm03engine::BenchRow& state = job_->rows().at(static_cast<std::size_t>(row));
    list_.showJob(converters_.indexOf(unit), qm03engine::benchStateText(state.state), state.detail);
}

void BenchControl::showRows() {
    if (!job_) return;
    for (int row = 0; row < static_cast<int>(job_->rows().size()); ++row) showRow(row);
}

void BenchControl::finished() {
    list_.setJobsEnabled(true);
    QStringList failures;
    for (std::size_t row = 0; row < job_->rows().size(); ++row) {
        const qm03engine::BenchRow& r = job_->rows()[row];
        if (r.state == qm03engine::BenchRow::State::Failed) {
            failures << job_->units()[row].name + QStringLiteral(": ") + r.detail;
        }
    }
    env_.messages.showMessage(job_->summary(), failures.join(QLatin1Char('\n')), {}, dialogParent_);
}

}  // namespace qm03app
