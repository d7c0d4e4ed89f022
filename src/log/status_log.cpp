#include "log/status_log.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/native.h"
#include "display/raw_table.h"
#include "link/requests.h"
#include "log/csv_lines.h"

namespace qm03 {

namespace {

// Creates the folder and any missing parent. An existing entry that is not a folder
// is left for the open to fail on.
bool ensureFolder(const std::filesystem::path& folder, int& error) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec)) return true;
    if (!ec) std::filesystem::create_directories(folder, ec);
    error = ec ? ec.default_error_condition().value() : 0;
    return !ec;
}

// The file calls, on the descriptor the log is appended through: always in binary
// mode, so the line ends are the ones written and Windows adds no carriage return.
#ifdef _WIN32
using FileSize = __int64;
int openFile(const std::filesystem::path& path, int flags) {
    return ::_wopen(path.c_str(), flags | _O_WRONLY | _O_APPEND | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
constexpr int kCreateNew = _O_CREAT | _O_EXCL;
bool fileSize(int fd, FileSize& size) {
    struct _stat64 st{};
    if (::_fstat64(fd, &st) != 0) return false;
    size = st.st_size;
    return true;
}
long writeSome(int fd, std::string_view text) {
    constexpr std::size_t most = 1u << 30;
    return ::_write(fd, text.data(), static_cast<unsigned>(std::min(text.size(), most)));
}
void truncateTo(int fd, FileSize size) { (void)::_chsize_s(fd, size); }
int closeFile(int fd) { return ::_close(fd); }
#else
using FileSize = off_t;
int openFile(const std::filesystem::path& path, int flags) {
    return ::open(path.c_str(), flags | O_WRONLY | O_APPEND | O_CLOEXEC, 0666);
}
constexpr int kCreateNew = O_CREAT | O_EXCL;
bool fileSize(int fd, FileSize& size) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return false;
    size = st.st_size;
    return true;
}
long writeSome(int fd, std::string_view text) { return ::write(fd, text.data(), text.size()); }
void truncateTo(int fd, FileSize size) { (void)::ftruncate(fd, size); }
int closeFile(int fd) { return ::close(fd); }
#endif

// Opens the log for appending, creating it when missing. Exclusive creation, so that a
// file made by someone else in between is opened as it is, never replaced.
int openForAppend(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = openFile(path, 0);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = openFile(path, kCreateNew);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const long n = writeSome(fd, text);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

namespace {

std::vector<std::string> rowNames() {
    const auto names = rawRowNames();
    return {names.begin(), names.end()};
}

}  // namespace

LogTickResult StatusLog::tick(const StatusLogInputs& in, ConverterRecord& record, const Clock& clock) {
    LogTickResult result;
    if (!in.connected) return result;
    const double nowMs = static_cast<double>(clock.microseconds()) / 1000.0;
    if (nowMs - static_cast<double>(record.timeLastDataQM) > static_cast<double>(kSilenceMs)) {
        stopDataConverter(record);
        result.markedNoData = true;
    }
    if (!in.recordTicked || in.documentsFolder.empty()) return result;

    // Most ticks fall in a second already logged; they leave the file system alone.
    if (in.now.timeOfDay == timeStampLastLog_) return result;
    const std::string name = csvFileName(in.now.year, in.now.month, in.now.day, in.portPosition);
    result.write = append(pathInFolder(in.documentsFolder, name), in, record) ? LogWrite::Written
                                                                               : LogWrite::Failed;
    if (result.write == LogWrite::Failed) result.error = lastError_;
    return result;
}

// Header (when the file is new or still empty) and data line go out in one write
// loop; whatever fails, the file is cut back to its size before the attempt, so it
// never holds half a line and nothing written before is touched.
bool StatusLog::append(const std::string& path, const StatusLogInputs& in, const ConverterRecord& record) {
    const RawTableCells cells = rawTableCells(record);
    const std::string line = csvDataLine(in.now.timeOfDay, cells.converted) + std::string(kCsvLineEnd);

    lastError_ = 0;
    if (!ensureFolder(pathFromUtf8(in.documentsFolder), lastError_)) return false;
    const int fd = openForAppend(pathFromUtf8(path));
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }

    FileSize size = 0;
    bool ok = fileSize(fd, size);
    if (ok) {
        // An empty file is one whose header never made it (a failed or cut-short first
        // write); it gets the header now rather than staying headerless.
        std::string text = size == 0 ? csvHeaderLine(rowNames(), in.factoryMode) + std::string(kCsvLineEnd) : "";
        text += line;
        ok = writeAll(fd, text);
        if (!ok) {
            lastError_ = errno;
            truncateTo(fd, size);
        }
    } else {
        lastError_ = errno;
    }
    if (closeFile(fd) != 0 && ok) {
        lastError_ = errno;
        ok = false;
    }
    if (ok) timeStampLastLog_ = in.now.timeOfDay;
    return ok;
}

}  // namespace qm03
