// The link step: takes in at most one frame, decodes it, then sends the pending
// request if there is one; plus the reception tick that runs steps while bytes wait,
// and the one-time fall back from 57600 to 9600 baud.
#pragma once

#include <string>

#include "common/clock.h"
#include "link/frame.h"
#include "link/frame_log.h"
#include "link/record.h"

namespace qm03 {

// The serial port as the link step uses it.
class SerialLink : public ByteQueue {
public:
    // Writes the bytes in one write and waits until they are transmitted.
    virtual void writeAndDrain(const std::vector<std::uint8_t>& bytes) = 0;
    virtual int baudRate() const = 0;
    // Closes the port, sets the rate, opens it again.
    virtual void reopenAt(int baud) = 0;
};

// What the link step needs from the window.
class LinkWindow {
public:
    virtual ~LinkWindow() = default;
    virtual bool rawDataTabSelected() const = 0;
    // Starts the 5500 ms settling timer again (single shot).
    virtual void restartSettlingTimer() = 0;
    virtual void setBaudRateLabel(const std::string& text) = 0;
};

struct LinkContext {
    SerialLink& port;
    const Clock& clock;
    FrameLog& frameLog;
    LinkWindow& window;
};

// "BaudRate : 57600bps"
std::string baudRateLabel(int baud);

// True when the fallback to 9600 baud is due: at 57600, more than 4000 ms since the last
// data frame and less than 20000 ms since connecting.
bool baudFallbackDue(const ConverterRecord& record, int baud, std::int64_t nowMicroseconds);

// One link step. Returns true when it took bytes from the receive queue.
bool Update_RS232_State_Machine(ConverterRecord& record, LinkContext& link);

// The reception tick's body: link steps one after another while the previous one took
// bytes and bytes remain, at most `maxSteps`. Returns the number of steps run.
int runReceptionTick(ConverterRecord& record, LinkContext& link, int maxSteps = 64);

}  // namespace qm03
