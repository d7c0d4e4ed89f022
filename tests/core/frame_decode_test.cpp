#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "link/frame_layouts.h"
#include "link/requests.h"

namespace qm03 {
namespace {

// Every telemetry field, written out here rather than taken from the code under test.
const FieldRef kTelemetry[] = {
    QM03_FIELD(SOU_FHydroUS),       QM03_FIELD(SOU_VHydroUS),         QM03_FIELD(SOU_CdeHydroUC),
    QM03_FIELD(SOU_PBusTheoriqueUS), QM03_FIELD(SOU_VBusUL),          QM03_FIELD(SOU_IBusUS),
    QM03_FIELD(SOU_SourceActiveUC), QM03_FIELD(SOU_PBusUS),           QM03_FIELD(SOU_VPanneauUL),
    QM03_FIELD(SOU_CdePanneauUC),   QM03_FIELD(CHA_ConsigneVbusUL),   QM03_FIELD(SOU_DispersionPBusUS),
    QM03_FIELD(CHA_PWMFbIn1US),     QM03_FIELD(CHA_PWMFbOut1US),      QM03_FIELD(CHA_PWMMonOut1US),
    QM03_FIELD(CHA_VMonOut1US),     QM03_FIELD(CHA_PWMFbIn2US),       QM03_FIELD(CHA_PWMFbOut2US),
    QM03_FIELD(CHA_PWMMonOut2US),   QM03_FIELD(CHA_VMonOut2US),       QM03_FIELD(CHA_VChargeBatt1US),
    QM03_FIELD(CHA_VChargeBatt2US), QM03_FIELD(CHA_IChargeBatt1US),   QM03_FIELD(CHA_IChargeBatt2US),
    QM03_FIELD(CHA_SignauxSRVOUC),  QM03_FIELD(SOU_TypeBatterieUC),   QM03_FIELD(SYS_TBoitierUS),
    QM03_FIELD(SYS_Calib14US),      QM03_FIELD(SYS_Calib34US),        QM03_FIELD(CHA_VChargeUS),
    QM03_FIELD(CHA_VDebutChargeUS), QM03_FIELD(CHA_CompteurChargeUS), QM03_FIELD(CHA_CdeChargeurUC),
    QM03_FIELD(CHA_ChargeMonitorUC), FieldRef::fault(0),              FieldRef::fault(1),
    FieldRef::fault(2),             FieldRef::fault(3),               FieldRef::fault(4),
    FieldRef::fault(5),             QM03_FIELD(COM_EtatLEDChargeUC),  QM03_FIELD(DEF_DefautAlarmeLedUC),
};

TEST(TelemetryFields, AllFortyTwoInTableOrderWithTheirNames) {
    const auto fields = telemetryFields();
    ASSERT_EQ(fields.size(), std::size(kTelemetry));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i], kTelemetry[i]) << "position " << i << ": " << fields[i].name;
        EXPECT_EQ(fields[i].name, kTelemetry[i].name) << "position " << i;
    }
    EXPECT_EQ(fields[4].name, "SOU_VBusUL");
    EXPECT_EQ(fields[37].name, "DEF_DefautUC[3]");
}

TEST(FieldRef, ReadsAndWritesItsOwnFieldOnly) {
    ConverterRecord r;
    FieldRef::fault(3).write(r, 33);
    QM03_FIELD(SOU_VBusUL).write(r, 70536);
    EXPECT_EQ(r.DEF_DefautUC, (std::array<i64, 6>{0, 0, 0, 33, 0, 0}));
    EXPECT_EQ(r.SOU_VBusUL, 70536);
    EXPECT_EQ(FieldRef::fault(3).read(r), 33);
    EXPECT_EQ(QM03_FIELD(SOU_VBusUL).read(r), 70536);
    EXPECT_EQ(QM03_FIELD(SOU_IBusUS).read(r), 0);
    EXPECT_NE(FieldRef::fault(3), FieldRef::fault(4));
    EXPECT_NE(QM03_FIELD(SOU_VBusUL), FieldRef::fault(0));
}

// Payload bytes distinct in every position, b2 to b9. b9 = 0x07 has both low bits set
// and (b9 >> 1) = 3 differs from (b9 AND 1) = 1, so each 17th-bit rule shows which it read.
constexpr int kB2 = 0x21, kB3 = 0x32, kB4 = 0x43, kB5 = 0x54, kB6 = 0x65, kB7 = 0x76, kB8 = 0x87, kB9 = 0x07;

std::vector<int> frameOf(int type, int length) {
    std::vector<int> frame{type, length};
    const int payload[] = {kB2, kB3, kB4, kB5, kB6, kB7, kB8, kB9};
    for (int i = 0; i < length; ++i) frame.push_back(i < 8 ? payload[i] : 0xE0 + i);
    frame.push_back(0x0A);
    frame.push_back(0x0D);
    return frame;
}

struct Written {
    FieldRef field;
    i64 value;
};

struct DecodeCase {
    const char* name;
    std::vector<int> frame;
    const char* versionBefore;
    const char* versionAfter;
    std::vector<Written> written;  // every other telemetry field keeps the sentinel
};

constexpr i64 kSentinel = -7;
constexpr i64 k17 = 65536;

const DecodeCase kDecodeCases[] = {
    {"type 0", frameOf(0, 8), "V1", "V1",
     {{QM03_FIELD(SOU_FHydroUS), 0x2132}, {QM03_FIELD(SOU_VHydroUS), 0x4354},
      {QM03_FIELD(SOU_CdeHydroUC), 0x65}, {QM03_FIELD(SOU_PBusTheoriqueUS), 0x7687}}},
    {"type 1, N = 7: version 1, b9 is the terminator and adds nothing", frameOf(1, 7), "V2", "V1",
     {{QM03_FIELD(SOU_VBusUL), 0x2132}, {QM03_FIELD(SOU_IBusUS), 0x4354},
      {QM03_FIELD(SOU_SourceActiveUC), 0x65}, {QM03_FIELD(SOU_PBusUS), 0x7687}}},
    {"type 1, N = 8: version 2, bus 17th bit from b9 >> 1", frameOf(1, 8), "V1", "V2",
     {{QM03_FIELD(SOU_VBusUL), 3 * k17 + 0x2132}, {QM03_FIELD(SOU_IBusUS), 0x4354},
      {QM03_FIELD(SOU_SourceActiveUC), 0x65}, {QM03_FIELD(SOU_PBusUS), 0x7687}}},
    {"type 1, N = 16: time stamp only, version kept", frameOf(1, 16), "V1", "V1", {}},
    {"type 2, N = 7: version 1, no 17th bits", frameOf(2, 7), "V2", "V1",
     {{QM03_FIELD(SOU_VPanneauUL), 0x2132}, {QM03_FIELD(SOU_CdePanneauUC), 0x43},
      {QM03_FIELD(CHA_ConsigneVbusUL), 0x5465}, {QM03_FIELD(SOU_DispersionPBusUS), 0x7687}}},
    {"type 2, N = 8: panel from b9 AND 1, set-point from b9 >> 1", frameOf(2, 8), "V1", "V2",
     {{QM03_FIELD(SOU_VPanneauUL), 1 * k17 + 0x2132}, {QM03_FIELD(SOU_CdePanneauUC), 0x43},
      {QM03_FIELD(CHA_ConsigneVbusUL), 3 * k17 + 0x5465}, {QM03_FIELD(SOU_DispersionPBusUS), 0x7687}}},
    {"type 2, N = 16: time stamp only, version kept", frameOf(2, 16), "V2", "V2", {}},
    {"type 3 under V2: PWMFbIn1 doubled", frameOf(3, 8), "V2", "V2",
     {{QM03_FIELD(CHA_PWMFbIn1US), 2 * 0x2132}, {QM03_FIELD(CHA_PWMFbOut1US), 0x4354},
      {QM03_FIELD(CHA_PWMMonOut1US), 0x6576}, {QM03_FIELD(CHA_VMonOut1US), 0x8707}}},
    {"type 3 under V1: PWMFbIn1 as sent", frameOf(3, 8), "V1", "V1",
     {{QM03_FIELD(CHA_PWMFbIn1US), 0x2132}, {QM03_FIELD(CHA_PWMFbOut1US), 0x4354},
      {QM03_FIELD(CHA_PWMMonOut1US), 0x6576}, {QM03_FIELD(CHA_VMonOut1US), 0x8707}}},
    {"type 3, N = 7: b9 is the frame's 0x0A", frameOf(3, 7), "V1", "V1",
     {{QM03_FIELD(CHA_PWMFbIn1US), 0x2132}, {QM03_FIELD(CHA_PWMFbOut1US), 0x4354},
      {QM03_FIELD(CHA_PWMMonOut1US), 0x6576}, {QM03_FIELD(CHA_VMonOut1US), 0x870A}}},
    {"type 4 under V2: PWMFbIn2 doubled", frameOf(4, 8), "V2", "V2",
     {{QM03_FIELD(CHA_PWMFbIn2US), 2 * 0x2132}, {QM03_FIELD(CHA_PWMFbOut2US), 0x4354},
      {QM03_FIELD(CHA_PWMMonOut2US), 0x6576}, {QM03_FIELD(CHA_VMonOut2US), 0x8707}}},
    {"type 4 under V1: PWMFbIn2 as sent", frameOf(4, 8), "V1", "V1",
     {{QM03_FIELD(CHA_PWMFbIn2US), 0x2132}, {QM03_FIELD(CHA_PWMFbOut2US), 0x4354},
      {QM03_FIELD(CHA_PWMMonOut2US), 0x6576}, {QM03_FIELD(CHA_VMonOut2US), 0x8707}}},
    {"type 5", frameOf(5, 8), "V2", "V2",
     {{QM03_FIELD(CHA_VChargeBatt1US), 0x2132}, {QM03_FIELD(CHA_VChargeBatt2US), 0x4354},
      {QM03_FIELD(CHA_IChargeBatt1US), 0x6576}, {QM03_FIELD(CHA_IChargeBatt2US), 0x8707}}},
    {"type 5, N = 16: the same offsets", frameOf(5, 16), "V2", "V2",
     {{QM03_FIELD(CHA_VChargeBatt1US), 0x2132}, {QM03_FIELD(CHA_VChargeBatt2US), 0x4354},
      {QM03_FIELD(CHA_IChargeBatt1US), 0x6576}, {QM03_FIELD(CHA_IChargeBatt2US), 0x8707}}},
    {"type 6: two single bytes first", frameOf(6, 8), "V2", "V2",
     {{QM03_FIELD(CHA_SignauxSRVOUC), 0x21}, {QM03_FIELD(SOU_TypeBatterieUC), 0x32},
      {QM03_FIELD(SYS_TBoitierUS), 0x4354}, {QM03_FIELD(SYS_Calib14US), 0x6576},
      {QM03_FIELD(SYS_Calib34US), 0x8707}}},
    {"type 7: two single bytes last", frameOf(7, 8), "V2", "V2",
     {{QM03_FIELD(CHA_VChargeUS), 0x2132}, {QM03_FIELD(CHA_VDebutChargeUS), 0x4354},
      {QM03_FIELD(CHA_CompteurChargeUS), 0x6576}, {QM03_FIELD(CHA_CdeChargeurUC), 0x87},
      {QM03_FIELD(CHA_ChargeMonitorUC), 0x07}}},
    {"type 8: six fault bytes, charge LED, alarm LED", frameOf(8, 8), "V2", "V2",
     {{FieldRef::fault(0), 0x21}, {FieldRef::fault(1), 0x32}, {FieldRef::fault(2), 0x43},
      {FieldRef::fault(3), 0x54}, {FieldRef::fault(4), 0x65}, {FieldRef::fault(5), 0x76},
      {QM03_FIELD(COM_EtatLEDChargeUC), 0x87}, {QM03_FIELD(DEF_DefautAlarmeLedUC), 0x07}}},
    {"type 9: time stamp only", frameOf(9, 8), "V2", "V2", {}},
    {"type 10, N = 7: time stamp only", frameOf(10, 7), "V1", "V1", {}},
};

TEST(Decoder, EveryTelemetryFieldAfterEachFrame) {
    for (const DecodeCase& c : kDecodeCases) {
        ConverterRecord r;
        for (const FieldRef& field : kTelemetry) field.write(r, kSentinel);
        r.ProtocoleVersion = c.versionBefore;
        std::copy(c.frame.begin(), c.frame.end(), r.TrameBuffer.begin());
        r.TrameBufferSize = static_cast<i64>(c.frame.size());

        decodeTrameRS232(r, 4321);

        EXPECT_EQ(r.timeLastDataQM, 4321) << c.name;
        EXPECT_EQ(r.ProtocoleVersion, c.versionAfter) << c.name;
        for (const FieldRef& field : kTelemetry) {
            i64 expected = kSentinel;
            for (const Written& w : c.written) {
                if (w.field == field) expected = w.value;
            }
            EXPECT_EQ(field.read(r), expected) << c.name << ": " << field.name;
        }
    }
}

TEST(Decoder, OtherLengthsStampNothing) {
    struct Case {
        const char* name;
        std::vector<int> frame;
    } cases[] = {
        {"N = 0, a read request's shape", {0x05, 0x00, 0x0A, 0x0D}},
        {"N = 2 is a settings response: address 5 has no field", {0x05, 0x02, 0x12, 0x34, 0x0A, 0x0D}},
    };
    for (const auto& c : cases) {
        ConverterRecord r;
        for (const FieldRef& field : kTelemetry) field.write(r, kSentinel);
        r.timeLastDataQM = 99;
        std::copy(c.frame.begin(), c.frame.end(), r.TrameBuffer.begin());
        decodeTrameRS232(r, 4321);
        EXPECT_EQ(r.timeLastDataQM, 99) << c.name;
        for (const FieldRef& field : kTelemetry) EXPECT_EQ(field.read(r), kSentinel) << c.name << ": " << field.name;
    }
}

TEST(StopDataConverter, EveryTelemetryFieldAndNothingElse) {
    ConverterRecord r;
    r.SYS_Version = 123;
    r.SER_PID_Kfi = 7;
    r.timeLastDataQM = 77;
    r.TrameBuffer[0] = 5;
    stopDataConverter(r);
    for (const FieldRef& field : kTelemetry) EXPECT_EQ(field.read(r), -1) << field.name;
    EXPECT_EQ(r.SYS_Version, 123);
    EXPECT_EQ(r.SER_PID_Kfi, 7);
    EXPECT_EQ(r.timeLastDataQM, 77);
    EXPECT_EQ(r.TrameBuffer[0], 5);
    EXPECT_EQ(r.ProtocoleVersion, "V2");
}

}  // namespace
}  // namespace qm03
