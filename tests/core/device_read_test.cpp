/*
 * Drives drainDevice and writePending with scripted fake devices, so each case fixes exactly what
 * every read or write call returns. ScriptedDevice hands out its answers in order, splits an
 * answer across reads when the offered room is smaller, and records the room of each read.
 * ScriptedSink takes at most a scripted count per write and keeps what it took. Each table row
 * gives a script and the expected queue or pending bytes, byte count, gone flag and errno,
 * covering EINTR retries, stops on EAGAIN, short reads, end of file and hard errors.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "link/device_read.h"

namespace qm03 {
namespace {

// A device that answers each read with the next scripted answer: bytes (up to the room
// the read offers; the rest waits for the next read), end of file, or an errno.
struct Answer {
    std::string bytes;
    int error = 0;  // with no bytes: 0 is end of file
};

struct ScriptedDevice {
    std::vector<Answer> answers;
    std::size_t next = 0;
    std::vector<std::size_t> rooms;  // what each read offered

    // The room is recorded first, so a read that gets EAGAIN or an error still shows in rooms. An
    // answer advances only once all its bytes are handed out: "abcdefghij" with room 4 comes back
    // as 4, 4 and 2 bytes over three calls.
    ReadCall operator()(std::uint8_t* into, std::size_t room) {
        rooms.push_back(room);
        if (next == answers.size()) return {-1, EAGAIN};  // beyond the script: nothing for now
        Answer& a = answers[next];
        if (a.bytes.empty()) {
            ++next;
            // An empty answer is used up in one call: error 0 reports end of file as a zero
            // result, and any other error is returned as -1 with that errno.
            return a.error == 0 ? ReadCall{0, 0} : ReadCall{-1, a.error};
        }
        const std::size_t n = std::min(room, a.bytes.size());
        std::copy_n(a.bytes.begin(), n, into);
        a.bytes.erase(0, n);
        if (a.bytes.empty()) ++next;
        return {static_cast<long>(n), 0};
    }
};

struct DrainCase {
    const char* name;
    std::vector<Answer> answers;
    // chunk is the room each read is offered and limit caps the bytes taken in one drain, so the
    // last read may be offered less: 12 bytes with chunk 4 and limit 6 give rooms 4 then 2.
    std::size_t chunk;
    std::size_t limit;
    std::string queued;  // the queue afterwards, which held "q" before
    bool gone;
    int error;
    std::vector<std::size_t> rooms;
};

TEST(DrainDevice, EveryAnswerADeviceCanGive) {
    const std::vector<DrainCase> cases = {
        {"nothing waiting", {{"", EAGAIN}}, 8, 64, "q", false, 0, {8}},
        {"EWOULDBLOCK as EAGAIN", {{"", EWOULDBLOCK}}, 8, 64, "q", false, 0, {8}},
        {"a short read ends the drain", {{"abc"}}, 8, 64, "qabc", false, 0, {8}},
        {"full reads go on to EAGAIN", {{"abcdefgh"}, {"", EAGAIN}}, 8, 64, "qabcdefgh", false, 0, {8, 8}},
        {"more than a chunk", {{"abcdefghij"}}, 4, 64, "qabcdefghij", false, 0, {4, 4, 4}},
        {"interrupted, then bytes", {{"", EINTR}, {"", EINTR}, {"ab"}}, 8, 64, "qab", false, 0, {8, 8, 8}},
        {"the limit stops it", {{"abcdefghijkl"}}, 4, 6, "qabcdef", false, 0, {4, 2}},
        {"end of file: hung up", {{"", 0}}, 8, 64, "q", true, 0, {8}},
        {"bytes, then end of file", {{"abcd"}, {"", 0}}, 4, 64, "qabcd", true, 0, {4, 4}},
        {"EIO: the adapter was pulled", {{"ab"}, {"", EIO}}, 2, 64, "qab", true, EIO, {2, 2}},
        {"ENXIO", {{"", ENXIO}}, 8, 64, "q", true, ENXIO, {8}},
        {"EBADF", {{"", EBADF}}, 8, 64, "q", true, EBADF, {8}},
    };
    for (const DrainCase& c : cases) {
        // std::ref makes the drain work on this object, so rooms and next can be checked after the
        // call.
        ScriptedDevice device{c.answers, 0, {}};
        std::vector<std::uint8_t> queue{'q'};
        const DrainResult r = drainDevice(std::ref(device), queue, c.chunk, c.limit);
        EXPECT_EQ(std::string(queue.begin(), queue.end()), c.queued) << c.name;
        // The queue starts with 'q', which the drain must append after rather than overwrite, so
        // the reported count is the expected queue length less one.
        EXPECT_EQ(r.bytes, c.queued.size() - 1) << c.name;
        EXPECT_EQ(r.deviceGone, c.gone) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        // rooms pins how many reads happened: a short read stops the drain at once, a full one
        // reads again, and EINTR is retried with the same room.
        EXPECT_EQ(device.rooms, c.rooms) << c.name;
    }
}


// A device that takes at most the scripted count at each write, or answers an errno.
struct ScriptedSink {
    std::vector<WriteCall> answers;  // result > 0: at most that many bytes taken
    std::size_t next = 0;
    std::string taken;

    WriteCall operator()(const std::uint8_t* from, std::size_t count) {
        if (next == answers.size()) return {-1, EAGAIN};  // beyond the script: full for now
        const WriteCall a = answers[next++];
        // Zero or a negative result is passed back as scripted, without taking any bytes.
        if (a.result <= 0) return a;
        const std::size_t n = std::min(count, static_cast<std::size_t>(a.result));
        taken.append(from, from + n);
        return {static_cast<long>(n), 0};
    }
};

TEST(WritePending, WhatTheDeviceTakesGoesTheRestWaits) {
    const struct {
        const char* name;
        std::vector<WriteCall> answers;
        std::string taken;
        std::string left;
        bool gone;
        int error;
    } cases[] = {
        {"all at once", {{100, 0}}, "abcdef", "", false, 0},
        {"short writes until done", {{2, 0}, {3, 0}, {100, 0}}, "abcdef", "", false, 0},
        {"full: the rest waits", {{4, 0}, {-1, EAGAIN}}, "abcd", "ef", false, 0},
        {"EWOULDBLOCK as EAGAIN", {{-1, EWOULDBLOCK}}, "", "abcdef", false, 0},
        {"a write that takes nothing waits too", {{0, 0}}, "", "abcdef", false, 0},
        {"interrupted, then taken", {{-1, EINTR}, {100, 0}}, "abcdef", "", false, 0},
        {"EIO: the adapter was pulled", {{1, 0}, {-1, EIO}}, "a", "bcdef", true, EIO},
    };
    for (const auto& c : cases) {
        ScriptedSink device{c.answers, 0, {}};
        // Bytes taken leave the front of pending and the rest stay; with answers of 2, 3 and then
        // 100, the writes take "ab", "cde" and "f".
        std::vector<std::uint8_t> pending{'a', 'b', 'c', 'd', 'e', 'f'};
        const WriteResult r = writePending(std::ref(device), pending);
        EXPECT_EQ(device.taken, c.taken) << c.name;
        EXPECT_EQ(std::string(pending.begin(), pending.end()), c.left) << c.name;
        EXPECT_EQ(r.bytes, c.taken.size()) << c.name;
        // Only EIO marks the device gone; EAGAIN, EWOULDBLOCK and a write that takes nothing leave
        // the rest waiting, and EINTR is retried.
        EXPECT_EQ(r.deviceGone, c.gone) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
}

}  // namespace
}  // namespace qm03
