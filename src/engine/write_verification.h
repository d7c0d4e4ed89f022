// Whether written settings hold: each written address read back until its answer has
// come, a lost answer asked for again. The Settings page and qm03's settings commands
// both see a write through this one service.
#pragma once

#include <QObject>

#include <map>
#include <optional>
#include <vector>

#include "link/record.h"

namespace qm03engine {

class Session;

// A written setting and what the converter holds afterwards.
struct VerifiedWrite {
    qm03::i64 address = 0;
    qm03::i64 written = 0;
    std::optional<qm03::i64> held;  // nothing: no read-back came
    bool holds() const { return held == written; }
    bool operator==(const VerifiedWrite&) const = default;
};

class WriteVerification : public QObject {
    Q_OBJECT
public:
    // Read-backs per address, the first included, before it counts as unanswered.
    static constexpr int attempts = 3;

    explicit WriteVerification(Session& session, QObject* parent = nullptr);

    // A new write sequence begins.
    void begin();
    // `value` was sent to `address`; only the last value written to an address counts.
    void wrote(qm03::i64 address, qm03::i64 value);
    // The sequence's own read-back of `address`.
    void readBack(qm03::i64 address);
    // The sequence has sent everything: verified() follows once every written address has
    // answered or used up its attempts; at once when nothing waits.
    void finish();
    bool isFinishing() const { return finishing_; }
    // The last finished sequence's writes.
    const std::vector<VerifiedWrite>& results() const { return results_; }

signals:
    // In the order the addresses were first written.
    void verified(const std::vector<qm03engine::VerifiedWrite>& results);

private:
    void ask(qm03::i64 address);
    void finishIfDone();

    struct Check {
        qm03::i64 written = 0;
        std::optional<qm03::i64> held;
        int asked = 0;
        bool waiting = false;  // a read-back is queued or out
    };
    Session& session_;
    std::vector<qm03::i64> order_;
    std::map<qm03::i64, Check> checks_;
    std::vector<VerifiedWrite> results_;
    bool finishing_ = false;
    int generation_ = 0;
};

}  // namespace qm03engine
