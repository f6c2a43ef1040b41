#include "fake_host.hpp"

#include <zrsdk/result.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Guids, ComparedByValueFieldByField)
{
    const ZrGuid a{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    ZrGuid copy;
    SetGuid(copy, 0x12345678, 0x9ABC, 0xDEF0, 1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(CompareGuid(&a, &a), 0);
    EXPECT_EQ(CompareGuid(&a, &copy), 0);
    ZrGuid last = a;
    last.data4[7] = 9;
    EXPECT_NE(CompareGuid(&a, &last), 0);
    // Extreme first fields compare without overflowing.
    ZrGuid low = a, high = a;
    low.data1 = 0x80000000u;
    high.data1 = 0x7FFFFFFFu;
    EXPECT_LT(CompareGuid(&low, &high), 0);
    EXPECT_GT(CompareGuid(&high, &low), 0);
}

TEST(Throwing, HelpersThrowTheCodeAsAnUnsignedValue)
{
    auto thrown = [](auto &&f) -> ZrResult {
        try {
            f();
        } catch (ZrResult code) {
            return code;
        }
        return ZR_OK;
    };
    EXPECT_EQ(thrown([] { ThrowIfFailed(ZR_NO); }), ZR_OK);
    EXPECT_EQ(thrown([] { ThrowIfFailed(ZR_E_NOTFOUND); }), ZR_E_NOTFOUND);
    EXPECT_EQ(thrown([] { ThrowCodeIfFailed(ZR_E_FAILED, ZR_E_READ); }), ZR_E_READ);
    EXPECT_EQ(thrown([] { ThrowCodeIfFailed(ZR_OK, ZR_E_READ); }), ZR_OK);
    EXPECT_EQ(thrown([] { ThrowIfFalse(false, ZR_E_INVALID); }), ZR_E_INVALID);
    EXPECT_EQ(thrown([] { ThrowIfFalse(static_cast<bool>(2), ZR_E_INVALID); }), ZR_OK);
    EXPECT_EQ(thrown([] { ThrowIfFailedExceptNotImpl(ZR_E_NOTIMPL); }), ZR_OK);
    EXPECT_EQ(thrown([] { ThrowIfFailedExceptNotImpl(ZR_OK); }), ZR_OK);
    EXPECT_EQ(thrown([] { ThrowIfFailedExceptNotImpl(ZR_E_NOTFOUND); }), ZR_E_NOTFOUND);
}

TEST(Texts, CopyToBufferCutsAndTerminates)
{
    struct Case {
        uint32_t length;
        ZrResult answer;
        const char *held;
    } cases[] = {{8, ZR_OK, "abc"}, {4, ZR_OK, "abc"}, {3, ZR_E_SHORTBUFFER, "ab"}, {1, ZR_E_SHORTBUFFER, ""}};
    for (const Case &c : cases) {
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(CopyToBuffer("abc", buffer, c.length), c.answer) << c.length;
        EXPECT_STREQ(buffer, c.held) << c.length;
    }
    char untouched = 'x';
    EXPECT_EQ(CopyStringToBuffer(std::string("abc"), &untouched, 0), ZR_E_SHORTBUFFER);
    EXPECT_EQ(untouched, 'x');
}

TEST(Texts, HostTextIsReadWithDoublingBuffers)
{
    std::vector<uint32_t> sizes;
    const std::string text(3000, 'q');
    std::string out = "before";
    const ZrResult code = ReadHostText(
        [&](char *buffer, uint32_t size) {
            sizes.push_back(size);
            return CopyStringToBuffer(text, buffer, size);
        },
        out);
    EXPECT_EQ(code, ZR_OK);
    EXPECT_EQ(out, text);
    EXPECT_EQ(sizes, (std::vector<uint32_t>{1024, 2048, 4096}));

    // A failure leaves the text alone.
    EXPECT_EQ(ReadHostText([](char *, uint32_t) { return ZR_E_NOTFOUND; }, out), ZR_E_NOTFOUND);
    EXPECT_EQ(out, text);
}

TEST(Identity, SameObjectAsksBothForTheAnyInterface)
{
    fake::Context a;   // one object with many faces
    fake::Context b;
    void *aLog = a.FaceOf(IID_IZrLogService);
    void *aLookup = a.FaceOf(IID_IZrServiceLookup);
    EXPECT_TRUE(SameObject(aLog, aLookup));
    EXPECT_FALSE(SameObject(aLog, b.First()));
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(b.refs, 1);

    const int asked = a.queries[fake::Object::Text(ZR_IID_ANY)];
    EXPECT_FALSE(SameObject(nullptr, aLog));
    EXPECT_FALSE(SameObject(aLog, nullptr));
    EXPECT_EQ(a.queries[fake::Object::Text(ZR_IID_ANY)], asked);   // null: nothing queried

    // The second query fails: its code is thrown after the first answer is given back.
    b.refused.insert(ZR_IID_ANY);
    EXPECT_THROW(SameObject(aLog, b.First()), ZrResult);
    EXPECT_EQ(a.refs, 1);
}

} // namespace
