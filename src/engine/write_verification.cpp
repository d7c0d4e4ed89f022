#include "engine/write_verification.h"

#include "engine/session.h"

namespace qm03engine {

WriteVerification::WriteVerification(Session& session, QObject* parent) : QObject(parent), session_(session) {}

void WriteVerification::begin() {
    ++generation_;  // answers to an earlier sequence's read-backs count no more
    order_.clear();
    checks_.clear();
    finishing_ = false;
}

void WriteVerification::wrote(qm03::i64 address, qm03::i64 value) {
    auto [check, added] = checks_.try_emplace(address);
    if (added) order_.push_back(address);
    check->second.written = value;
    check->second.held.reset();
}

void WriteVerification::readBack(qm03::i64 address) {
    if (checks_.contains(address)) ask(address);
}

void WriteVerification::ask(qm03::i64 address) {
    Check& check = checks_[address];
    ++check.asked;
    check.waiting = true;
    const int generation = generation_;
    session_.request(this, qm03::ConverterRequest::read(address),
                     [this, address, generation](const qm03::RequestOutcome& outcome) {
                         if (generation != generation_) return;
                         Check& c = checks_[address];
                         c.waiting = false;
                         if (outcome.result == qm03::RequestOutcome::Result::Answered) c.held = outcome.value;
                         // Once the sequence is over, a lost read-back is asked for again.
                         else if (finishing_ && c.asked < attempts) ask(address);
                         finishIfDone();
                     });
}

void WriteVerification::finish() {
    finishing_ = true;
    // All marked first: an answer that comes at once must not end the wait for the rest.
    std::vector<qm03::i64> again;
    for (const qm03::i64 address : order_) {
        Check& check = checks_[address];
        if (check.held || check.waiting || check.asked >= attempts) continue;
        check.waiting = true;
        again.push_back(address);
    }
    for (const qm03::i64 address : again) ask(address);
    finishIfDone();
}

void WriteVerification::finishIfDone() {
    if (!finishing_) return;
    for (const auto& [address, check] : checks_) {
        if (check.waiting) return;
    }
    finishing_ = false;
    results_.clear();
    for (const qm03::i64 address : order_) {
        const Check& check = checks_.at(address);
        results_.push_back({address, check.written, check.held});
    }
    emit verified(results_);
}

}  // namespace qm03engine
