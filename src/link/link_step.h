// The link step: takes in at most one frame, decodes it, then sends the pending
// request if there is one; plus the reception tick that runs steps while bytes wait,
// and the one-time fall back from 57600 to 9600 baud.
#pragma once

#include <functional>
#include <string>

#include "common/clock.h"
#include "common/translatable.h"
#include "link/frame.h"
#include "link/frame_log.h"
#include "link/record.h"

namespace qm03 {

// The serial port as the link step uses it.
class SerialLink : public ByteQueue {
public:
    // Hands the bytes to the line after those sent before and returns at once: what the
    // port cannot take now goes out when it can. Nothing waits for the transmission.
    virtual void send(const std::vector<std::uint8_t>& bytes) = 0;
    virtual int baudRate() const = 0;
    // Closes the port, sets the rate, opens it again; false when it would not open again,
    // and the port is then closed.
    [[nodiscard]] virtual bool reopenAt(int baud) = 0;
};

struct LinkContext {
    SerialLink& port;
    const Clock& clock;
    FrameLog& frameLog;
    // Received frames go into the frame log only while someone is looking at it.
    bool logReceivedFrames = false;
};

// What one link step did; the caller decides what follows from it.
struct LinkStepResult {
    std::size_t bytesTaken = 0;
    bool frameDecoded = false;
    // The decoded frame's first two bytes: a data frame's type or a settings response's
    // address, and the payload length (2 for a settings response).
    i64 frameType = -1;
    i64 payloadLength = -1;
    bool fellBackTo9600 = false;  // the port was reopened at 9600 baud
    bool reopenFailed = false;    // the fall-back found the device gone: the port is closed
    bool requestSent = false;
};

// What a reception tick did, summed over its steps.
struct ReceptionTickResult {
    int steps = 0;
    int framesDecoded = 0;
    bool fellBackTo9600 = false;
    bool reopenFailed = false;  // the last step's; no step follows it
    int requestsSent = 0;
};

// "BaudRate : 57600bps"
std::string baudRateText(int baud, TextLookup lookup = untranslated);

// True when the fallback to 9600 baud is due: at 57600, more than 4000 ms since the last
// data frame and less than 20000 ms since connecting.
bool baudFallbackDue(const ConverterRecord& record, int baud, std::int64_t nowMicroseconds);

// One link step: the baud fallback, at most one frame in, at most one request out.
LinkStepResult Update_RS232_State_Machine(ConverterRecord& record, LinkContext& link);

// The reception tick's body: link steps one after another while the previous one took
// bytes and bytes remain, at most `maxSteps`, and none after a failed reopen. `onStep`, when given, sees every step.
ReceptionTickResult runReceptionTick(ConverterRecord& record, LinkContext& link, int maxSteps = 64,
                                     const std::function<void(const LinkStepResult&)>& onStep = {});

}  // namespace qm03
