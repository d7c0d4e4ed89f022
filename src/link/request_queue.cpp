#include "link/request_queue.h"

#include <algorithm>

#include "link/requests.h"

namespace qm03 {

void placeInSlot(ConverterRecord& record, const ConverterRequest& request) {
    if (request.kind == ConverterRequest::Kind::Read) lectureEEPROM(record, request.address);
    else ecritureEEPROM(record, request.address, request.value);
}

std::vector<RequestOutcome> RequestQueue::tell(const Entry& entry, RequestOutcome::Result result, i64 value) {
    std::vector<RequestOutcome> outcomes;
    outcomes.reserve(entry.waiters.size());
    for (const Waiter& w : entry.waiters) outcomes.push_back({w.owner, w.ticket, entry.request, result, value});
    return outcomes;
}

RequestQueue::Ticket RequestQueue::submit(Owner owner, const ConverterRequest& request) {
    const Ticket ticket = nextTicket_++;
    if (request.kind == ConverterRequest::Kind::Read) {
        // Only the latest request for the address may answer: a read queued before a
        // write of that address would bring the value from before the write.
        const auto latest = std::find_if(queued_.rbegin(), queued_.rend(),
                                         [&](const Entry& e) { return e.request.address == request.address; });
        if (latest != queued_.rend()) {
            if (latest->request == request) {
                latest->waiters.push_back({owner, ticket});
                return ticket;
            }
        } else if (current_ && current_->request == request && phase_ != Phase::Settling) {
            current_->waiters.push_back({owner, ticket});
            return ticket;
        }
    }
    queued_.push_back({request, {{owner, ticket}}});
    return ticket;
}

std::optional<ConverterRequest> RequestQueue::place() {
    if (current_ || queued_.empty()) return std::nullopt;
    current_ = std::move(queued_.front());
    queued_.pop_front();
    phase_ = Phase::InSlot;
    return current_->request;
}

std::vector<RequestOutcome> RequestQueue::sent(std::int64_t nowMs) {
    if (!current_ || phase_ != Phase::InSlot) return {};
    sentMs_ = nowMs;
    if (current_->request.kind == ConverterRequest::Kind::Read) {
        phase_ = Phase::Sent;
        return {};
    }
    phase_ = Phase::Settling;
    std::vector<RequestOutcome> outcomes = tell(*current_, RequestOutcome::Result::Sent);
    current_->waiters.clear();
    return outcomes;
}

std::vector<RequestOutcome> RequestQueue::answered(i64 address, i64 value) {
    if (!current_ || phase_ != Phase::Sent || current_->request.address != address) return {};
    std::vector<RequestOutcome> outcomes = tell(*current_, RequestOutcome::Result::Answered, value);
    current_.reset();
    return outcomes;
}

std::vector<RequestOutcome> RequestQueue::expire(std::int64_t nowMs, const Timing& timing) {
    if (!current_) return {};
    if (phase_ == Phase::Sent && nowMs - sentMs_ >= timing.readAnswerMs) {
        std::vector<RequestOutcome> outcomes = tell(*current_, RequestOutcome::Result::NoAnswer);
        current_.reset();
        return outcomes;
    }
    if (phase_ == Phase::Settling && nowMs - sentMs_ >= timing.writeStoreMs) current_.reset();
    return {};
}

std::vector<RequestOutcome> RequestQueue::abandon() {
    std::vector<RequestOutcome> outcomes;
    if (current_) outcomes = tell(*current_, RequestOutcome::Result::NoAnswer);
    for (const Entry& entry : queued_) {
        const std::vector<RequestOutcome> told = tell(entry, RequestOutcome::Result::NoAnswer);
        outcomes.insert(outcomes.end(), told.begin(), told.end());
    }
    current_.reset();
    queued_.clear();
    return outcomes;
}

void RequestQueue::dropOwner(Owner owner) {
    const auto notOwner = [owner](const Waiter& w) { return w.owner == owner; };
    if (current_) std::erase_if(current_->waiters, notOwner);
    for (Entry& entry : queued_) std::erase_if(entry.waiters, notOwner);
    std::erase_if(queued_, [](const Entry& e) { return e.waiters.empty(); });
}

}  // namespace qm03
