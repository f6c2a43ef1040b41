/*
 * Checks the host ABI headers as C++ sees them: result codes, GUID comparison, table and record
 * sizes, interface traits and four-letter codes. The extern "C" functions report sizes measured by
 * the C compiler, which AbiLayout compares with sizeof taken here. A failed static_assert stops
 * the build, while the EXPECT checks report at run time.
 */
#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

extern "C" {
size_t orvo_abi_c_entries_command(void);
size_t orvo_abi_c_loader_record_size(void);
size_t orvo_abi_c_text_hint_size(void);
}

TEST(AbiResult, TopBitIsTheOnlyFailureTest)
{
    EXPECT_FALSE(ZR_FAILED(ZR_OK));
    // Success has several values, so callers must test with ZR_FAILED and not compare with ZR_OK.
    EXPECT_FALSE(ZR_FAILED(ZR_NO));
    EXPECT_FALSE(ZR_FAILED(ZR_LOG_WARNING));
    EXPECT_FALSE(ZR_FAILED(ZR_BLOCK_MORE));
    for (ZrResult code : {ZR_E_FAILED, ZR_E_NOTIMPL, ZR_E_SHORTBUFFER, ZR_E_READ, ZR_E_CMD_DISABLED})
        EXPECT_TRUE(ZR_FAILED(code)) << std::hex << code;
}

TEST(AbiGuid, ComparedByValueAndAnyIsRecognised)
{
    static_assert(sizeof(ZrGuid) == 16);
    ZrGuid a{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    ZrGuid b = a;
    EXPECT_TRUE(ZrGuidEqual(&a, &b));
    // Changing just the last byte shows that the comparison reaches the end of the 16 bytes.
    b.data4[7] = 9;
    EXPECT_FALSE(ZrGuidEqual(&a, &b));

    ZrGuid any = ZR_IID_ANY;
    EXPECT_TRUE(ZrGuidIsAny(&any));
    EXPECT_TRUE(ZrGuidIsAny(nullptr));
    any.data4[7] = 0xC5;
    EXPECT_FALSE(ZrGuidIsAny(&any));
    // A null pointer counts as "any", but a GUID of zeros does not.
    ZrGuid zero{};
    EXPECT_FALSE(ZrGuidIsAny(&zero));
}

// C and C++ translation units must agree on the tables and records the host and modules share.
TEST(AbiLayout, CAndCxxAgree)
{
    EXPECT_EQ(orvo_abi_c_entries_command(), sizeof(vt_IZrCommand) / ZR_ENTRY_SIZE);
    EXPECT_EQ(orvo_abi_c_entries_command(), 46u);   // entries 0 to 45
    EXPECT_EQ(orvo_abi_c_loader_record_size(), sizeof(ZrLoaderInfoRecord));
    EXPECT_EQ(orvo_abi_c_text_hint_size(), 16u);
}

TEST(AbiTraits, TableTypeNamesItsInterface)
{
    EXPECT_TRUE(ZrGuidEqual(ZrInterfaceTraits<vt_IZrModule>::iid, &IID_IZrModule));
    EXPECT_STREQ(ZrInterfaceTraits<vt_IZrModule>::name, "IZrModule");
}

TEST(AbiCodes, FourLetterCodesPutTheFirstCharacterHigh)
{
    // 'M' is 0x4D and lands in the top byte, 'R' is 0x52 and lands in the lowest.
    static_assert(ZR_ID4('M', 'A', 'T', 'R') == 0x4D415452u);
    static_assert(ZR_ID4('R', 'G', 'B', ' ') == 0x52474220u);
    EXPECT_EQ(ZR_ID4('V', 'S', 'H', 'P'), 0x56534850u);
}
