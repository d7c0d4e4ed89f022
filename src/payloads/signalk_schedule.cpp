/*
 * Turns each one-second tick into the Signal K datagrams to send, remembering what was last said
 * so that a change goes once and the whole state goes again every repeatMs. tick compares the
 * alert state with link_ and known_ to choose value, null, silent, fault and clear entries. stop
 * sends a goodbye and resets every member. clear and forget keep clears_, the notification keys
 * whose null is repeated on each tick.
 */
#include "payloads/signalk_schedule.h"

#include <algorithm>
#include <utility>

#include "payloads/names.h"

namespace qm03 {

namespace {

// Matches by name only, so a fault whose text or severity changed still counts as known.
bool holds(const std::vector<ActiveBit>& faults, std::string_view name) {
    return std::ranges::any_of(faults, [name](const ActiveBit& bit) { return bit.name == name; });
}

}  // namespace

// Any earlier entry for the key is dropped first, so a key is listed once and its 10 s restart
// from nowMs.
void SignalKSchedule::clear(std::string key, i64 nowMs) {
    forget(key);
    clears_.push_back({std::move(key), nowMs});
}

void SignalKSchedule::forget(std::string_view key) {
    std::erase_if(clears_, [key](const Clear& c) { return c.key == key; });
}

// Without a serial number the paths have no name, so nothing is sent and no state changes.
std::vector<std::string> SignalKSchedule::tick(i64 nowMs, std::string_view timestamp, const ConverterStatus& status,
                                               const AlertState& alerts) {
    if (!status.serialNumber) return {};
    return tick(nowMs, timestamp, PublishedDevice(*status.serialNumber), status, alerts);
}

std::vector<std::string> SignalKSchedule::tick(i64 nowMs, std::string_view timestamp, const PublishedDevice& device,
                                               const ConverterStatus& status, const AlertState& alerts) {
    std::vector<std::string> datagrams;
    // Another converter on the same port, or a new name: the old one is no longer watched.
    if (device_ && *device_ != device) datagrams = stop(timestamp);
    // After a stop for another device, device_ is empty, so that tick counts as a start too.
    const bool starting = !device_;
    const bool silent = alerts.link == LinkState::Silent;
    if (starting) {
        device_ = device;
        // A stopped run's goodbye left "silent" on the server.
        if (!silent) clear(std::string(signalKSilentKey), nowMs);
    }
    const PublishedDevice published = *device_;
    // Full at the start and then whenever 10 s have passed: with a tick each second from 0, the
    // meta goes at 0, 10000 and 20000 ms.
    const bool full = starting || nowMs - lastFullMs_ >= repeatMs;
    if (full) {
        lastFullMs_ = nowMs;
        datagrams.push_back(signalKDelta(published, timestamp, "meta", signalKMetaEntries(published)));
    }

    std::vector<std::string> entries;
    const bool live = alerts.link == LinkState::Live;
    if (live) {
        entries = signalKValueEntries(published, status, options_);
    } else if (link_ == LinkState::Live) {
        // The values are withdrawn only on the tick the link leaves Live; later ticks send none.
        entries = signalKValueNulls(published, options_);
    }

    if (silent) {
        if (link_ != LinkState::Silent || full) entries.push_back(signalKSilentEntry(published, false));
        forget(signalKSilentKey);
    } else if (link_ == LinkState::Silent) {
        clear(std::string(signalKSilentKey), nowMs);
    }

    // While silent the faults are unknown, not gone: the last known ones stand.
    std::vector<ActiveBit> faults = live ? alerts.faults : known_;
    for (const ActiveBit& fault : faults) {
        const bool known = holds(known_, fault.name);
        // A new fault goes at once; a known one goes again only with the full state.
        if (!known || full) entries.push_back(signalKFaultEntry(published, fault));
        if (!known) forget(signalKFaultKey(fault.name));
    }
    for (const ActiveBit& fault : known_) {
        // Only a fault that went while live is cleared: when not live, `faults` equals known_, so
        // this finds none.
        if (!holds(faults, fault.name)) clear(signalKFaultKey(fault.name), nowMs);
    }
    // A clear made at 0 goes with every tick through 10000 and is dropped at 10001; with one tick
    // a second, that is 11 times.
    std::erase_if(clears_, [nowMs](const Clear& c) { return nowMs - c.sinceMs > repeatMs; });
    for (const Clear& c : clears_) entries.push_back(signalKClearEntry(published, c.key));

    known_ = std::move(faults);
    link_ = alerts.link;
    if (!entries.empty()) datagrams.push_back(signalKDelta(published, timestamp, "values", entries));
    return datagrams;
}

std::vector<std::string> SignalKSchedule::stop(std::string_view timestamp) {
    if (!device_) return {};
    const PublishedDevice published = *device_;
    std::vector<std::string> entries = signalKValueNulls(published, options_);
    entries.push_back(signalKSilentEntry(published, true));
    // Nobody will clear them later; "silent" says that nobody watches any more.
    for (const ActiveBit& fault : known_) entries.push_back(signalKClearEntry(published, signalKFaultKey(fault.name)));

    // Every member is reset, so the next tick is a start and sends the meta and the faults again.
    device_.reset();
    lastFullMs_ = 0;
    link_ = LinkState::Waiting;
    known_.clear();
    clears_.clear();
    return {signalKDelta(published, timestamp, "values", entries)};
}

}  // namespace qm03
