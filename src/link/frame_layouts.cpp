#include "link/frame_layouts.h"

#include <algorithm>
#include <array>

namespace qm03 {

namespace {

using enum FieldWidth;
using enum FieldRule;

constexpr FieldSlot type0[] = {
    {QM03_FIELD(SOU_FHydroUS), 2, Word},
    {QM03_FIELD(SOU_VHydroUS), 4, Word},
    {QM03_FIELD(SOU_CdeHydroUC), 6, Byte},
    {QM03_FIELD(SOU_PBusTheoriqueUS), 7, Word},
};

// Versions 1 and 2 share the offsets; only version 2 has the b9 that the rules read.
constexpr FieldSlot type1[] = {
    {QM03_FIELD(SOU_VBusUL), 2, Word, Bit17FromB9High},
    {QM03_FIELD(SOU_IBusUS), 4, Word},
    {QM03_FIELD(SOU_SourceActiveUC), 6, Byte},
    {QM03_FIELD(SOU_PBusUS), 7, Word},
};

constexpr FieldSlot type2[] = {
    {QM03_FIELD(SOU_VPanneauUL), 2, Word, Bit17FromB9Bit0},
    {QM03_FIELD(SOU_CdePanneauUC), 4, Byte},
    {QM03_FIELD(CHA_ConsigneVbusUL), 5, Word, Bit17FromB9High},
    {QM03_FIELD(SOU_DispersionPBusUS), 7, Word},
};

constexpr FieldSlot type3[] = {
    {QM03_FIELD(CHA_PWMFbIn1US), 2, Word, DoubledUnderV2},
    {QM03_FIELD(CHA_PWMFbOut1US), 4, Word},
    {QM03_FIELD(CHA_PWMMonOut1US), 6, Word},
    {QM03_FIELD(CHA_VMonOut1US), 8, Word},
};

constexpr FieldSlot type4[] = {
    {QM03_FIELD(CHA_PWMFbIn2US), 2, Word, DoubledUnderV2},
    {QM03_FIELD(CHA_PWMFbOut2US), 4, Word},
    {QM03_FIELD(CHA_PWMMonOut2US), 6, Word},
    {QM03_FIELD(CHA_VMonOut2US), 8, Word},
};

constexpr FieldSlot type5[] = {
    {QM03_FIELD(CHA_VChargeBatt1US), 2, Word},
    {QM03_FIELD(CHA_VChargeBatt2US), 4, Word},
    {QM03_FIELD(CHA_IChargeBatt1US), 6, Word},
    {QM03_FIELD(CHA_IChargeBatt2US), 8, Word},
};

constexpr FieldSlot type6[] = {
    {QM03_FIELD(CHA_SignauxSRVOUC), 2, Byte},
    {QM03_FIELD(SOU_TypeBatterieUC), 3, Byte},
    {QM03_FIELD(SYS_TBoitierUS), 4, Word},
    {QM03_FIELD(SYS_Calib14US), 6, Word},
    {QM03_FIELD(SYS_Calib34US), 8, Word},
};

constexpr FieldSlot type7[] = {
    {QM03_FIELD(CHA_VChargeUS), 2, Word},
    {QM03_FIELD(CHA_VDebutChargeUS), 4, Word},
    {QM03_FIELD(CHA_CompteurChargeUS), 6, Word},
    {QM03_FIELD(CHA_CdeChargeurUC), 8, Byte},
    {QM03_FIELD(CHA_ChargeMonitorUC), 9, Byte},
};

constexpr FieldSlot type8[] = {
    {FieldRef::fault(0), 2, Byte},
    {FieldRef::fault(1), 3, Byte},
    {FieldRef::fault(2), 4, Byte},
    {FieldRef::fault(3), 5, Byte},
    {FieldRef::fault(4), 6, Byte},
    {FieldRef::fault(5), 7, Byte},
    {QM03_FIELD(COM_EtatLEDChargeUC), 8, Byte},
    {QM03_FIELD(DEF_DefautAlarmeLedUC), 9, Byte},
};

// Offsets do not depend on N: with N = 7, b9 is the frame's 0x0A and is read as it
// stands. Types 1 and 2 with N = 16 have no layout and write nothing.
constexpr FrameLayout layouts[] = {
    {0, anyDataLength, {}, false, type0},
    {1, 7, "V1", false, type1},
    {1, 8, "V2", true, type1},
    {2, 7, "V1", false, type2},
    {2, 8, "V2", true, type2},
    {3, anyDataLength, {}, false, type3},
    {4, anyDataLength, {}, false, type4},
    {5, anyDataLength, {}, false, type5},
    {6, anyDataLength, {}, false, type6},
    {7, anyDataLength, {}, false, type7},
    {8, anyDataLength, {}, false, type8},
};

constexpr std::size_t telemetryFieldCount = 42;

constexpr std::array<FieldRef, telemetryFieldCount> distinctFields() {
    std::array<FieldRef, telemetryFieldCount> fields{};
    std::size_t count = 0;
    for (const FrameLayout& layout : layouts) {
        for (const FieldSlot& slot : layout.fields) {
            if (std::find(fields.begin(), fields.begin() + count, slot.field) != fields.begin() + count) continue;
            if (count == fields.size()) throw "more telemetry fields in the layouts than the record has";
            fields[count++] = slot.field;
        }
    }
    if (count != fields.size()) throw "a telemetry field is missing from the layouts";
    return fields;
}

constexpr std::array<FieldRef, telemetryFieldCount> fieldsInTableOrder = distinctFields();

}  // namespace

const FrameLayout* findFrameLayout(i64 type, i64 payloadLength) {
    for (const FrameLayout& layout : layouts) {
        if (layout.type != type) continue;
        if (layout.payloadLength == anyDataLength || layout.payloadLength == payloadLength) return &layout;
    }
    return nullptr;
}

std::span<const FieldRef> telemetryFields() { return fieldsInTableOrder; }

}  // namespace qm03
