#include <gtest/gtest.h>

#include "firmware/hex_file.h"

namespace qm03 {
namespace {

TEST(HexFile, TheExtensionDecidesInAnyCase) {
    EXPECT_TRUE(isHexFile("/home/ann/fw.hex"));
    EXPECT_TRUE(isHexFile("/home/ann/FW.HEX"));
    EXPECT_TRUE(isHexFile("C:\\fw.Hex"));
    EXPECT_TRUE(isHexFile("/home/ann/timeout/fw.v2.hex"));
    EXPECT_FALSE(isHexFile("/home/ann/fw.hex.txt"));
    EXPECT_FALSE(isHexFile("/home/ann/fw.bin"));
    EXPECT_FALSE(isHexFile("/home/ann/hex"));
    EXPECT_FALSE(isHexFile("/home/ann/photo.png"));
    EXPECT_FALSE(isHexFile(""));
}

TEST(HexFile, TheDialogFilterNamesTheType) { EXPECT_EQ(hexDialogFilter(), "hexType (*.hex *.HEX)"); }

TEST(HexFile, ADropTakesTheFirstFileWhenItIsAHexFile) {
    EXPECT_EQ(droppedHexFile({"/a/one.hex", "/a/two.hex", "/a/three.hex"}), "/a/one.hex");
    EXPECT_EQ(droppedHexFile({"/a/one.hex"}), "/a/one.hex");
    EXPECT_EQ(droppedHexFile({"/a/notes.txt"}), std::nullopt);
    EXPECT_EQ(droppedHexFile({"/a/notes.txt", "/a/one.hex"}), std::nullopt);
    EXPECT_EQ(droppedHexFile({}), std::nullopt);
    EXPECT_EQ(droppedHexFile({""}), std::nullopt);  // not a local file
}

}  // namespace
}  // namespace qm03
