#include "firmware/hex_check.h"

#include <array>

#include "common/text.h"

namespace qm03 {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class RecordType { Data = 0, EndOfFile = 1, Segment = 2, StartSegment = 3, Linear = 4, StartLinear = 5 };

struct Record {
    RecordType type = RecordType::Data;
    std::uint32_t offset = 0;
    std::size_t length = 0;
    std::uint32_t value = 0;  // the first two data bytes, for the address records
};

// The longest record: 255 data bytes.
constexpr std::size_t kLongestRecord = 1 + 2 * (5 + 255);

// ":LLAAAATT<data>CC", LL data bytes, all bytes summing to 0.
HexProblem readRecord(std::string_view line, Record& record) {
    if (line.size() < 11 || line.size() > kLongestRecord || line.front() != ':' || line.size() % 2 == 0) {
        return HexProblem::NotARecord;
    }
    std::array<unsigned, 5 + 255> bytes{};
    const std::size_t count = (line.size() - 1) / 2;
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int high = hexDigit(line[1 + 2 * i]);
        const int low = hexDigit(line[2 + 2 * i]);
        if (high < 0 || low < 0) return HexProblem::NotARecord;
        bytes[i] = static_cast<unsigned>(high * 16 + low);
        sum += bytes[i];
    }
    record.length = bytes[0];
    if (record.length + 5 != count || bytes[3] > 5) return HexProblem::NotARecord;
    record.type = static_cast<RecordType>(bytes[3]);
    const bool addressRecord = record.type == RecordType::Segment || record.type == RecordType::Linear;
    if (addressRecord && record.length != 2) return HexProblem::NotARecord;
    if (sum % 256 != 0) return HexProblem::BadChecksum;
    record.offset = bytes[1] * 256 + bytes[2];
    record.value = record.length >= 2 ? bytes[4] * 256 + bytes[5] : 0;
    return HexProblem::None;
}


std::string addressText(std::uint64_t address) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[address % 16]);
        address /= 16;
    } while (address > 0);
    return "0x" + text;
}

}  // namespace

HexCheck checkHexText(std::string_view text, std::uint64_t flashBytes) {
    // Beyond the limit only whole lines are read, so the cut is not taken for a fault.
    const bool tooLarge = text.size() > kLargestHexText;
    if (tooLarge) {
        const std::size_t lastEnd = text.substr(0, kLargestHexText).rfind('\n');
        text = text.substr(0, lastEnd == std::string_view::npos ? 0 : lastEnd + 1);
    }
    std::uint64_t base = 0;
    bool data = false;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;

        Record record;
        if (const HexProblem problem = readRecord(line, record); problem != HexProblem::None) return {problem, number};
        switch (record.type) {
            case RecordType::Data: {
                if (record.length == 0) break;
                const std::uint64_t address = base + record.offset;
                if (address + record.length > flashBytes) {
                    return {HexProblem::PastFlash, number, address, record.length};
                }
                data = true;
                break;
            }
            case RecordType::EndOfFile: return data ? HexCheck{} : HexCheck{HexProblem::NoData};
            case RecordType::Segment: base = std::uint64_t{record.value} << 4; break;
            case RecordType::Linear: base = std::uint64_t{record.value} << 16; break;
            case RecordType::StartSegment:
            case RecordType::StartLinear: break;
        }
    }
    if (tooLarge) return {HexProblem::TooLarge};
    return {data ? HexProblem::NoEndRecord : HexProblem::NoData};
}

std::string hexProblemText(const HexCheck& check, TextLookup lookup) {
    const std::string line = decimalText(static_cast<std::int64_t>(check.line));
    switch (check.problem) {
        case HexProblem::None: return {};
        case HexProblem::NotARecord: return fill(lookup(QT_TRANSLATE_NOOP("qm03", "line %1 is not a HEX record")), {line});
        case HexProblem::BadChecksum: return fill(lookup(QT_TRANSLATE_NOOP("qm03", "line %1 has a wrong checksum")), {line});
        case HexProblem::PastFlash:
            return fill(lookup(QT_TRANSLATE_NOOP("qm03", "line %1 holds data for %2 to %3, past the end of the "
                                                     "converter's flash")),
                        {line, addressText(check.address), addressText(check.address + check.length - 1)});
        case HexProblem::NoData: return lookup(QT_TRANSLATE_NOOP("qm03", "it holds no data"));
        case HexProblem::NoEndRecord:
            return lookup(QT_TRANSLATE_NOOP("qm03", "it has no end-of-file record, so it may be cut short"));
        case HexProblem::TooLarge: return lookup(QT_TRANSLATE_NOOP("qm03", "it is far too large to be the converter's firmware"));
    }
    return {};
}

std::string notIntelHexText(std::string_view path, std::string_view reason, TextLookup lookup) {
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "The file %1 is not an Intel HEX file: %2.")), {path, reason});
}

}  // namespace qm03
