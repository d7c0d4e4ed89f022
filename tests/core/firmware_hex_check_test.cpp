#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "firmware/hex_check.h"

namespace qm03 {

void PrintTo(const HexCheck& c, std::ostream* os) {
    *os << "HexCheck{problem " << static_cast<int>(c.problem) << ", line " << c.line << ", address " << c.address
        << ", length " << c.length << "}";
}

namespace {

// ":LLAAAATT<data>CC" with the checksum that makes the bytes sum to 0.
std::string record(const std::string& body) {
    int sum = 0;
    for (std::size_t i = 0; i < body.size(); i += 2) sum += std::stoi(body.substr(i, 2), nullptr, 16);
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", (256 - sum % 256) % 256);
    return ":" + body + checksum + "\n";
}

const std::string kData = record("100000000C9472000C9497000C9497000C949700");
const std::string kEnd = ":00000001FF\n";
// 8 bytes at the flash's last 8 addresses, 0x3FFF8, by an extended linear address.
const std::string kLinear3 = record("020000040003");
const std::string kLastBytes = record("08FFF8000001020304050607");

std::string crlf(std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
    return text;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct Case {
    const char* name;
    std::string text;
    HexCheck check;
    std::string reason;
};

TEST(HexCheck, WhatIsNotFirmwareForTheConverterIsNamedWithItsLine) {
    std::string badChecksum = kData;
    badChecksum[badChecksum.size() - 2] = badChecksum[badChecksum.size() - 2] == '0' ? '1' : '0';
    const std::string manyLines = [] {
        std::string text;
        for (int i = 0; i < 40; ++i) text += kData;
        return text;
    }();
    const Case cases[] = {
        {"good", kData + kEnd, {}, ""},
        {"good: CR LF, blank lines, lower case, a start address record",
         crlf(record("0400000500000000") + kData) + "\n \t\n" +
             lower(record("100010000C9472000C9497000C9497000C949700")) + kEnd,
         {}, ""},
        {"good: data up to the flash's last byte", kLinear3 + kLastBytes + kEnd, {}, ""},
        {"good: a segment address record moves the data too", record("020000023000") + kLastBytes + kEnd, {}, ""},
        {"good: what follows the end record is not read", kData + kEnd + "built by the server\n", {}, ""},
        {"empty file", "", {HexProblem::NoData}, "it holds no data"},
        {"blank lines only", "\n\r\n  \n", {HexProblem::NoData}, "it holds no data"},
        {"the end record alone", kEnd, {HexProblem::NoData}, "it holds no data"},
        {"truncated at a line end", manyLines, {HexProblem::NoEndRecord},
         "it has no end-of-file record, so it may be cut short"},
        {"truncated within a line", manyLines + kData.substr(0, 20), {HexProblem::NotARecord, 41},
         "line 41 is not a HEX record"},
        {"bad checksum", kData + badChecksum + kEnd, {HexProblem::BadChecksum, 2}, "line 2 has a wrong checksum"},
        {"a line that is not a record", kData + "firmware 1.24\n" + kEnd, {HexProblem::NotARecord, 2},
         "line 2 is not a HEX record"},
        {"a count that does not match the data", record("05000000AABB") + kEnd, {HexProblem::NotARecord, 1},
         "line 1 is not a HEX record"},
        {"an unknown record type", record("00000009") + kEnd, {HexProblem::NotARecord, 1},
         "line 1 is not a HEX record"},
        {"an address record of the wrong length", record("03000004000300") + kEnd, {HexProblem::NotARecord, 1},
         "line 1 is not a HEX record"},
        {"a line longer than any record", ":" + std::string(600, 'A') + "\n" + kEnd, {HexProblem::NotARecord, 1},
         "line 1 is not a HEX record"},
        {"binary", std::string("\x0c\x94\x72\x00\x0c\x94\x97\x00", 8), {HexProblem::NotARecord, 1},
         "line 1 is not a HEX record"},
        {"data past the flash", kData + record("020000040004") + kData + kEnd, {HexProblem::PastFlash, 3, 0x40000, 16},
         "line 3 holds data for 0x40000 to 0x4000F, past the end of the converter's flash"},
        {"a record across the flash's end", kLinear3 + record("08FFF9000001020304050607") + kEnd,
         {HexProblem::PastFlash, 2, 0x3FFF9, 8},
         "line 2 holds data for 0x3FFF9 to 0x40000, past the end of the converter's flash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HexCheck check = checkHexText(c.text);
        EXPECT_EQ(check, c.check);
        EXPECT_EQ(hexProblemText(check), c.reason);
    }
}

TEST(HexCheck, TheFlashSizeIsTheCallersAndATooLargeTextIsReadToItsLimit) {
    EXPECT_EQ(checkHexText(kData + kEnd, 16), HexCheck{});
    EXPECT_EQ(checkHexText(kData + kEnd, 15), (HexCheck{HexProblem::PastFlash, 1, 0, 16}));

    // A front-end reads one byte past the limit; that cut within a line is no fault.
    std::string large;
    while (large.size() <= kLargestHexText) large += kData;
    large.resize(kLargestHexText + 1);
    EXPECT_EQ(checkHexText(large, 1u << 30), HexCheck{HexProblem::TooLarge});
    EXPECT_EQ(hexProblemText(HexCheck{HexProblem::TooLarge}), "it is far too large to be the converter's firmware");
    // A fault before the limit is still named by its line.
    EXPECT_EQ(checkHexText("not firmware\n" + large, 1u << 30), (HexCheck{HexProblem::NotARecord, 1}));
}

TEST(HexCheck, TheRefusalNamesTheFileAsGiven) {
    EXPECT_EQ(notIntelHexText("/home/ann/it's $(fw).hex", "line 2 has a wrong checksum"),
              "The file /home/ann/it's $(fw).hex is not an Intel HEX file: line 2 has a wrong checksum.");
}

}  // namespace
}  // namespace qm03
