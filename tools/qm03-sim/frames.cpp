/*
 * Encodes the bytes the converter puts on the line. A fixed table gives each data frame type its
 * fields and byte widths. encodeDataFrame writes the type, the payload length, the fields high
 * byte first, the version 2 extra byte, and then LF CR. garble and junkBurst produce line noise
 * that never contains LF, so a receiver splitting on LF never finds a frame end in it.
 */
#include "frames.h"

#include <array>

namespace qm03sim {
namespace {

struct Slot {
    Field field;
    int width;  // bytes on the wire, high byte first
};

struct Layout {
    // Number of used entries in slots; the entries after them are ignored.
    int slotCount;
    std::array<Slot, 8> slots;
};

// Payload of each data frame type from b2 on, in wire order.
const std::array<Layout, kDataFrameTypes> kLayouts{{
    {4, {{{Field::SOU_FHydroUS, 2}, {Field::SOU_VHydroUS, 2}, {Field::SOU_CdeHydroUC, 1},
          {Field::SOU_PBusTheoriqueUS, 2}}}},
    {4, {{{Field::SOU_VBusUL, 2}, {Field::SOU_IBusUS, 2}, {Field::SOU_SourceActiveUC, 1}, {Field::SOU_PBusUS, 2}}}},
    {4, {{{Field::SOU_VPanneauUL, 2}, {Field::SOU_CdePanneauUC, 1}, {Field::CHA_ConsigneVbusUL, 2},
          {Field::SOU_DispersionPBusUS, 2}}}},
    {4, {{{Field::CHA_PWMFbIn1US, 2}, {Field::CHA_PWMFbOut1US, 2}, {Field::CHA_PWMMonOut1US, 2},
          {Field::CHA_VMonOut1US, 2}}}},
    {4, {{{Field::CHA_PWMFbIn2US, 2}, {Field::CHA_PWMFbOut2US, 2}, {Field::CHA_PWMMonOut2US, 2},
          {Field::CHA_VMonOut2US, 2}}}},
    {4, {{{Field::CHA_VChargeBatt1US, 2}, {Field::CHA_VChargeBatt2US, 2}, {Field::CHA_IChargeBatt1US, 2},
          {Field::CHA_IChargeBatt2US, 2}}}},
    {5, {{{Field::CHA_SignauxSRVOUC, 1}, {Field::SOU_TypeBatterieUC, 1}, {Field::SYS_TBoitierUS, 2},
          {Field::SYS_Calib14US, 2}, {Field::SYS_Calib34US, 2}}}},
    {5, {{{Field::CHA_VChargeUS, 2}, {Field::CHA_VDebutChargeUS, 2}, {Field::CHA_CompteurChargeUS, 2},
          {Field::CHA_CdeChargeurUC, 1}, {Field::CHA_ChargeMonitorUC, 1}}}},
    {8, {{{Field::DEF_DefautUC_0, 1}, {Field::DEF_DefautUC_1, 1}, {Field::DEF_DefautUC_2, 1},
          {Field::DEF_DefautUC_3, 1}, {Field::DEF_DefautUC_4, 1}, {Field::DEF_DefautUC_5, 1},
          {Field::COM_EtatLEDChargeUC, 1}, {Field::DEF_DefautAlarmeLedUC, 1}}}},
}};

// Bit 16: the 17th bit of the UL fields, which two wire bytes cannot carry.
std::uint8_t bit17(std::uint32_t value) { return static_cast<std::uint8_t>((value >> 16) & 1U); }

}  // namespace

Bytes encodeDataFrame(int type, const Telemetry& values, int protocolVersion) {
    // The second byte is a placeholder until the payload length is known.
    Bytes frame{static_cast<std::uint8_t>(type), 0};
    // at throws std::out_of_range for a type outside 0 to 8.
    const Layout& layout = kLayouts.at(static_cast<std::size_t>(type));
    for (int i = 0; i < layout.slotCount; ++i) {
        const Slot& slot = layout.slots[static_cast<std::size_t>(i)];
        const std::uint32_t v = at(values, slot.field);
        // One-byte slots send only the low byte, so higher bits are dropped.
        if (slot.width == 2) frame.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        frame.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    // Type 1 carries SOU_VBusUL's 17th bit in bit 1. Type 2 carries CHA_ConsigneVbusUL's in bit 1
    // and SOU_VPanneauUL's in bit 0.
    if (protocolVersion >= 2 && type == 1) {
        frame.push_back(static_cast<std::uint8_t>(bit17(at(values, Field::SOU_VBusUL)) << 1));
    } else if (protocolVersion >= 2 && type == 2) {
        frame.push_back(static_cast<std::uint8_t>((bit17(at(values, Field::CHA_ConsigneVbusUL)) << 1) |
                                                  bit17(at(values, Field::SOU_VPanneauUL))));
    }
    // Counts payload bytes only. Type 0 has 2+2+1+2 = 7, so its frame is 11 bytes with LF CR;
    // version 2 type 1 has 8.
    frame[1] = static_cast<std::uint8_t>(frame.size() - 2);
    frame.push_back(kLf);
    frame.push_back(kCr);
    return frame;
}

Bytes encodeSettingsResponse(std::uint8_t address, std::uint16_t value) {
    // Example: value 40000 (0x9C40) at address 33 gives 21 02 9C 40 0A 0D.
    return {address, 2, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF), kLf, kCr};
}

Bytes garble(const Bytes& frame) {
    Bytes out;
    out.reserve(frame.size());
    for (std::uint8_t b : frame) {
        // Bits shifted and smeared as a UART sampling at the wrong rate would see them.
        auto g = static_cast<std::uint8_t>(((b << 3) | (b >> 5)) ^ 0xA5);
        // Rotating left by three and then XORing gives one output byte per input byte; an output
        // equal to LF becomes 0xFA.
        out.push_back(g == kLf ? 0xFA : g);
    }
    return out;
}

Bytes junkBurst(std::mt19937& rng, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes out;
    out.reserve(length);
    while (out.size() < length) {
        auto b = static_cast<std::uint8_t>(byte(rng));
        // LF draws are discarded and redrawn, so the burst still reaches exactly `length` bytes.
        if (b != kLf) out.push_back(b);
    }
    return out;
}

}  // namespace qm03sim
