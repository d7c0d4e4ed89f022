// One tick of the status log timer: the watch that marks silent telemetry with the
// no-data marker, and the append of one CSV line per second to the day's file.
// Everything from outside (link state, clock, date, folder, table texts, message box)
// is passed in, so the tick runs without a window or real time.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "link/record.h"

namespace qm03 {

inline constexpr std::string_view kLogWriteErrorText = "Unable to write to Log file";

// Local date of the tick and its time-of-day text ("hh:mm:ss", 24-hour).
struct LogDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    std::string timeOfDay;
};

// A modal message box: show() returns once the user has closed it.
class LogMessageBox {
public:
    virtual ~LogMessageBox() = default;
    virtual void show(const std::string& text) = 0;
};

// What the window knows when the timer fires.
struct StatusLogInputs {
    bool connected = false;     // the connect button reads "Disconnect"
    bool recordTicked = false;  // "Record" check box
    int portPosition = 0;       // selected entry of the serial-port menu, from 0
    LogDateTime now;
    std::string documentsFolder;  // empty: the platform gave none, the tick writes nothing
    bool factoryMode = false;
    std::span<const std::string> names;  // row names of the raw values table
};

// The log timer's handler. Keeps the time text of the last line written.
//
// Order within a tick: the data watch runs first (it may put -1 into the record),
// and only then, and only when a data line is due, is `valueTexts` called to read
// the raw values table's value texts. The window passes a callback that reads the
// table at that moment, so it never has to think about the order itself.
class StatusLog {
public:
    using ValueTexts = std::function<std::vector<std::string>()>;

    explicit StatusLog(LogMessageBox& box) : box_(box) {}

    void tick(const StatusLogInputs& in, ConverterRecord& record, const Clock& clock,
              const ValueTexts& valueTexts);

    const std::string& timeStampLastLog() const { return timeStampLastLog_; }

private:
    bool append(const std::string& path, const StatusLogInputs& in, const ValueTexts& valueTexts);
    void reportWriteError();

    LogMessageBox& box_;
    std::string timeStampLastLog_ = "00:00:00";
    bool messageOpen_ = false;
};

}  // namespace qm03
