// One tick of the status log, every 500 ms: the watch that marks silent telemetry with the
// no-data marker, and the append of one CSV line per second to the day's file.
// Everything from outside (link state, clock, date, folder) is passed in, so the tick
// runs without a window or real time.
#pragma once

#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/translatable.h"
#include "link/record.h"

namespace qm03 {

inline constexpr std::string_view kLogWriteErrorText = QT_TRANSLATE_NOOP("qm03", "Unable to write to Log file");

// Local date of the tick and its time-of-day text ("hh:mm:ss", 24-hour).
struct LogDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    std::string timeOfDay;
};

// What the caller knows at the tick.
struct StatusLogInputs {
    bool connected = false;
    bool recordTicked = false;  // "Record" check box
    int portPosition = 0;       // selected entry of the serial-port menu, from 0
    LogDateTime now;
    std::string documentsFolder;  // UTF-8; empty: the platform gave none, the tick writes nothing
    bool factoryMode = false;
};

enum class LogWrite {
    Nothing,  // not recording, no folder, or this second's line is already written
    Written,
    Failed,   // the caller tells the user; the next tick tries again
};

struct LogTickResult {
    bool markedNoData = false;  // the watch put the no-data marker into the record
    LogWrite write = LogWrite::Nothing;
    int error = 0;  // the system's error number when the write failed
};

// The status log. Keeps the time text of the last line written.
// The data watch runs first, so a line written in the same tick already shows the
// no-data marker; the line's values are the raw values table's texts of the record.
class StatusLog {
public:
    LogTickResult tick(const StatusLogInputs& in, ConverterRecord& record, const Clock& clock);

    const std::string& timeStampLastLog() const { return timeStampLastLog_; }

private:
    bool append(const std::string& path, const StatusLogInputs& in, const ConverterRecord& record);
    int lastError_ = 0;

    std::string timeStampLastLog_ = "00:00:00";
};

}  // namespace qm03
