// The settings read and write sequences on the Qt side: their two timers, the pending
// changes and what each step sends through the session's record. The Settings page
// shows the table; the core's SettingsSequence says what each step does.
#pragma once

#include <QObject>
#include <QTimer>

#include <map>
#include <optional>

#include "app/environment.h"
#include "settings/catalogue.h"
#include "settings/settings_file.h"
#include "settings/sequences.h"

namespace qm03app {

class Session;
class SettingsPage;

// The catalogue the table starts with, from the resources folder's catalogue files or
// the built-in one.
qm03::CatalogueChoice loadCatalogue(qm03::ResourcesFolder& resources);

class SettingsEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int readPeriod = 400;
    static constexpr int readPeriodAt9600 = 600;
    static constexpr int writePeriod = 600;

    // Shows `catalogue` in the page's table.
    SettingsEditor(Session& session, SettingsPage& page, qm03::Catalogue catalogue, QObject* parent = nullptr);

    const qm03::Catalogue& catalogue() const { return catalogue_; }
    // A read sequence has run to its end since the link last (re)started: the table
    // shows what the converter holds.
    bool readCompleted() const { return readCompleted_; }

    // Puts values into Value cells as if the user had typed them: bold and pending, in
    // the given order. Nothing is sent until Write Settings.
    void takeValues(const std::vector<qm03::RowValue>& values);
    // Marks the rows whose Value differs from a file's; the marks go at the next read.
    void markDifferences(const std::vector<qm03::RowValue>& differences);

    const qm03::PendingChanges& pending() const { return pending_; }
    bool isReading() const { return sequence_.kind() == qm03::SettingsSequence::Kind::Reading; }
    bool isWriting() const { return sequence_.kind() == qm03::SettingsSequence::Kind::Writing; }
    int readInterval() const { return readTimer_.interval(); }

    // Rewrites every row's Value and Real value cells from the record.
    void redraw();

    // ---- The buttons' and timers' handlers, public so tests can run a step on demand ----
    void startRead();
    void readStep();
    void startWrite();
    void writeStep();

signals:
    // The busy wheel: shown while a read sends its requests, hidden when it ends.
    void busyChanged(bool busy);
    void readCompletedChanged(bool completed);

private:
    void valueEdited(int row);
    void setReadCompleted(bool completed);
    void markRefusedWrites();
    std::optional<qm03::i64> rowAddress(int row) const;

    Session& session_;
    SettingsPage& page_;
    qm03::Catalogue catalogue_;
    bool readCompleted_ = false;
    qm03::SettingsSequence sequence_;
    qm03::PendingChanges pending_;
    // Rows written in the running write sequence: address and value sent.
    std::map<std::size_t, std::pair<qm03::i64, qm03::i64>> written_;
    QTimer readTimer_;
    QTimer writeTimer_;
};

}  // namespace qm03app
