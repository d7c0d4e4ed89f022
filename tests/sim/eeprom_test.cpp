/*
 * Tests of the simulated EEPROM image: its default words, and saving it to and loading it from a
 * text file of "address value" lines. The file tests share a fixture whose path holds the process
 * id and is removed after each test. Loading changes only the addresses named by a well-formed
 * line and keeps every other word.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "eeprom.h"

namespace qm03sim {
namespace {

TEST(Eeprom, Defaults) {
    const EepromImage image = defaultEeprom();
    struct Row {
        const char* name;
        int address;
        std::uint16_t value;
    };
    const Row rows[] = {
        {"serial number", 29, 42},
        {"firmware version", 78, 123},
        {"ABS voltage 12V", 41, 14300},
        {"max output current", 33, 40000},
        {"MPPT hydro mode default above its max", 74, 5},
        {"RS485 protocol default 0", 98, 0},
        {"uncatalogued address", 119, 0},
        {"last word", 255, 0},
    };
    // Rows include an address with no catalogued meaning and the last word, 255, which both
    // default to 0.
    for (const Row& r : rows) EXPECT_EQ(image[static_cast<std::size_t>(r.address)], r.value) << r.name;
}

class EepromFile : public ::testing::Test {
protected:
    // The process id keeps test runs going at the same time from sharing one file.
    std::string path = ::testing::TempDir() + "qm03sim_eeprom_" + std::to_string(getpid()) + ".txt";
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(EepromFile, SaveThenLoadKeepsEveryWord) {
    EepromImage image = defaultEeprom();
    image[41] = 14400;
    image[255] = 65535;
    ASSERT_TRUE(saveEeprom(path, image));
    // Loading into an all-zero image shows that every word, zeros included, came from the file.
    EepromImage loaded{};
    ASSERT_TRUE(loadEeprom(path, loaded));
    EXPECT_EQ(loaded, image);
}

TEST_F(EepromFile, BadLinesAreSkippedAndMissingWordsKeepTheirDefaults) {
    {
        std::ofstream out(path);
        out << "41 14400\n"
               "42 70000\n"     // value above 16 bits
               "256 1\n"        // address out of range
               "-1 5\n"
               "43\n"
               "44 13500 extra\n"
               "garbage line\n"
               "  45   27000  \n";
    }
    EepromImage image = defaultEeprom();
    ASSERT_TRUE(loadEeprom(path, image));
    EXPECT_EQ(image[41], 14400);
    // 70000 is over 16 bits, so address 42 keeps its default; 43 lacks a value and 44 has an extra
    // field, so both keep theirs too.
    EXPECT_EQ(image[42], 28600);
    EXPECT_EQ(image[44], 13800);
    EXPECT_EQ(image[45], 27000);
    EXPECT_EQ(image[29], 42);
}

TEST_F(EepromFile, MissingFileIsReported) {
    EepromImage image = defaultEeprom();
    EXPECT_FALSE(loadEeprom(path + ".absent", image));
    // A failed load leaves the image untouched.
    EXPECT_EQ(image, defaultEeprom());
}

}  // namespace
}  // namespace qm03sim
