#include <gtest/gtest.h>

#include "link/record.h"
#include "link/requests.h"

namespace qm03 {
namespace {

TEST(ConverterRecord, StartsAtDefaults) {
    const ConverterRecord r;
    EXPECT_EQ(r.ProtocoleVersion, "V2");
    EXPECT_EQ(r.TrameBuffer.size(), 61u);
    EXPECT_EQ(r.TrameBufferEmission.size(), 41u);
    EXPECT_EQ(r.DEF_DefautUC.size(), 6u);
    EXPECT_FALSE(r.emissionRequest);
    EXPECT_EQ(r.SOU_VBusUL, 0);
    EXPECT_EQ(r.U_in, 0.0);
}

TEST(SettingsMirror, AddressMap) {
    struct Case {
        const char* name;
        int address;
        i64 ConverterRecord::*field;
    } cases[] = {
        {"first address: serial number", 29, &ConverterRecord::SYS_NoEnsembleUS},
        {"33", 33, &ConverterRecord::CHA_IChargeBattMaxUS},
        {"41", 41, &ConverterRecord::CHA_VAbsCharge12VUS},
        {"78: firmware version", 78, &ConverterRecord::SYS_Version},
        {"85: last of the run", 85, &ConverterRecord::CHA_VDecharge48VUS},
        {"98: protocol RS485", 98, &ConverterRecord::COM_protocoleRS485},
    };
    for (const auto& c : cases) {
        ConverterRecord r;
        EXPECT_TRUE(storeSetting(r, c.address, 1234)) << c.name;
        EXPECT_EQ(r.*c.field, 1234) << c.name;
        EXPECT_EQ(settingValue(r, c.address), 1234) << c.name;
    }
}

TEST(SettingsMirror, ServoFields) {
    ConverterRecord r;
    EXPECT_TRUE(storeSetting(r, 99, 7));
    EXPECT_TRUE(storeSetting(r, 118, 8));
    EXPECT_TRUE(storeSetting(r, 120, 9));
    EXPECT_TRUE(storeSetting(r, 121, 65535));
    EXPECT_EQ(r.SER_ModeRegul, 7);
    EXPECT_EQ(r.SER_internal_Kd, 8);
    EXPECT_EQ(r.SER_PID_Kfp, 9);
    EXPECT_EQ(r.SER_PID_Kfi, 65535);
}

TEST(SettingsMirror, AddressesWithoutFieldChangeNothing) {
    for (int address : {-1, 0, 28, 86, 97, 119, 122, 255, 100000}) {
        ConverterRecord r;
        const ConverterRecord before = r;
        EXPECT_FALSE(storeSetting(r, address, 5)) << address;
        EXPECT_FALSE(settingValue(r, address).has_value()) << address;
        EXPECT_EQ(r.SYS_NoEnsembleUS, before.SYS_NoEnsembleUS);
    }
}

TEST(StopDataConverter, MarksEveryTelemetryFieldButNotSettingsOrLink) {
    ConverterRecord r;
    r.SYS_Version = 123;
    r.timeLastDataQM = 77;
    stopDataConverter(r);
    for (i64 v : {r.SOU_FHydroUS, r.SOU_VHydroUS, r.SOU_CdeHydroUC, r.SOU_PBusTheoriqueUS, r.SOU_VBusUL,
                  r.SOU_IBusUS, r.SOU_SourceActiveUC, r.SOU_PBusUS, r.SOU_VPanneauUL, r.SOU_CdePanneauUC,
                  r.CHA_ConsigneVbusUL, r.SOU_DispersionPBusUS, r.CHA_PWMFbIn1US, r.CHA_PWMFbOut1US,
                  r.CHA_PWMMonOut1US, r.CHA_VMonOut1US, r.CHA_PWMFbIn2US, r.CHA_PWMFbOut2US,
                  r.CHA_PWMMonOut2US, r.CHA_VMonOut2US, r.CHA_VChargeBatt1US, r.CHA_VChargeBatt2US,
                  r.CHA_IChargeBatt1US, r.CHA_IChargeBatt2US, r.CHA_SignauxSRVOUC, r.SOU_TypeBatterieUC,
                  r.SYS_TBoitierUS, r.SYS_Calib14US, r.SYS_Calib34US, r.CHA_VChargeUS, r.CHA_VDebutChargeUS,
                  r.CHA_CompteurChargeUS, r.CHA_CdeChargeurUC, r.CHA_ChargeMonitorUC, r.COM_EtatLEDChargeUC,
                  r.DEF_DefautAlarmeLedUC}) {
        EXPECT_EQ(v, -1);
    }
    for (i64 v : r.DEF_DefautUC) EXPECT_EQ(v, -1);
    EXPECT_EQ(r.SYS_Version, 123);
    EXPECT_EQ(r.timeLastDataQM, 77);
    EXPECT_EQ(r.ProtocoleVersion, "V2");
}

TEST(Requests, ReadAndWriteFrames) {
    ConverterRecord r;
    lectureEEPROM(r, 29);
    EXPECT_EQ(r.TrameBufferEmissionSize, 4);
    EXPECT_TRUE(check_emissionRequest(r));
    EXPECT_EQ((std::vector<i64>(r.TrameBufferEmission.begin(), r.TrameBufferEmission.begin() + 4)),
              (std::vector<i64>{29, 0, 10, 13}));

    struct Case {
        const char* name;
        i64 value;
        std::vector<i64> expected;
    } cases[] = {
        {"14400", 14400, {41, 2, 56, 64, 10, 13}},
        {"70000 keeps the low 16 bits (4464)", 70000, {41, 2, 17, 112, 10, 13}},
        {"-1 goes out as 65535", -1, {41, 2, 255, 255, 10, 13}},
        {"0", 0, {41, 2, 0, 0, 10, 13}},
    };
    for (const auto& c : cases) {
        ConverterRecord w;
        ecritureEEPROM(w, 41, c.value);
        EXPECT_EQ(w.TrameBufferEmissionSize, 6) << c.name;
        EXPECT_TRUE(w.emissionRequest) << c.name;
        EXPECT_EQ((std::vector<i64>(w.TrameBufferEmission.begin(), w.TrameBufferEmission.begin() + 6)), c.expected)
            << c.name;
    }
}

}  // namespace
}  // namespace qm03
