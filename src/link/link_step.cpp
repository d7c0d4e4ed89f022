#include "link/link_step.h"

#include <algorithm>
#include <span>

namespace qm03 {

std::string baudRateText(int baud, TextLookup lookup) {
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "BaudRate : %1bps")), {std::to_string(baud)});
}

bool baudFallbackDue(const ConverterRecord& record, int baud, std::int64_t nowMicroseconds) {
    const std::int64_t nowMs = nowMicroseconds / 1000;
    // trunc(us / 1000 - connectionTime), the difference taken before truncating.
    const std::int64_t sinceConnect = (nowMicroseconds - record.connectionTime * 1000) / 1000;
    return baud == 57600 && nowMs - record.timeLastDataQM > 4000 && sinceConnect < 20000;
}

namespace {

void sendPendingRequest(ConverterRecord& record, LinkContext& link) {
    auto& frame = record.TrameBufferEmission;
    // Element 1 is the payload length; never send past the transmit buffer.
    record.TrameBufferEmissionSize =
        std::clamp<std::int64_t>(frame[1] + 4, 0, static_cast<std::int64_t>(frame.size()));
    const auto size = static_cast<std::size_t>(record.TrameBufferEmissionSize);
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(frame[i] & 0xFF);
    link.port.send(bytes);
    link.frameLog.putAtTop(sentFrameEntry(std::span(frame.data(), size)));
    record.emissionRequest = false;
    record.StatutRS232 = 0;
}

}  // namespace

LinkStepResult Update_RS232_State_Machine(ConverterRecord& record, LinkContext& link) {
    LinkStepResult result;
    if (baudFallbackDue(record, link.port.baudRate(), link.clock.microseconds())) {
        if (!link.port.reopenAt(9600)) {
            result.reopenFailed = true;
            return result;
        }
        result.fellBackTo9600 = true;
    }

    const std::size_t terminator = terminatorPosition(link.port.peekAll());

    if (record.StatutRS232 == 0) result.bytesTaken += extractHeader(record, link.port, terminator, link.frameLog);
    if (record.StatutRS232 == 2) result.bytesTaken += extractRest(record, link.port);
    if (record.StatutRS232 == 3) {
        const std::int64_t nowUs = link.clock.microseconds();
        decodeTrameRS232(record, nowUs / 1000);
        result.frameDecoded = true;
        result.frameType = record.TrameBuffer[0];
        result.payloadLength = record.TrameBuffer[1];
        if (link.logReceivedFrames) {
            const auto size = static_cast<std::size_t>(record.TrameBufferSize);
            const double sinceData = static_cast<double>(nowUs) / 1000.0 - static_cast<double>(record.timeLastDataQM);
            link.frameLog.putAtTop(receivedFrameEntry(std::span(record.TrameBuffer.data(), size), sinceData));
        }
        record.StatutRS232 = 4;
    }
    if (record.StatutRS232 == 4) record.StatutRS232 = record.emissionRequest ? 5 : 0;
    if (record.StatutRS232 == 5) {
        sendPendingRequest(record, link);
        result.requestSent = true;
    }
    return result;
}

ReceptionTickResult runReceptionTick(ConverterRecord& record, LinkContext& link, int maxSteps,
                                     const std::function<void(const LinkStepResult&)>& onStep) {
    ReceptionTickResult tick;
    while (tick.steps < maxSteps) {
        ++tick.steps;
        const LinkStepResult step = Update_RS232_State_Machine(record, link);
        if (onStep) onStep(step);
        tick.framesDecoded += step.frameDecoded ? 1 : 0;
        tick.fellBackTo9600 = tick.fellBackTo9600 || step.fellBackTo9600;
        tick.requestsSent += step.requestSent ? 1 : 0;
        if (step.reopenFailed) {
            tick.reopenFailed = true;
            break;
        }
        if (step.bytesTaken == 0 || link.port.bytesAvailable() == 0) break;
    }
    return tick;
}

}  // namespace qm03
