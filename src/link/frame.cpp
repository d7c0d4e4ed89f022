#include "link/frame.h"

#include <algorithm>

namespace qm03 {

std::size_t terminatorPosition(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0x0A && bytes[i + 1] == 0x0D) return i + 1;
    }
    return 0;
}

bool isKnownPayloadLength(std::int64_t length) {
    return length == 0 || length == 2 || length == 7 || length == 8 || length == 16;
}

namespace {

// A complete frame of payload 2, 7, 8 or 16 at the head of the queue has its 0x0A at N + 3.
bool frameAtHead(std::size_t terminator) {
    return terminator == 5 || terminator == 10 || terminator == 11 || terminator == 19;
}

// A byte that is not there reads as 0; reading never waits.
std::int64_t takeByte(ByteQueue& queue, std::size_t& taken) {
    const auto bytes = queue.take(1);
    taken += bytes.size();
    return bytes.empty() ? 0 : bytes.front();
}

}  // namespace

std::size_t extractHeader(ConverterRecord& record, ByteQueue& queue, std::size_t terminator, FrameLog& log) {
    std::size_t taken = 0;
    if (frameAtHead(terminator)) {
        record.TrameBuffer[0] = takeByte(queue, taken);
        record.TrameBuffer[1] = takeByte(queue, taken);
        if (isKnownPayloadLength(record.TrameBuffer[1])) {
            record.TrameBufferSize = record.TrameBuffer[1] + 4;
            record.StatutRS232 = 2;
        }
    } else if (queue.bytesAvailable() > 20) {
        const auto discarded = queue.take(queue.bytesAvailable());
        taken = discarded.size();
        log.putAtTop(discardedBytesEntry(discarded, static_cast<long>(terminator) - 1));
    }
    return taken;
}

std::size_t extractRest(ConverterRecord& record, ByteQueue& queue) {
    std::size_t taken = 0;
    // The size comes from a known payload length (at most 20); the bound is a guard.
    const auto end = std::min<std::int64_t>(record.TrameBufferSize, static_cast<std::int64_t>(record.TrameBuffer.size()));
    for (std::int64_t i = 2; i < end; ++i) record.TrameBuffer[static_cast<std::size_t>(i)] = takeByte(queue, taken);
    record.StatutRS232 = 3;
    return taken;
}

namespace {

// bK:bL, high byte first.
std::int64_t word(const ConverterRecord& r, std::size_t high) {
    return r.TrameBuffer[high] * 256 + r.TrameBuffer[high + 1];
}

void decodeData(ConverterRecord& r) {
    const auto& b = r.TrameBuffer;
    const std::int64_t length = b[1];
    switch (b[0]) {
    case 0:
        r.SOU_FHydroUS = word(r, 2);
        r.SOU_VHydroUS = word(r, 4);
        r.SOU_CdeHydroUC = b[6];
        r.SOU_PBusTheoriqueUS = word(r, 7);
        break;
    case 1:
        if (length == 16) break;
        r.ProtocoleVersion = length == 7 ? "V1" : "V2";
        r.SOU_VBusUL = word(r, 2);
        if (length == 8) r.SOU_VBusUL += (b[9] >> 1) * 65536;
        r.SOU_IBusUS = word(r, 4);
        r.SOU_SourceActiveUC = b[6];
        r.SOU_PBusUS = word(r, 7);
        break;
    case 2:
        if (length == 16) break;
        r.ProtocoleVersion = length == 7 ? "V1" : "V2";
        r.SOU_VPanneauUL = word(r, 2);
        r.SOU_CdePanneauUC = b[4];
        r.CHA_ConsigneVbusUL = word(r, 5);
        r.SOU_DispersionPBusUS = word(r, 7);
        if (length == 8) {
            r.SOU_VPanneauUL += (b[9] & 1) * 65536;
            r.CHA_ConsigneVbusUL += (b[9] >> 1) * 65536;
        }
        break;
    case 3:
        r.CHA_PWMFbIn1US = word(r, 2) * (r.ProtocoleVersion == "V2" ? 2 : 1);
        r.CHA_PWMFbOut1US = word(r, 4);
        r.CHA_PWMMonOut1US = word(r, 6);
        r.CHA_VMonOut1US = word(r, 8);
        break;
    case 4:
        r.CHA_PWMFbIn2US = word(r, 2) * (r.ProtocoleVersion == "V2" ? 2 : 1);
        r.CHA_PWMFbOut2US = word(r, 4);
        r.CHA_PWMMonOut2US = word(r, 6);
        r.CHA_VMonOut2US = word(r, 8);
        break;
    case 5:
        r.CHA_VChargeBatt1US = word(r, 2);
        r.CHA_VChargeBatt2US = word(r, 4);
        r.CHA_IChargeBatt1US = word(r, 6);
        r.CHA_IChargeBatt2US = word(r, 8);
        break;
    case 6:
        r.CHA_SignauxSRVOUC = b[2];
        r.SOU_TypeBatterieUC = b[3];
        r.SYS_TBoitierUS = word(r, 4);
        r.SYS_Calib14US = word(r, 6);
        r.SYS_Calib34US = word(r, 8);
        break;
    case 7:
        r.CHA_VChargeUS = word(r, 2);
        r.CHA_VDebutChargeUS = word(r, 4);
        r.CHA_CompteurChargeUS = word(r, 6);
        r.CHA_CdeChargeurUC = b[8];
        r.CHA_ChargeMonitorUC = b[9];
        break;
    case 8:
        for (std::size_t i = 0; i < r.DEF_DefautUC.size(); ++i) r.DEF_DefautUC[i] = b[2 + i];
        r.COM_EtatLEDChargeUC = b[8];
        r.DEF_DefautAlarmeLedUC = b[9];
        break;
    default:
        break;  // types 9 and above: the time stamp alone
    }
}

}  // namespace

void decodeTrameRS232(ConverterRecord& record, std::int64_t nowMilliseconds) {
    const std::int64_t length = record.TrameBuffer[1];
    if (length == 7 || length == 8 || length == 16) {
        record.timeLastDataQM = nowMilliseconds;
        decodeData(record);
    } else if (length == 2) {
        storeSetting(record, static_cast<int>(record.TrameBuffer[0]), word(record, 2));
    }
}

}  // namespace qm03
