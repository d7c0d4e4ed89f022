// The settings read and write sequences as plain logic: which request each timer step
// sends, how far the progress bar is, and the rows waiting to be written. The window
// layer runs the timers and copies the results into the table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "link/record.h"

namespace qm03 {

// The rows edited since the last completed write, in the order of their first edit.
class PendingChanges {
public:
    // Adds the row once; false when it was already pending.
    bool add(std::size_t row);
    bool contains(std::size_t row) const;
    const std::vector<std::size_t>& rows() const { return rows_; }
    void clear() { rows_.clear(); }
    // "2 5 nbre de changements :2\n": the rows, the most recent first, then their number.
    std::string notesText() const;

private:
    std::vector<std::size_t> rows_;
};

// One read or write sequence at a time; both count their steps with the same counter.
class SettingsSequence {
public:
    enum class Kind { Idle, Reading, Writing };

    Kind kind() const { return kind_; }
    bool idle() const { return kind_ == Kind::Idle; }

    // A request per step for each address, then a closing step.
    void startRead(std::vector<i64> requests);
    // A write per row, then a read-back per row in the same order, then a closing step.
    void startWrite(std::vector<std::size_t> rows);

    struct ReadStep {
        std::optional<i64> request;  // nothing: the closing step
        int progress = 0;            // percent of the requests sent
    };
    ReadStep nextReadStep();

    struct WriteStep {
        enum class Action { Write, ReadBack, Finish };
        Action action = Action::Finish;
        std::size_t row = 0;  // the pending row written or read back
        int progress = 0;     // writes fill the first half, read-backs the second
    };
    WriteStep nextWriteStep();

private:
    Kind kind_ = Kind::Idle;
    std::size_t count_ = 0;
    std::vector<i64> requests_;
    std::vector<std::size_t> rows_;
};

}  // namespace qm03
