// Reads a CSV status log that the Record box wrote (end-user or factory header) into
// the points of the Trends charts. Damaged lines are skipped and counted; a file
// that is no such log is told apart with the reason why.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/translatable.h"
#include "trends/trend_plot.h"

namespace qm03 {

enum class LogReadStatus { Read, NotALog, Unreadable };
enum class LogHeader { EndUser, Factory };

struct LogReading {
    LogReadStatus status = LogReadStatus::NotALog;
    // Why it was not read: a sentence when it is no log, the system's reason (no
    // final stop) when unreadable; empty when read.
    std::string problem;
    LogHeader header = LogHeader::EndUser;
    // Seconds since midnight of the first line's day, in time order. The file holds
    // the time of day only, so a step back by more than 12 hours is the next day
    // (and a gap in the lines); a shorter step back is the clock set back, and the
    // lines are skipped until it passes the last time read again.
    std::vector<TrendPoint> points;
    std::size_t skippedLines = 0;  // blank lines are not counted
};

// The message of a file that is no status log; `LogReading::problem` says why and
// the detail tells what to do.
inline constexpr std::string_view notALogText = QT_TRANSLATE_NOOP("qm03", "This file is not a QM-03 status log.");
inline constexpr std::string_view notALogAdvice = QT_TRANSLATE_NOOP(
    "qm03", "Choose a file that the Record box wrote, such as 2024_03_07_LogNorvane_COM0.csv in your Documents folder.");

LogReading readStatusLog(std::string_view content);

// Reads the file at `path` (UTF-8 text). Only its first line is read from a file that is no log.
LogReading readStatusLogFile(const std::string& path);

struct LogDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const LogDate&, const LogDate&) = default;
};

// The day in a log's file name ("2024_03_07_LogNorvane_COM0.csv", with or without a
// folder before it); none when the name is not a log's.
std::optional<LogDate> logDateFromFileName(std::string_view path);

// "86388 lines read, 12 lines skipped"; "1 line read" when nothing was skipped.
std::string logSummaryText(const LogReading& reading, TextLookup lookup = untranslated);

}  // namespace qm03
