/*
 * Checks the packing of short texts into 32-bit codes and the way back.
 */
#include <zrsdk/id4.hpp>

#include <gtest/gtest.h>

TEST(ID4, TextsPackFirstCharacterHighAndPadWithBlanks)
{
    // "AB" gives 0x41, 0x42 and two blanks of 0x20, while "MATERIAL" is cut after "MATE".
    const struct {
        const char *text;
        uint32_t code;
    } rows[] = {{"MATR", 0x4D415452u}, {"PART", 0x50415254u}, {"", 0x20202020u},
                {"AB", 0x41422020u},   {"MATERIAL", 0x4D415445u}};
    for (const auto &row : rows)
        EXPECT_EQ(StringToID4(row.text), row.code) << row.text;
}

TEST(ID4, CodesUnpackUpToTheFirstZeroByte)
{
    EXPECT_EQ(ID4ToString(0x41422020u), "AB  ");
    EXPECT_EQ(ID4ToString(0), "");
    // The third byte is zero, so the 0x43 behind it is dropped.
    EXPECT_EQ(ID4ToString(0x41420043u), "AB");
    EXPECT_EQ(ID4ToString(0x41000000u), "A");

    // Every printable code survives the round trip, and results do not share storage.
    const std::string first = ID4ToString(StringToID4("TXUV"));
    for (uint32_t code : {0x4D415452u, 0x21212121u, 0x7E7E7E7Eu, 0x4F504F53u})
        EXPECT_EQ(StringToID4(ID4ToString(code).c_str()), code);
    // Read only after further conversions, which would have overwritten a shared buffer.
    EXPECT_EQ(first, "TXUV");
}
