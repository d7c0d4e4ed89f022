// The bench's jobs in the window: "Apply settings file to all…" and "Flash all…" under
// the list of converters, each row's state in the list's Job column, and how many
// succeeded at the end. The jobs themselves are the engine's.
#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "app/environment.h"
#include "engine/bench_jobs.h"
#include "engine/converter_set.h"

class QWidget;

namespace qm03app {

class ConverterList;
class SettingsFiles;

class BenchControl : public QObject {
    Q_OBJECT
public:
    BenchControl(qm03engine::ConverterSet& converters, ConverterList& list, SettingsFiles& files,
                 const Environment& environment, QWidget* dialogParent);

    // The buttons: a file is asked for, then the job runs on every converter listed.
    void applyToAll();
    void flashAll();
    // The same with the file chosen.
    void applyFileToAll(const qm03::SettingsFileContent& file);
    void flashFileToAll(const QString& hexPath);

    // The job running or last run; null before the first.
    const qm03engine::BenchJob* job() const { return job_.get(); }
    // The job's rows again, after the list was redrawn.
    void showRows();

private:
    bool prepareJob();
    void showRow(int row);
    void finished();

    qm03engine::ConverterSet& converters_;
    ConverterList& list_;
    SettingsFiles& files_;
    Environment env_;
    QWidget* dialogParent_;
    std::unique_ptr<qm03engine::BenchJob> job_;
    // The job's rows' converters, to find their rows in the list as it changes.
    std::vector<const qm03engine::ConverterUnit*> units_;
};

}  // namespace qm03app
