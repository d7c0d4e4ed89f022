// Where each telemetry field sits in the converter's data frames: one declarative
// table per frame type and payload length, read by the decoder, the no-data marker
// and the tests alike.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "link/record.h"

namespace qm03 {

// A telemetry field of the record, with its name as text: a plain member, or one
// element of DEF_DefautUC. Build one with QM03_FIELD(member) or FieldRef::fault(i).
struct FieldRef {
    std::string_view name;                   // "SOU_VBusUL", "DEF_DefautUC[3]"
    i64 ConverterRecord::*member = nullptr;  // null: DEF_DefautUC[faultIndex]
    std::size_t faultIndex = 0;

    static constexpr FieldRef fault(std::size_t index) {
        constexpr std::string_view names[] = {"DEF_DefautUC[0]", "DEF_DefautUC[1]", "DEF_DefautUC[2]",
                                              "DEF_DefautUC[3]", "DEF_DefautUC[4]", "DEF_DefautUC[5]"};
        return {names[index], nullptr, index};
    }

    i64 read(const ConverterRecord& record) const {
        return member ? record.*member : record.DEF_DefautUC[faultIndex];
    }
    void write(ConverterRecord& record, i64 value) const {
        (member ? record.*member : record.DEF_DefautUC[faultIndex]) = value;
    }

    // The name follows from the field, so it takes no part.
    friend constexpr bool operator==(const FieldRef& a, const FieldRef& b) {
        return a.member == b.member && a.faultIndex == b.faultIndex;
    }
};

// The member's name is spelt once, so the text cannot drift from the field.
#define QM03_FIELD(member) (::qm03::FieldRef{#member, &::qm03::ConverterRecord::member, 0})

// bK, or the word bK:bK+1 (high byte first).
enum class FieldWidth { Byte, Word };

// What is done to the bytes' value before it is stored.
enum class FieldRule {
    None,
    Bit17FromB9Bit0,    // + (b9 AND 1) x 65536, where the layout carries the 17th bits
    Bit17FromB9High,    // + (b9 >> 1) x 65536, likewise
    DoubledUnderV2,     // x 2 while ProtocoleVersion is "V2" at that moment
};

struct FieldSlot {
    FieldRef field;
    std::size_t offset;  // K of bK, counted from the frame's type byte
    FieldWidth width;
    FieldRule rule = FieldRule::None;
};

// Offset of the byte that holds the 17th bits in a version 2 frame of types 1 and 2.
inline constexpr std::size_t bit17Offset = 9;

// A layout applies to every data payload length (7, 8 and 16) unless it names one.
inline constexpr int anyDataLength = 0;

struct FrameLayout {
    int type;
    int payloadLength;                  // 7, 8, 16 or anyDataLength
    std::string_view protocolVersion;   // what the frame sets ProtocoleVersion to; empty: leaves it
    bool carriesBit17;                  // b9 holds the 17th bits: the Bit17 rules apply
    std::span<const FieldSlot> fields;  // in wire order
};

// The layout of a data frame (N = 7, 8 or 16), or null when it writes no field: types 9 and above,
// and types 1 and 2 with N = 16.
const FrameLayout* findFrameLayout(i64 type, i64 payloadLength);

// The 42 distinct telemetry fields in table order (types 0 to 8): the order of the
// raw values table and of the no-data marker.
std::span<const FieldRef> telemetryFields();

}  // namespace qm03
