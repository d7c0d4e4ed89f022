#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "common/clock.h"
#include "common/native.h"
#include "display/raw_table.h"
#include "link/record.h"
#include "log/csv_lines.h"
#include "log/status_log.h"
#include "temp_folder.h"

namespace qm03 {
namespace {

namespace fs = std::filesystem;

// What the log's lines end with on the system the test runs on.
#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class LogStatusLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = temp.path();
        documents = root / "Documents";  // missing: the tick creates it
        for (std::string_view name : rawRowNames()) names.emplace_back(name);
        record.SOU_VBusUL = 12345;  // a row with a unit: the line keeps the blank before it
        record.SOU_SourceActiveUC = 2;
        clock.setMilliseconds(10'000);
        record.timeLastDataQM = 10'000;
        inputs.connected = true;
        inputs.recordTicked = true;
        inputs.portPosition = 0;
        inputs.now = {2024, 3, 7, "10:00:00"};
        inputs.documentsFolder = utf8Text(documents);
    }

    LogTickResult tick(const std::string& timeOfDay) {
        inputs.now.timeOfDay = timeOfDay;
        const LogTickResult result = log.tick(inputs, record, clock);
        failures += result.write == LogWrite::Failed ? 1 : 0;
        return result;
    }
    fs::path todayFile() const { return documents / "2024_03_07_LogNorvane_COM0.csv"; }
    std::string header() const { return csvHeaderLine(names, inputs.factoryMode) + std::string(kLineEnd); }
    std::string line(const std::string& timeOfDay) const {
        return csvDataLine(timeOfDay, rawTableCells(record).converted) + std::string(kLineEnd);
    }

    test::TempFolder temp{"qm03_log"};
    fs::path root, documents;
    std::vector<std::string> names;
    ManualClock clock;
    ConverterRecord record;
    StatusLog log;
    StatusLogInputs inputs;
    int failures = 0;
};

TEST_F(LogStatusLogTest, NewFileGetsHeaderAndFirstLineInOneTick) {
    EXPECT_EQ(tick("10:00:00").write, LogWrite::Written);
    EXPECT_EQ(readFile(todayFile()), header() + line("10:00:00"));
    EXPECT_NE(line("10:00:00").find(";12.345 ;"), std::string::npos) << "values come from the record";
    EXPECT_EQ(log.timeStampLastLog(), "10:00:00");
}

// Every line ends as the system's text files do and nothing else ends one: a file
// opened in text mode on Windows would carry "\r\r\n", one on Linux a stray "\r".
TEST_F(LogStatusLogTest, LinesEndAsTheSystemsTextFiles) {
    tick("10:00:00");
    tick("10:00:01");
    const std::string text = readFile(todayFile());
    std::size_t lines = 0;
    for (std::size_t at = text.find(kLineEnd); at != std::string::npos; at = text.find(kLineEnd, at + 1)) ++lines;
    EXPECT_EQ(lines, 3u);
    EXPECT_TRUE(text.ends_with(kLineEnd));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), kLineEnd == "\r\n" ? 3 : 0);
}

// The Documents folder comes as UTF-8 text, however the system spells its paths: a
// name beyond ASCII must not turn into another name (Windows' narrow file names are in
// its ANSI code page), and a trailing separator or, on Windows, forward slashes must
// lead to the same file.
TEST_F(LogStatusLogTest, DocumentsFolderAsTheSystemSpellsIt) {
    const fs::path folder = root / u8"Mes documents réglages";
    const std::string native = utf8Text(folder);
    const std::u8string generic = folder.generic_u8string();
    struct Case {
        const char* name;
        std::string documents;
    };
    const Case cases[] = {
        {"the system's spelling", native},
        {"a trailing separator", native + kNativeSeparator},
        {"forward slashes", std::string(generic.begin(), generic.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        StatusLog fresh;
        inputs.documentsFolder = c.documents;
        inputs.now.timeOfDay = "10:00:00";
        EXPECT_EQ(fresh.tick(inputs, record, clock).write, LogWrite::Written);
        EXPECT_EQ(readFile(folder / "2024_03_07_LogNorvane_COM0.csv"), header() + line("10:00:00"));
        EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1)
            << "no second folder under another spelling";
    }
}

TEST_F(LogStatusLogTest, OneLinePerTimeText) {
    tick("10:00:01");
    EXPECT_EQ(tick("10:00:01").write, LogWrite::Nothing);
    tick("10:00:02");
    EXPECT_EQ(readFile(todayFile()), header() + line("10:00:01") + line("10:00:02"));
}

TEST_F(LogStatusLogTest, NewDayStartsNewFileAndLeavesOldOne) {
    tick("23:59:59");
    const std::string yesterday = readFile(todayFile());
    inputs.now = {2024, 3, 8, ""};
    tick("00:00:00");
    EXPECT_EQ(readFile(todayFile()), yesterday);
    EXPECT_EQ(readFile(documents / "2024_03_08_LogNorvane_COM0.csv"), header() + line("00:00:00"));
}

TEST_F(LogStatusLogTest, DeletedFileIsCreatedAgainWithHeader) {
    tick("10:00:00");
    fs::remove(todayFile());
    EXPECT_EQ(tick("10:00:00").write, LogWrite::Nothing);  // same second: no line, no file
    EXPECT_FALSE(fs::exists(todayFile()));
    tick("10:00:01");
    EXPECT_EQ(readFile(todayFile()), header() + line("10:00:01"));
}

// Two ticks fall in each second; the one with no line due must not touch the disk,
// so neither a removed folder nor one that cannot be written shows on it.
TEST_F(LogStatusLogTest, TickWithNoLineDueLeavesFileSystemAlone) {
    EXPECT_EQ(tick("10:00:00").write, LogWrite::Written);
    fs::remove_all(documents);
    EXPECT_EQ(tick("10:00:00").write, LogWrite::Nothing);
    EXPECT_FALSE(fs::exists(documents));

    writeFile(documents, "not a folder");
    EXPECT_EQ(tick("10:00:00").write, LogWrite::Nothing);
    EXPECT_EQ(readFile(documents), "not a folder");
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(log.timeStampLastLog(), "10:00:00");

    fs::remove(documents);
    EXPECT_EQ(tick("10:00:01").write, LogWrite::Written);
    EXPECT_EQ(readFile(todayFile()), header() + line("10:00:01"));
}

TEST_F(LogStatusLogTest, ExistingFileIsAppendedWithoutHeader) {
    fs::create_directories(documents);
    writeFile(todayFile(), "earlier run\n");
    tick("10:00:00");
    EXPECT_EQ(readFile(todayFile()), "earlier run\n" + line("10:00:00"));
}

TEST_F(LogStatusLogTest, NothingWrittenWhenSilentOrIdle) {
    struct Case {
        const char* name;
        bool connected;
        bool recordTicked;
        const char* documents;  // nullptr: the fixture's folder
    };
    const Case cases[] = {
        {"not connected", false, true, nullptr},
        {"record not ticked", true, false, nullptr},
        {"no Documents folder from the platform", true, true, ""},
    };
    for (const Case& c : cases) {
        inputs.connected = c.connected;
        inputs.recordTicked = c.recordTicked;
        inputs.documentsFolder = c.documents ? c.documents : utf8Text(documents);
        EXPECT_EQ(tick("10:00:00").write, LogWrite::Nothing) << c.name;
        EXPECT_FALSE(fs::exists(documents)) << c.name;
    }
}

TEST_F(LogStatusLogTest, DataWatch) {
    struct Case {
        const char* name;
        bool connected;
        bool recordTicked;
        std::int64_t nowMicroseconds;  // timeLastDataQM is 10000 ms
        bool marked;
    };
    const Case cases[] = {
        {"exactly 2000 ms of silence: not stale", true, true, 12'000'000, false},
        {"2000.001 ms of silence, recording: stale", true, true, 12'000'001, true},
        {"2000.001 ms of silence, not recording: stale", true, false, 12'000'001, true},
        {"long silence while not connected: left alone", false, false, 99'000'000, false},
    };
    for (const Case& c : cases) {
        record.SOU_FHydroUS = 5;
        record.DEF_DefautAlarmeLedUC = 5;
        inputs.connected = c.connected;
        inputs.recordTicked = c.recordTicked;
        clock.setMicroseconds(c.nowMicroseconds);
        EXPECT_EQ(tick("10:00:00").markedNoData, c.marked) << c.name;
        EXPECT_EQ(record.SOU_FHydroUS, c.marked ? -1 : 5) << c.name;
        EXPECT_EQ(record.DEF_DefautAlarmeLedUC, c.marked ? -1 : 5) << c.name;
    }
}

TEST_F(LogStatusLogTest, TheLineAlreadyShowsTheMarkerOfItsOwnTick) {
    clock.setMilliseconds(20'000);
    tick("10:00:00");
    EXPECT_EQ(readFile(todayFile()), header() + line("10:00:00"));
    EXPECT_NE(line("10:00:00").find(";-1;"), std::string::npos);
}

TEST_F(LogStatusLogTest, UnwritableFolderFailsOnEveryTick) {
    // A regular file where the folder should be fails even for root, unlike chmod.
    writeFile(documents, "not a folder");
    EXPECT_EQ(tick("10:00:00").write, LogWrite::Failed);
    EXPECT_EQ(tick("10:00:01").write, LogWrite::Failed);
    EXPECT_EQ(log.timeStampLastLog(), "00:00:00");
}

TEST_F(LogStatusLogTest, FailedWriteIsReported) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that refuses every write, as /dev/full does";
#endif
    fs::create_directories(documents);
    fs::create_symlink("/dev/full", todayFile());
    EXPECT_EQ(tick("10:00:00").write, LogWrite::Failed);
    EXPECT_EQ(log.timeStampLastLog(), "00:00:00");
}

#ifndef _WIN32
// A file size limit makes the write stop part way; the file must be cut back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};
#endif

TEST_F(LogStatusLogTest, ShortWriteLeavesNoPartialLineAndIsRetried) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file size limit (RLIMIT_FSIZE) to cut a write short";
#else
    struct Case {
        const char* name;
        const char* existing;  // nullptr: no file yet
        std::string afterRetry;
    };
    const Case cases[] = {
        {"header cut short on a new file", nullptr, header() + line("10:00:00")},
        {"data line cut short on an existing file", "earlier\n", "earlier\n" + line("10:00:00")},
    };
    for (const Case& c : cases) {
        fs::remove_all(documents);
        fs::create_directories(documents);
        if (c.existing) writeFile(todayFile(), c.existing);
        const std::string before = c.existing ? c.existing : "";
        StatusLog fresh;
        inputs.now.timeOfDay = "10:00:00";
        {
            FileSizeLimit limit(before.size() + 10);
            EXPECT_EQ(fresh.tick(inputs, record, clock).write, LogWrite::Failed) << c.name;
        }
        EXPECT_EQ(readFile(todayFile()), before) << c.name;
        EXPECT_EQ(fresh.timeStampLastLog(), "00:00:00") << c.name;

        EXPECT_EQ(fresh.tick(inputs, record, clock).write, LogWrite::Written) << c.name;
        EXPECT_EQ(readFile(todayFile()), c.afterRetry) << c.name;
    }
#endif
}

}  // namespace
}  // namespace qm03
