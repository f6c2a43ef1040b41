#include <orvo_abi/guid.h>
#include <orvo_abi/result.h>

#include <gtest/gtest.h>

TEST(AbiResult, TopBitIsTheOnlyFailureTest)
{
    EXPECT_FALSE(ZR_FAILED(ZR_OK));
    EXPECT_FALSE(ZR_FAILED(ZR_NO));
    EXPECT_FALSE(ZR_FAILED(ZR_LOG_WARNING));
    for (ZrResult code : {ZR_E_FAILED, ZR_E_NOTIMPL, ZR_E_SHORTBUFFER, ZR_E_READ, ZR_E_CMD_DISABLED})
        EXPECT_TRUE(ZR_FAILED(code)) << std::hex << code;
}

TEST(AbiGuid, ComparedByValue)
{
    static_assert(sizeof(ZrGuid) == 16);
    ZrGuid a{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    ZrGuid b = a;
    EXPECT_TRUE(ZrGuidEqual(&a, &b));
    b.data4[7] = 9;
    EXPECT_FALSE(ZrGuidEqual(&a, &b));
}
