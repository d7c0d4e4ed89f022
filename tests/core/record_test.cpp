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

struct SettingCase {
    int address;
    const char* field;
    i64 (*read)(const ConverterRecord&);
};

#define SETTING(address, member) \
    SettingCase { address, #member, [](const ConverterRecord& r) -> i64 { return r.member; } }

// Every address that has a field, read back through the field itself.
const SettingCase kSettings[] = {
    SETTING(29, SYS_NoEnsembleUS),
    SETTING(30, SYS_NoFilleUS),
    SETTING(31, SYS_NoPuissanceUS),
    SETTING(32, CHA_CapaciteBattUS),
    SETTING(33, CHA_IChargeBattMaxUS),
    SETTING(34, CHA_TEchSolaireMPPTUS),
    SETTING(35, CHA_IncrSolaireMPPTUS),
    SETTING(36, CHA_KPropSolaireMPPTUS),
    SETTING(37, CHA_PChargeBattMaxUS),
    SETTING(38, CHA_TempsAbsUS),
    SETTING(39, CHA_TempsChargeMaxUS),
    SETTING(40, CHA_TempsChargeMinUS),
    SETTING(41, CHA_VAbsCharge12VUS),
    SETTING(42, CHA_VAbsCharge24VUS),
    SETTING(43, CHA_VChargeCCUS),
    SETTING(44, CHA_VChargeFloat12VUS),
    SETTING(45, CHA_VChargeFloat24VUS),
    SETTING(46, CHA_VChargeMinUS),
    SETTING(47, CHA_VDecharge12VUS),
    SETTING(48, CHA_VDecharge24VUS),
    SETTING(49, SOU_FHydroMaxUS),
    SETTING(50, SOU_FHydroMinUS),
    SETTING(51, SOU_IBusMaxUS),
    SETTING(52, SOU_PBusMaxUS),
    SETTING(53, SOU_VBatt1MinUS),
    SETTING(54, SOU_VBatt2MinUS),
    SETTING(55, SOU_VBusMinUS),
    SETTING(56, SOU_VHydroMaxUS),
    SETTING(57, SOU_VPanneauMaxUS),
    SETTING(58, SOU_VPanneauMinUS),
    SETTING(59, SYS_ADCDefaultEcartMaxUS),
    SETTING(60, SYS_ADCWarningEcartMaxUS),
    SETTING(61, SYS_HysteTemperatureUS),
    SETTING(62, SYS_TemperatureMaxUS),
    SETTING(63, SOU_TempsFreinageHydroUS),
    SETTING(64, CHA_RegIMonOutPropPIDUS),
    SETTING(65, CHA_RegIMonOutIntegPIDUS),
    SETTING(66, CHA_RegFbOutPropPIDUS),
    SETTING(67, CHA_RegFbOutIntegPIDUS),
    SETTING(68, SOU_VHysteresisFreinageHydroUS),
    SETTING(69, SOU_FHysteresisFreinageHydroUS),
    SETTING(70, CHA_TempsResetUS),
    SETTING(71, CHA_RegFbInPropPIDUS),
    SETTING(72, CHA_RegFbInIntegPIDUS),
    SETTING(73, CHA_SelectionBatterieUS),
    SETTING(74, CHA_SelectionMPPTHydroUS),
    SETTING(75, CHA_TEchHydroMPPTUS),
    SETTING(76, CHA_IncrHydroMPPTUS),
    SETTING(77, CHA_KPropHydroMPPTUS),
    SETTING(78, SYS_Version),
    SETTING(79, SYS_LuminositeUS),
    SETTING(80, SYS_VoltLedBlackUS),
    SETTING(81, SYS_VoltLedRedUS),
    SETTING(82, SYS_VoltLedGreenUS),
    SETTING(83, CHA_VAbsCharge48VUS),
    SETTING(84, CHA_VChargeFloat48VUS),
    SETTING(85, CHA_VDecharge48VUS),
    SETTING(98, COM_protocoleRS485),
    SETTING(99, SER_ModeRegul),
    SETTING(100, SER_PositionMax),
    SETTING(101, SER_PositionMin),
    SETTING(102, SER_IncrPosition),
    SETTING(103, SER_UaltMax),
    SETTING(104, SER_UaltMin),
    SETTING(105, SER_RPMMin),
    SETTING(106, SER_RPMMax),
    SETTING(107, SER_Pmax),
    SETTING(108, SER_Pmin),
    SETTING(109, SER_PID_Kp),
    SETTING(110, SER_PID_Ki),
    SETTING(111, SER_PID_Kd),
    SETTING(112, SER_Profile_Acceleration),
    SETTING(113, SER_Profile_Velocity),
    SETTING(114, SER_Temps_freq_nulle),
    SETTING(115, SER_Position_Manuelle),
    SETTING(116, SER_internal_Kp),
    SETTING(117, SER_internal_Ki),
    SETTING(118, SER_internal_Kd),
    SETTING(120, SER_PID_Kfp),
    SETTING(121, SER_PID_Kfi),
};

#undef SETTING

// A distinct value per address: storing at one address must reach its own field and no
// other, so two swapped addresses fail both ways.
TEST(SettingsMirror, EveryAddressReachesItsOwnField) {
    auto valueFor = [](int address) -> i64 { return 1000 + address; };
    for (const SettingCase& c : kSettings) {
        ConverterRecord r;
        EXPECT_TRUE(storeSetting(r, c.address, valueFor(c.address))) << c.address;
        EXPECT_EQ(c.read(r), valueFor(c.address)) << c.address << " " << c.field;
        for (const SettingCase& other : kSettings) {
            const i64 expected = other.address == c.address ? valueFor(c.address) : 0;
            EXPECT_EQ(other.read(r), expected) << "after storing at " << c.address << ": " << other.field;
            EXPECT_EQ(settingValue(r, other.address), expected) << "after storing at " << c.address;
        }
    }
}

TEST(SettingsMirror, ServoFieldsHoldTheWholeSixteenBits) {
    ConverterRecord r;
    EXPECT_TRUE(storeSetting(r, 121, 65535));
    EXPECT_EQ(r.SER_PID_Kfi, 65535);
    EXPECT_EQ(settingValue(r, 121), 65535);
}

TEST(SettingsMirror, AddressesWithoutFieldChangeNothing) {
    for (int address : {-1, 0, 28, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 119, 122, 255, 100000}) {
        ConverterRecord r;
        EXPECT_FALSE(storeSetting(r, address, 5)) << address;
        EXPECT_FALSE(settingValue(r, address).has_value()) << address;
        for (const SettingCase& c : kSettings) EXPECT_EQ(c.read(r), 0) << address << ": " << c.field;
    }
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
