// Every request that waits to go to the converter, whoever asked for it. The converter
// takes one request at a time: the next goes into the transmit slot only once the one
// before has been answered, or has had its time. Requests of different owners never
// replace each other, and one read answers every owner that wanted that address.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "link/record.h"

namespace qm03 {

struct ConverterRequest {
    enum class Kind { Read, Write };
    Kind kind = Kind::Read;
    i64 address = 0;
    i64 value = 0;  // a write's

    static ConverterRequest read(i64 address) { return {Kind::Read, address, 0}; }
    static ConverterRequest write(i64 address, i64 value) { return {Kind::Write, address, value}; }
    bool operator==(const ConverterRequest&) const = default;
};

// Puts the request's frame into the record's transmit slot.
void placeInSlot(ConverterRecord& record, const ConverterRequest& request);

// What became of a request, told to each owner that asked for it.
struct RequestOutcome {
    enum class Result {
        Answered,  // a read's answer came: `value`
        Sent,      // a write went out; the converter does not answer writes
        NoAnswer,  // nothing came in time, or the converter cannot be reached
    };
    std::uint64_t owner = 0;
    std::uint64_t ticket = 0;
    ConverterRequest request;
    Result result = Result::NoAnswer;
    i64 value = 0;
    bool operator==(const RequestOutcome&) const = default;
};

class RequestQueue {
public:
    using Owner = std::uint64_t;
    using Ticket = std::uint64_t;

    // How long the converter is given: a read's answer is waited for `readAnswerMs`
    // after the request went out (the settings read's pacing), a write `writeStoreMs`
    // to store the value before anything else is sent.
    struct Timing {
        std::int64_t readAnswerMs = 400;
        std::int64_t writeStoreMs = 100;
    };

    // Queues `request` for `owner`. A read of an address already waiting or waiting
    // for its answer is not asked twice: that one answers this owner too.
    Ticket submit(Owner owner, const ConverterRequest& request);

    // The request to put in the transmit slot now, if the converter is free for it.
    std::optional<ConverterRequest> place();
    // The request in the slot went out.
    std::vector<RequestOutcome> sent(std::int64_t nowMs);
    // A settings response for `address` came in.
    std::vector<RequestOutcome> answered(i64 address, i64 value);
    // Frees the converter from a read whose answer is overdue, or a write stored by now.
    std::vector<RequestOutcome> expire(std::int64_t nowMs, const Timing& timing);
    // The converter cannot answer (silent, or the link is down): every owner still
    // waiting hears that no answer came, and nothing is left queued. A request already
    // in the transmit slot stays there; nobody waits for it any more.
    std::vector<RequestOutcome> abandon();
    // The owner has gone: nothing more is said to it, and what only it wanted is dropped.
    void dropOwner(Owner owner);

    bool idle() const { return queued_.empty() && !current_; }
    std::size_t waiting() const { return queued_.size() + (current_ ? 1 : 0); }

private:
    struct Waiter {
        Owner owner;
        Ticket ticket;
    };
    struct Entry {
        ConverterRequest request;
        std::vector<Waiter> waiters;
    };
    enum class Phase { InSlot, Sent, Settling };

    static std::vector<RequestOutcome> tell(const Entry& entry, RequestOutcome::Result result, i64 value = 0);

    std::deque<Entry> queued_;
    std::optional<Entry> current_;  // in the slot, then out and waited for
    Phase phase_ = Phase::InSlot;
    std::int64_t sentMs_ = 0;
    Ticket nextTicket_ = 1;
};

}  // namespace qm03
