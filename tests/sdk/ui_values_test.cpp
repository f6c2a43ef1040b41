#include "command_fakes.hpp"

#include <zrsdk/dynamic_attributes.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/ui_value.hpp>
#include <zrsdk/ui_value_hints.hpp>

#include <gtest/gtest.h>

namespace {

TEST(UIValue, ChoicesAndFlags)
{
    CZrUIValue value;
    EXPECT_EQ(value.Flags(), 0u);
    int32_t a = 0, b = 0;
    EXPECT_EQ(value.IntPair(&a, &b), ZR_E_NOTIMPL);

    value.AddChoice("x");
    value.AddChoice("y", "Y", "tip");
    value.SetChoiceValue(5);
    value.SetChoiceAuxText("aux");
    value.SetOptionFlag(true);
    value.AddCommand("item.create");
    EXPECT_EQ(value.Flags(), 0x25u);
    EXPECT_EQ(value.PopCount(), 2u);
    EXPECT_STREQ(value.PopUserName(0), "x");
    EXPECT_EQ(value.PopInternalName(0), nullptr);
    EXPECT_EQ(value.PopToolTip(0), nullptr);
    EXPECT_STREQ(value.PopInternalName(1), "y");
    EXPECT_STREQ(value.PopUserName(1), "Y");
    EXPECT_STREQ(value.PopToolTip(1), "tip");
    EXPECT_EQ(value.PopValue(0), 0);
    EXPECT_EQ(value.PopValue(1), 5);
    const char *text = nullptr;
    EXPECT_EQ(value.PopAuxText(0, &text), ZR_E_NOTIMPL);
    EXPECT_EQ(value.PopAuxText(1, &text), ZR_OK);
    EXPECT_STREQ(text, "aux");

    value.SetIntPair(3, 4);
    EXPECT_EQ(value.IntPair(&a, &b), ZR_OK);
    EXPECT_EQ(a * 10 + b, 34);
    value.ClearChoices();
    EXPECT_EQ(value.Flags(), 0x24u);
}

TEST(UIValue, TextGroupNeedsRoomForTheLongest)
{
    CZrUIValue value;
    value.SetGroupTextsAB("abc", "");
    value.SetGroupTextsCD("1234567", "");
    char buf[5][8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(value.TextGroup(buf[0], buf[1], buf[2], buf[3], buf[4], 7), ZR_E_SHORTBUFFER);
    EXPECT_EQ(buf[0][0], '#');
    EXPECT_EQ(value.TextGroup(buf[0], buf[1], buf[2], buf[3], buf[4], 8), ZR_OK);
    EXPECT_STREQ(buf[0], "abc");
    EXPECT_STREQ(buf[2], "1234567");
    EXPECT_STREQ(buf[4], "");
}

class TwoNames : public CZrUIListPopup {
public:
    void FillLists() override
    {
        ++fills;
        m_userNames = {"first", "second"};
    }
    int fills = 0;
};

TEST(UIListPopup, RefillsAtEveryCountAndFallsBackToUserNames)
{
    TwoNames popup;
    EXPECT_EQ(popup.PopCount(), 2u);
    EXPECT_EQ(popup.PopCount(), 2u);
    EXPECT_EQ(popup.fills, 2);
    EXPECT_STREQ(popup.PopInternalName(1), "second");
    EXPECT_STREQ(popup.PopInternalName(2), "*O*O*B*");
    EXPECT_STREQ(popup.PopUserName(2), "*O*O*B*");
    EXPECT_STREQ(popup.PopToolTip(0), "*O*O*B*");
    EXPECT_EQ(popup.Flags(), 1u);
}

// A UI value that counts what the hint wrapper lets through and reports its deletion.
class Probe : public CZrUIValue {
public:
    explicit Probe(bool *deleted = nullptr) : m_deleted(deleted)
    {
        for (const char *name : {"a", "b", "c"})
            AddChoice(name);
        AddNotifier("n.one", "1");
        SetBufferText("hello");
    }
    ~Probe() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    const char *PopUserName(uint32_t index) override
    {
        ++reads;
        return CZrUIValue::PopUserName(index);
    }
    int reads = 0;

private:
    bool *m_deleted;
};

struct HintsTest : ::testing::Test {
    void SetUp() override { cache.SetContext(host.HandOver()); }

    vt_IZrUIValueHints **Spawn(CZrDynamicUIValue *value, bool owned)
    {
        void *raw = nullptr;
        SpawnUIValueHints(value, &raw, owned);
        return static_cast<vt_IZrUIValueHints **>(raw);
    }

    fake::CommandHost host;
    CZrGlobalCache cache;
};

TEST_F(HintsTest, IndexesAreTestedBeforeTheValueSeesThem)
{
    Probe probe;
    vt_IZrUIValueHints **hints = Spawn(&probe, false);
    EXPECT_EQ((*hints)->PopCount(hints), 3);
    EXPECT_STREQ((*hints)->PopUserName(hints, 2), "c");
    for (int32_t index : {3, 4, -1})
        EXPECT_STREQ((*hints)->PopUserName(hints, index), "**OOB**");
    EXPECT_EQ(probe.reads, 1);

    int32_t out = 0;
    const char *name = nullptr, *args = nullptr;
    struct Case {
        const char *what;
        ZrResult code;
    } cases[] = {
        {"PopValue 3", (*hints)->PopValue(hints, 3, &out)},
        {"PopAuxText 3", (*hints)->PopAuxText(hints, 3, &name)},
        {"Notifier 1", (*hints)->Notifier(hints, 1, &name, &args)},
        {"Notifier -1", (*hints)->Notifier(hints, -1, &name, &args)},
        {"Command 0", (*hints)->Command(hints, 0, &name)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.code, ZR_E_OUTOFRANGE) << c.what;

    EXPECT_EQ((*hints)->Notifier(hints, 0, &name, &args), ZR_OK);
    EXPECT_STREQ(name, "n.one");
    EXPECT_EQ((*hints)->CommandCount(hints, &out), ZR_E_NOTIMPL);
    EXPECT_EQ(out, 0);
    EXPECT_EQ((*hints)->ItemTest(hints, nullptr), ZR_YES);
    ReleaseObject(hints);
}

TEST_F(HintsTest, BufferTextIsCutToTheBuffer)
{
    Probe probe;
    vt_IZrUIValueHints **hints = Spawn(&probe, false);
    struct Case {
        uint32_t length;
        ZrResult code;
        const char *text;
    } cases[] = {
        {6, ZR_OK, "hello"},
        {5, ZR_E_SHORTBUFFER, "hell"},
        {0, ZR_E_SHORTBUFFER, "untouched"},
    };
    for (const Case &c : cases) {
        char buffer[16] = "untouched";
        EXPECT_EQ((*hints)->BufferText(hints, buffer, c.length), c.code) << c.length;
        EXPECT_STREQ(buffer, c.text);
    }
    ReleaseObject(hints);

    CZrUIValue empty;
    hints = Spawn(&empty, false);
    char buffer[4];
    EXPECT_EQ((*hints)->BufferText(hints, buffer, 4), ZR_E_NOTIMPL);
    ReleaseObject(hints);
}

TEST_F(HintsTest, OwnershipAndOneFactory)
{
    bool ownedGone = false, borrowedGone = false;
    Probe *borrowed = new Probe(&borrowedGone);
    vt_IZrUIValueHints **first = Spawn(new Probe(&ownedGone), true);
    CZrGenericPolymorph *factory = FindNamedPolymorph("dyna.uihints");
    ASSERT_NE(factory, nullptr);
    vt_IZrUIValueHints **second = Spawn(borrowed, false);
    EXPECT_EQ(FindNamedPolymorph("dyna.uihints"), factory);
    ReleaseObject(first);
    ReleaseObject(second);
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(borrowedGone);
    delete borrowed;
}

class WithPopup : public CZrDynamicAttributes {
public:
    WithPopup()
    {
        AddAttribute("mode", "integer");
        AddAttribute("plain", "integer");
    }
    CZrDynamicUIValue *UIValue(uint32_t index) override { return index == 0 ? new Probe : nullptr; }
};

TEST_F(HintsTest, AttributesHandOutTheirUIValues)
{
    WithPopup attrs;
    void *raw = nullptr;
    EXPECT_EQ(attrs.UIValueHints(1, &raw), ZR_E_NOTIMPL);
    EXPECT_EQ(raw, nullptr);
    ASSERT_EQ(attrs.UIValueHints(0, &raw), ZR_OK);
    CZrLoc_UIValueHints hints;
    hints.TakeFrom(raw);
    EXPECT_EQ(hints.PopCount(), 3);
}

} // namespace
