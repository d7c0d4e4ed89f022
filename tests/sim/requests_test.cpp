#include <gtest/gtest.h>

#include <random>

#include "requests.h"

namespace qm03sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr auto Read = Request::Kind::Read;
constexpr auto Write = Request::Kind::Write;

struct ParseCase {
    const char* name;
    Bytes input;
    std::vector<Request> expected;
};

TEST(RequestParser, Cases) {
    const ParseCase cases[] = {
        {"read", {29, 0, 0x0A, 0x0D}, {{Read, 29, 0}}},
        {"write", {41, 2, 0x38, 0x40, 0x0A, 0x0D}, {{Write, 41, 14400}}},
        {"write with low byte 0 is not a read of its high byte", {41, 2, 0x38, 0x00, 0x0A, 0x0D}, {{Write, 41, 0x3800}}},
        {"write whose value bytes are LF CR", {41, 2, 0x0A, 0x0D, 0x0A, 0x0D}, {{Write, 41, 0x0A0D}}},
        {"back to back", {29, 0, 0x0A, 0x0D, 78, 0, 0x0A, 0x0D, 41, 2, 0x00, 0x05, 0x0A, 0x0D},
         {{Read, 29, 0}, {Read, 78, 0}, {Write, 41, 5}}},
        {"garbage in front", {0xFF, 0x13, 0x0A, 0x0D, 0x07, 29, 0, 0x0A, 0x0D}, {{Read, 29, 0}}},
        {"false start with length 0", {7, 0, 29, 0, 0x0A, 0x0D}, {{Read, 29, 0}}},
        {"a data frame is not a request", {5, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0x0A, 0x0D}, {}},
        {"terminator CR LF is not accepted", {29, 0, 0x0D, 0x0A}, {}},
        {"address 255", {255, 0, 0x0A, 0x0D}, {{Read, 255, 0}}},
    };
    for (const ParseCase& c : cases) {
        RequestParser whole;
        EXPECT_EQ(whole.feed(c.input), c.expected) << c.name;

        // The same bytes one at a time give the same requests.
        RequestParser split;
        std::vector<Request> got;
        for (std::uint8_t b : c.input) {
            for (const Request& r : split.feed(&b, 1)) got.push_back(r);
        }
        EXPECT_EQ(got, c.expected) << c.name << " (byte by byte)";
    }
}

TEST(RequestParser, RandomInputNeverStallsTheNextRequest) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> byte(0, 255);
    RequestParser p;
    for (int round = 0; round < 200; ++round) {
        Bytes noise(static_cast<std::size_t>(byte(rng)));
        for (auto& b : noise) b = static_cast<std::uint8_t>(byte(rng));
        p.feed(noise);
        EXPECT_LT(p.pendingBytes(), 6U);
    }
    // Whatever the noise left behind, a few repeats of a request get through.
    std::vector<Request> got;
    for (int i = 0; i < 3; ++i)
        for (const Request& r : p.feed(Bytes{29, 0, 0x0A, 0x0D})) got.push_back(r);
    EXPECT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (Request{Read, 29, 0}));
}

}  // namespace
}  // namespace qm03sim
