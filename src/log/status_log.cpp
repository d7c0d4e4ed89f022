#include "log/status_log.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "display/raw_table.h"
#include "link/requests.h"
#include "log/csv_lines.h"

namespace qm03 {

namespace {


std::string joinPath(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Creates the folder and any missing parent. An existing entry that is not a folder
// is left for the open to fail on.
bool ensureFolder(const std::string& folder) {
    struct stat st{};
    if (::stat(folder.c_str(), &st) == 0) return true;
    if (errno != ENOENT) return false;
    for (std::size_t pos = 1;; ++pos) {
        pos = folder.find('/', pos);
        const std::string level = folder.substr(0, pos);
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (pos == std::string::npos) return true;
    }
}

// Opens the log for appending, creating it when missing. O_EXCL so that a file made
// by someone else in between is opened as it is, never replaced.
int openForAppend(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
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
    result.write = append(joinPath(in.documentsFolder, name), in, record) ? LogWrite::Written
                                                                           : LogWrite::Failed;
    if (result.write == LogWrite::Failed) result.error = lastError_;
    return result;
}

// Header (when the file is new or still empty) and data line go out in one write
// loop; whatever fails, the file is cut back to its size before the attempt, so it
// never holds half a line and nothing written before is touched.
bool StatusLog::append(const std::string& path, const StatusLogInputs& in, const ConverterRecord& record) {
    const RawTableCells cells = rawTableCells(record);
    const std::string line = csvDataLine(in.now.timeOfDay, cells.converted) + "\n";

    lastError_ = 0;
    if (!ensureFolder(in.documentsFolder)) {
        lastError_ = errno;
        return false;
    }
    const int fd = openForAppend(path);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }

    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        // An empty file is one whose header never made it (a failed or cut-short first
        // write); it gets the header now rather than staying headerless.
        std::string text = st.st_size == 0 ? csvHeaderLine(rowNames(), in.factoryMode) + "\n" : "";
        text += line;
        ok = writeAll(fd, text);
        if (!ok) {
            lastError_ = errno;
            (void)::ftruncate(fd, st.st_size);
        }
    } else {
        lastError_ = errno;
    }
    if (::close(fd) != 0 && ok) {
        lastError_ = errno;
        ok = false;
    }
    if (ok) timeStampLastLog_ = in.now.timeOfDay;
    return ok;
}

}  // namespace qm03
