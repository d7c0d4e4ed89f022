#include "trends/log_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "common/native.h"
#include "common/text.h"
#include "display/raw_table.h"
#include "log/csv_lines.h"

namespace qm03 {

namespace {

constexpr double secondsPerDay = 24.0 * 3600.0;
// A step back in the time of day by more than this is midnight, not a clock set back.
constexpr double longestClockSetBack = 12.0 * 3600.0;
// The time, one field per raw table row, and the empty field after the final ";".
constexpr std::size_t fieldsWithFinalSeparator = rawRowCount + 2;
// A header is about 700 bytes; a file whose first line is not within this is no log.
constexpr std::size_t headerProbeBytes = 64 * 1024;

constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Splits at ";" into `fields`; returns the number of fields, or fields.size() + 1 when
// there are more than it holds.
template <std::size_t N>
std::size_t splitFields(std::string_view line, std::array<std::string_view, N>& fields) {
    std::size_t count = 0;
    for (;;) {
        const std::size_t end = line.find(';');
        if (count == N) return N + 1;
        fields[count++] = line.substr(0, end);
        if (end == std::string_view::npos) return count;
        line.remove_prefix(end + 1);
    }
}

// The header fields of each mode, trimmed: a spreadsheet that saved the file again
// may have dropped the blanks around them.
struct ExpectedHeader {
    LogHeader mode;
    std::vector<std::string> fields;
};

std::vector<std::string> trimmedFields(std::string_view line) {
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t end = line.find(';');
        fields.emplace_back(trimmed(line.substr(0, end)));
        if (end == std::string_view::npos) return fields;
        line.remove_prefix(end + 1);
    }
}

const std::array<ExpectedHeader, 2>& expectedHeaders() {
    static const std::array<ExpectedHeader, 2> headers = [] {
        const auto names = rawRowNames();
        const std::vector<std::string> rows(names.begin(), names.end());
        return std::array<ExpectedHeader, 2>{{
            {LogHeader::EndUser, trimmedFields(csvHeaderLine(rows, false))},
            {LogHeader::Factory, trimmedFields(csvHeaderLine(rows, true))},
        }};
    }();
    return headers;
}

struct HeaderMatch {
    LogHeader mode = LogHeader::EndUser;
    bool finalSeparator = true;  // the lines end with ";" as the header does
};

std::optional<HeaderMatch> matchHeader(std::string_view line) {
    std::vector<std::string> fields = trimmedFields(line);
    for (const ExpectedHeader& expected : expectedHeaders()) {
        if (fields == expected.fields) return HeaderMatch{expected.mode, true};
        // Without the empty field after the final ";".
        if (fields.size() + 1 == expected.fields.size() &&
            std::equal(fields.begin(), fields.end(), expected.fields.begin())) {
            return HeaderMatch{expected.mode, false};
        }
    }
    return std::nullopt;
}

bool parseDigits(std::string_view text, int& value) {
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "hh:mm:ss", 24-hour (the hour may have one digit), as seconds since midnight.
std::optional<double> secondsOfDay(std::string_view text) {
    text = trimmed(text);
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    int h = 0;
    int m = 0;
    int s = 0;
    if (second - first != 3 || text.size() - second != 3 || !parseDigits(text.substr(0, first), h) ||
        !parseDigits(text.substr(first + 1, 2), m) || !parseDigits(text.substr(second + 1), s)) {
        return std::nullopt;
    }
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return h * 3600.0 + m * 60.0 + s;
}

// A logged value: the number before the unit's blank. Negative is the no-data marker
// (scaled, as -0.001 for a voltage): every charted quantity is unsigned otherwise.
std::optional<double> loggedValue(std::string_view text) {
    text = trimmed(text);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value < 0.0 ? std::numeric_limits<double>::quiet_NaN() : value;
}

struct ParsedLine {
    double secondsOfDay = 0.0;
    TrendValues values{};
};

std::optional<ParsedLine> parseDataLine(std::string_view line, const HeaderMatch& header) {
    std::array<std::string_view, fieldsWithFinalSeparator> fields;
    const std::size_t count = splitFields(line, fields);
    const std::size_t expected = header.finalSeparator ? fieldsWithFinalSeparator : fieldsWithFinalSeparator - 1;
    // A line cut short loses its final ";" at least.
    if (count != expected || (header.finalSeparator && !trimmed(fields[count - 1]).empty())) return std::nullopt;

    ParsedLine parsed;
    const auto time = secondsOfDay(fields[0]);
    if (!time) return std::nullopt;
    parsed.secondsOfDay = *time;
    for (const TrendInfo& info : trendInfos()) {
        if (!info.rawRow) continue;
        const auto value = loggedValue(fields[*info.rawRow + 1]);
        if (!value) return std::nullopt;
        at(parsed.values, info.trend) = *value;
    }
    computePower(parsed.values);
    return parsed;
}

// The next line without its end ("\n" or "\r\n"); advances `rest` past it.
std::string_view nextLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

LogReading failed(LogReadStatus status, std::string problem) {
    LogReading reading;
    reading.status = status;
    reading.problem = std::move(problem);
    return reading;
}

constexpr std::string_view emptyProblem = QT_TRANSLATE_NOOP("qm03", "The file is empty.");
constexpr std::string_view headerProblem =
    QT_TRANSLATE_NOOP("qm03", "Its first line is not the header of a status log.");

struct HeaderCheck {
    std::optional<HeaderMatch> match;
    std::string_view problem;
};

// The header at the start of `content`, or why there is none; advances `content`
// past it. `complete`: the whole file, not its first bytes only.
HeaderCheck takeHeader(std::string_view& content, bool complete) {
    if (content.substr(0, utf8Bom.size()) == utf8Bom) content.remove_prefix(utf8Bom.size());
    if (content.empty()) return {std::nullopt, emptyProblem};
    if (!complete && content.find('\n') == std::string_view::npos) return {std::nullopt, headerProblem};
    const auto match = matchHeader(nextLine(content));
    return {match, match ? std::string_view() : headerProblem};
}

}  // namespace

LogReading readStatusLog(std::string_view content) {
    const HeaderCheck check = takeHeader(content, true);
    if (!check.match) return failed(LogReadStatus::NotALog, std::string(check.problem));
    const HeaderMatch& header = *check.match;

    LogReading reading;
    reading.status = LogReadStatus::Read;
    reading.header = header.mode;
    double day = 0.0;
    std::optional<double> lastTime;
    bool newDay = false;
    while (!content.empty()) {
        const std::string_view line = nextLine(content);
        if (trimmed(line).empty()) continue;
        const auto parsed = parseDataLine(line, header);
        if (!parsed) {
            ++reading.skippedLines;
            continue;
        }
        if (lastTime && parsed->secondsOfDay < *lastTime) {
            if (*lastTime - parsed->secondsOfDay <= longestClockSetBack) {
                ++reading.skippedLines;
                continue;
            }
            day += secondsPerDay;
            newDay = true;
        }
        reading.points.push_back({day + parsed->secondsOfDay, parsed->values, newDay});
        lastTime = parsed->secondsOfDay;
        newDay = false;
    }
    return reading;
}

LogReading readStatusLogFile(const std::string& path) {
    std::ifstream file(pathFromUtf8(path), std::ios::binary | std::ios::ate);
    if (!file) return failed(LogReadStatus::Unreadable, std::strerror(errno));
    const std::streamoff size = file.tellg();
    if (size < 0) return failed(LogReadStatus::Unreadable, QT_TRANSLATE_NOOP("qm03", "its size could not be read"));
    file.seekg(0);

    std::string content(std::min(static_cast<std::size_t>(size), headerProbeBytes), '\0');
    const auto readInto = [&file](char* to, std::size_t count) {
        file.read(to, static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(file.gcount()) == count;
    };
    if (!readInto(content.data(), content.size())) return failed(LogReadStatus::Unreadable, QT_TRANSLATE_NOOP("qm03", "it could not be read"));
    const bool whole = content.size() == static_cast<std::size_t>(size);
    std::string_view start = content;
    if (const HeaderCheck check = takeHeader(start, whole); !check.match) {
        return failed(LogReadStatus::NotALog, std::string(check.problem));
    }

    const std::size_t probed = content.size();
    content.resize(static_cast<std::size_t>(size));
    if (!readInto(content.data() + probed, content.size() - probed)) {
        return failed(LogReadStatus::Unreadable, QT_TRANSLATE_NOOP("qm03", "it could not be read to its end"));
    }
    return readStatusLog(content);
}

std::optional<LogDate> logDateFromFileName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    LogDate date;
    const auto number = [&name](int& value, std::size_t minDigits, std::size_t maxDigits) {
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
        const auto digits = static_cast<std::size_t>(end - name.data());
        if (error != std::errc() || digits < minDigits || digits > maxDigits || name.front() == '-') return false;
        name.remove_prefix(digits);
        return true;
    };
    const auto literal = [&name](std::string_view text) {
        if (name.substr(0, text.size()) != text) return false;
        name.remove_prefix(text.size());
        return true;
    };
    int port = 0;
    if (!number(date.year, 1, 9) || !literal("_") || !number(date.month, 2, 2) || !literal("_") ||
        !number(date.day, 2, 2) || !literal("_LogNorvane_COM") || !number(port, 1, 9) || name != ".csv") {
        return std::nullopt;
    }
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
    return date;
}

std::string logSummaryText(const LogReading& reading, TextLookup lookup) {
    const auto counted = [lookup](std::size_t n, const char* one, const char* many) {
        return fill(lookup(n == 1 ? one : many), {decimalText(static_cast<i64>(n))});
    };
    std::string text = counted(reading.points.size(), QT_TRANSLATE_NOOP("qm03", "%1 line read"),
                               QT_TRANSLATE_NOOP("qm03", "%1 lines read"));
    if (reading.skippedLines > 0) {
        text += ", " + counted(reading.skippedLines, QT_TRANSLATE_NOOP("qm03", "%1 line skipped"),
                               QT_TRANSLATE_NOOP("qm03", "%1 lines skipped"));
    }
    return text;
}

}  // namespace qm03
