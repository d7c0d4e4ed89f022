#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "common/native.h"
#include "display/raw_table.h"
#include "log/csv_lines.h"
#include "trends/log_reader.h"
#include "temp_folder.h"
#include "trend_fixtures.h"

namespace qm03 {

namespace {

using test::samePoint;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::string header(bool factory) {
    const auto names = rawRowNames();
    return csvHeaderLine(std::vector<std::string>(names.begin(), names.end()), factory);
}

// The charted columns of one line as the log writes them, units cut off.
struct Logged {
    std::string input = "70.536 ";
    std::string solar = "18.000 ";
    std::string batt1 = "12.500 ";
    std::string batt2 = "12.000 ";
    std::string current1 = "2.000 ";
    std::string current2 = "0.100 ";
    std::string temperature = "25.3 ";
    std::string speed = "151.5 ";
};

// A whole data line: every other column holds a bare number.
std::string dataLine(const std::string& time, const Logged& v = {}) {
    std::array<std::string, rawRowCount> fields;
    fields.fill("7");
    fields[0] = v.speed;
    fields[4] = v.input;
    fields[8] = v.solar;
    fields[20] = v.batt1;
    fields[21] = v.batt2;
    fields[22] = v.current1;
    fields[23] = v.current2;
    fields[26] = v.temperature;
    return csvDataLine(time, std::vector<std::string>(fields.begin(), fields.end()));
}

// In the order of Trend: input, solar, batt 1 and 2 voltages and currents, power,
// temperature, speed.
constexpr TrendValues steady{70.536, 18.0, 12.5, 12.0, 2.0, 0.1, 26.2, 25.3, 151.5};

TrendValues with(TrendValues values, std::initializer_list<std::pair<Trend, double>> changes) {
    for (const auto& [trend, value] : changes) at(values, trend) = value;
    return values;
}

struct ReaderCase {
    const char* name;
    std::string content;
    LogReadStatus status;
    std::string problem;
    LogHeader header;
    std::vector<TrendPoint> points;
    std::size_t skipped;
};

void expectReading(const LogReading& got, const ReaderCase& c) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.problem, c.problem);
    if (c.status == LogReadStatus::Read) {
        EXPECT_EQ(got.header, c.header);
    }
    EXPECT_EQ(got.skippedLines, c.skipped);
    ASSERT_EQ(got.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_PRED2(samePoint, got.points[i], c.points[i]) << "point " << i;
    }
}

const std::string endUser = header(false) + "\n";
const std::string factory = header(true) + "\n";

std::vector<ReaderCase> readerCases() {
    const std::string line1 = dataLine("08:00:01") + "\n";
    const std::string line2 = dataLine("08:00:02") + "\n";
    std::string binary = "\x89PNG\r\n\x1a\n";
    binary += std::string("\0\0\0\rIHDR\0\0\x01\0", 13);
    return {
        {"end-user header", endUser + line1 + line2, LogReadStatus::Read, "", LogHeader::EndUser,
         {{28801, steady, false}, {28802, steady, false}}, 0},
        {"factory header", factory + line1, LogReadStatus::Read, "", LogHeader::Factory, {{28801, steady, false}}, 0},
        {"no-data markers are gaps, in the column's own scale",
         endUser + dataLine("08:00:01", {.batt1 = "-0.001 ", .current1 = "-0.001 ", .temperature = "-0.1 ",
                                         .speed = "-1.5 "}) + "\n" +
             dataLine("08:00:02", {"-0.001 ", "-0.001 ", "-0.001 ", "-0.001 ", "-0.001 ", "-0.001 ", "-0.1 ",
                                   "-1.5 "}) + "\n",
         LogReadStatus::Read, "", LogHeader::EndUser,
         {{28801,
           with(steady, {{Trend::Battery1Voltage, nan}, {Trend::Battery1Current, nan}, {Trend::Power, nan},
                         {Trend::BoxTemperature, nan}, {Trend::GeneratorSpeed, nan}}),
           false},
          {28802, {nan, nan, nan, nan, nan, nan, nan, nan, nan}, false}},
         0},
        {"midnight: the next day, not joined", endUser + dataLine("23:59:59") + "\n" + dataLine("00:00:00") + "\n" +
                                                   dataLine("00:00:01") + "\n",
         LogReadStatus::Read, "", LogHeader::EndUser,
         {{86399, steady, false}, {86400, steady, true}, {86401, steady, false}}, 0},
        {"clock set back an hour: the repeated hour is skipped",
         endUser + dataLine("02:59:59") + "\n" + dataLine("02:00:00") + "\n" + dataLine("02:59:59") + "\n" +
             dataLine("03:00:00") + "\n",
         LogReadStatus::Read, "", LogHeader::EndUser,
         {{10799, steady, false}, {10799, steady, false}, {10800, steady, false}}, 1},
        {"truncated last line", endUser + line1 + dataLine("08:00:02").substr(0, 60), LogReadStatus::Read, "",
         LogHeader::EndUser, {{28801, steady, false}}, 1},
        {"last line cut just before its final separator", endUser + line1 + dataLine("08:00:02").substr(0, dataLine("08:00:02").size() - 1),
         LogReadStatus::Read, "", LogHeader::EndUser, {{28801, steady, false}}, 1},
        {"last line complete without a line end", endUser + line1 + dataLine("08:00:02"), LogReadStatus::Read, "",
         LogHeader::EndUser, {{28801, steady, false}, {28802, steady, false}}, 0},
        {"damaged lines skipped and counted, blank lines not counted",
         endUser + line1 + "\n" + "garbage\n" + dataLine("25:00:00") + "\n" + dataLine("8:0:03") + "\n" +
             dataLine("08:00:04", {.batt1 = "12,500 "}) + "\n" + dataLine("08:00:05", {.current2 = "nan"}) + "\n" +
             dataLine("08:00:06") + ";7\n" + std::string("\0\0\0", 3) + "\n" + "   \n" + line2,
         LogReadStatus::Read, "", LogHeader::EndUser, {{28801, steady, false}, {28802, steady, false}}, 7},
        {"a column other than the charted ones may hold anything",
         endUser + dataLine("08:00:01").replace(dataLine("08:00:01").find(";7;"), 3, ";x;") + "\n",
         LogReadStatus::Read, "", LogHeader::EndUser, {{28801, steady, false}}, 0},
        {"Windows line ends and a byte order mark", "\xEF\xBB\xBF" + header(false) + "\r\n" + dataLine("08:00:01") + "\r\n",
         LogReadStatus::Read, "", LogHeader::EndUser, {{28801, steady, false}}, 0},
        {"saved again by a spreadsheet: blanks and the final separator gone",
         "time;RPM hydro;data 1;data 2;data 3;data 4;data 5;data 6;Power (W);PV Voltage (V);PV command;data 10;"
         "data 11;data 12;data 13;data 14;data 15;data 16;data 17;data 18;data 19;Batt 1 Voltage (mV);"
         "Batt 2 Voltage (mV);Batt 1 Current (mA);Batt 2 Current (mA);data 24;Battery detected 12/24;"
         "Box temp (°C);data 27;data 28;data 29;data 30;data 31;data 32;data 33;data 34;data 35;data 36;data 37;"
         "data 38;data 39;data 40;data 41\n" +
             dataLine("08:00:01").substr(0, dataLine("08:00:01").size() - 1) + "\n" + line2,
         LogReadStatus::Read, "", LogHeader::EndUser, {{28801, steady, false}}, 1},
        {"header only", endUser, LogReadStatus::Read, "", LogHeader::EndUser, {}, 0},
        {"empty file", "", LogReadStatus::NotALog, "The file is empty.", LogHeader::EndUser, {}, 0},
        {"binary file", binary, LogReadStatus::NotALog, "Its first line is not the header of a status log.",
         LogHeader::EndUser, {}, 0},
        {"another CSV file", "date;voltage\n2024-03-07;12.5\n", LogReadStatus::NotALog,
         "Its first line is not the header of a status log.", LogHeader::EndUser, {}, 0},
        {"a header with a column missing", header(false).substr(0, header(false).rfind("; data 41")) + ";\n" + line1,
         LogReadStatus::NotALog, "Its first line is not the header of a status log.", LogHeader::EndUser, {}, 0},
    };
}

TEST(TrendsLogReader, SmallFiles) {
    for (const ReaderCase& c : readerCases()) expectReading(readStatusLog(c.content), c);
}

// The same files from disk, in a folder named beyond ASCII (the path is UTF-8 text on
// every system); a file that is no log is refused from its first bytes.
TEST(TrendsLogReader, FilesOnDisk) {
    const test::TempFolder temp("qm03_log_reader");
    const auto folder = temp.path() / u8"journal été";
    std::filesystem::create_directories(folder);
    const auto write = [&folder](const std::string& name, const std::string& content) {
        std::ofstream(folder / name, std::ios::binary) << content;
        return utf8Text(folder / name);
    };
    for (const ReaderCase& c : readerCases()) expectReading(readStatusLogFile(write("case.csv", c.content)), c);

    const std::string bigBinary(3 * 1024 * 1024, '\x01');
    expectReading(readStatusLogFile(write("big.bin", bigBinary)),
                  {"big binary file", "", LogReadStatus::NotALog, "Its first line is not the header of a status log.",
                   LogHeader::EndUser, {}, 0});
    // A header longer than the first bytes read is no header.
    expectReading(readStatusLogFile(write("long.csv", std::string(100 * 1024, ';') + "\n")),
                  {"long first line", "", LogReadStatus::NotALog, "Its first line is not the header of a status log.",
                   LogHeader::EndUser, {}, 0});
    expectReading(readStatusLogFile(utf8Text(folder / "missing.csv")),
                  {"missing file", "", LogReadStatus::Unreadable, "No such file or directory", LogHeader::EndUser, {}, 0});
}

TEST(TrendsLogReader, DateFromFileName) {
    struct Case {
        const char* path;
        std::optional<LogDate> date;
    };
    const Case cases[] = {
        {"2024_03_07_LogNorvane_COM0.csv", LogDate{2024, 3, 7}},
        {"/home/skipper/Documents/2025_12_31_LogNorvane_COM12.csv", LogDate{2025, 12, 31}},
        {"C:\\Users\\skipper\\Documents\\2024_01_02_LogNorvane_COM3.csv", LogDate{2024, 1, 2}},
        {"2024_3_07_LogNorvane_COM0.csv", std::nullopt},
        {"2024_13_07_LogNorvane_COM0.csv", std::nullopt},
        {"2024_03_00_LogNorvane_COM0.csv", std::nullopt},
        {"2024_03_07_LogNorvane_COM.csv", std::nullopt},
        {"2024_03_07_LogNorvane_COM0.csv.bak", std::nullopt},
        {"-2024_03_07_LogNorvane_COM0.csv", std::nullopt},
        {"night.csv", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(logDateFromFileName(c.path), c.date) << c.path;
}

TEST(TrendsLogReader, SummaryText) {
    struct Case {
        std::size_t points;
        std::size_t skipped;
        const char* text;
    };
    const Case cases[] = {
        {86388, 12, "86388 lines read, 12 lines skipped"},
        {1, 1, "1 line read, 1 line skipped"},
        {0, 0, "0 lines read"},
        {86400, 0, "86400 lines read"},
    };
    for (const Case& c : cases) {
        LogReading reading;
        reading.status = LogReadStatus::Read;
        reading.points.resize(c.points);
        reading.skippedLines = c.skipped;
        EXPECT_EQ(logSummaryText(reading), c.text);
    }
}

}  // namespace
}  // namespace qm03
