/*
 * Drives the attribute and argument stores directly, with no command around them, against a fake
 * host that supplies the value objects. The fixture puts the host into the global cache before a
 * test builds its store, and a store then holds one host value for an attribute whose type the
 * host accepts. Tests look at host.values behind the store's back to see what was really written
 * or shared. The later tests follow the argument flags through setting, resolving and clearing,
 * where the state of one argument decides what happens to another.
 */
#include "command_fakes.hpp"

#include <zrsdk/dynamic_arguments.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/ui_value.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Turns a thrown ZrResult into a return value, so that many calls can be compared with one code. A
// call that returns normally gives ZR_OK, even if its own result was an error, because that result
// is dropped. Exceptions of other types pass through.
ZrResult Thrown(const std::function<void()> &call)
{
    try {
        call();
    } catch (ZrResult code) {
        return code;
    }
    return ZR_OK;
}

// The cache is declared after the host and so is destroyed before it. A store made in a test body
// is gone before either of them.
struct AttributesTest : ::testing::Test {
    void SetUp() override { cache.SetContext(host.HandOver()); }
    fake::CommandHost host;
    CZrGlobalCache cache;
};

// Records the hook calls, and what the value held when Changed ran.
class Recorded : public CZrDynamicArguments {
public:
    Recorded()
    {
        AddAttribute("count", "integer");
        AddAttribute("label", "string");
        AddAttribute("scale", "float");
        // The second "count" gives Lookup a duplicate to choose from, while index 3 still reaches
        // this one on its own.
        AddAttribute("count", "boolean");
    }
    void Changed(uint32_t index) override
    {
        // Stays -1 for indexes other than 0. GetInt reads what the value object holds, where
        // IntValue would give back a default for an unset attribute.
        int32_t held = -1;
        if (index == 0)
            GetInt(0, &held);
        changes.push_back({index, held});
    }
    bool Enabled(uint32_t index, CZrUser_Message &message) override
    {
        // The code is set only on a wrapper that holds a message. Index 2 is thus enabled and
        // still leaves a code of its own behind.
        if (index == 2 && message.IsSet())
            message.SetCode(0x12);
        return index != 1;
    }
    std::vector<std::pair<uint32_t, int32_t>> changes;
};

TEST_F(AttributesTest, HostFacesAnswerByIndexAndName)
{
    Recorded attrs;
    EXPECT_EQ(attrs.Count(), 4u);
    const char *text = nullptr;
    EXPECT_EQ(attrs.Name(1, &text), ZR_OK);
    EXPECT_STREQ(text, "label");
    EXPECT_EQ(attrs.TypeName(2, &text), ZR_OK);
    EXPECT_STREQ(text, "float");
    uint32_t kind = 0;
    EXPECT_EQ(attrs.Type(2, &kind), ZR_OK);
    EXPECT_EQ(kind, uint32_t(ZR_VALUE_FLOAT));

    uint32_t index = 99;
    EXPECT_EQ(attrs.Lookup("count", &index), ZR_OK);
    EXPECT_EQ(index, 0u);   // the first of two with the name
    EXPECT_EQ(attrs.Lookup("Count", &index), ZR_E_NOTFOUND);
    // A miss writes the count as the index, here 4, which the indexed operations below refuse.
    EXPECT_EQ(index, 4u);

    // Every indexed operation refuses the count itself.
    int32_t i = 0;
    char buffer[8];
    void *raw = nullptr;
    // With four attributes, 4 is the first bad index. 0xFFFFFFFF is what -1 becomes as an unsigned
    // index, so a signed comparison would let it pass.
    const std::function<void()> calls[] = {
        [&] { attrs.Name(4, &text); },        [&] { attrs.GetInt(4, &i); },
        [&] { attrs.SetFloat(4, 1.0); },      [&] { attrs.GetString(9, buffer, 8); },
        [&] { attrs.Value(4, &raw, 0); },     [&] { attrs.Flags(4); },
        [&] { attrs.IntValue(4, 0); },        [&] { attrs.SetHints(4, nullptr); },
        [&] { attrs.ArgClear(0xFFFFFFFF); },  [&] { attrs.SetArgType(4, "float"); },
    };
    for (const auto &call : calls)
        EXPECT_EQ(Thrown(call), ZR_E_OUTOFRANGE);
}

TEST_F(AttributesTest, EmptyStoreAnswersNothing)
{
    CZrDynamicAttributes none;
    EXPECT_EQ(none.Count(), 0u);
    uint32_t index = 7;
    EXPECT_EQ(none.Lookup("any", &index), ZR_E_NOTFOUND);
    // The 7 is replaced by the count of an empty store, so a miss leaves a defined index here too.
    EXPECT_EQ(index, 0u);
    const char *text = nullptr;
    EXPECT_THROW(none.Name(0, &text), ZrResult);
}

TEST_F(AttributesTest, DefaultsHoldUntilWritten)
{
    Recorded attrs;
    host.values[0]->i = 42;   // the value object holds a number nobody wrote through the store
    EXPECT_EQ(attrs.IntValue(0, 7), 7);
    EXPECT_FALSE(attrs.IsSet(0));
    std::string text;
    EXPECT_TRUE(attrs.StringValue(1, text, "abc"));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(attrs.FloatValue(2, 0.5), 0.5);
    EXPECT_TRUE(attrs.BoolValue(3, true));
    // An unset attribute yields no object, although the host value exists already. The same call
    // succeeds after SetInt.
    CZrUser_Value object;
    EXPECT_FALSE(attrs.ObjectValue(0, object));

    EXPECT_EQ(attrs.SetInt(0, 3), ZR_OK);
    EXPECT_EQ(attrs.IntValue(0, 7), 3);
    // Stores the opposite of the default, so that a stored false can't be taken for an unset
    // value.
    EXPECT_EQ(attrs.SetBool(3, false), ZR_OK);
    EXPECT_FALSE(attrs.BoolValue(3, true));
    EXPECT_TRUE(attrs.ObjectValue(0, object));
    EXPECT_EQ(object.RawPointer(), host.values[0]->First());
    // Changed ran before the value was stored.
    ASSERT_EQ(attrs.changes.size(), 2u);
    // 42 is the number put straight into the value object above. SetInt had not yet replaced it
    // with 3 when the hook read it.
    EXPECT_EQ(attrs.changes[0], (std::pair<uint32_t, int32_t>{0, 42}));
}

TEST_F(AttributesTest, ValueMarksSetOnlyWhenWritable)
{
    Recorded attrs;
    void *raw = nullptr;
    EXPECT_EQ(attrs.Value(0, &raw, 0), ZR_OK);
    EXPECT_FALSE(attrs.IsSet(0));
    EXPECT_TRUE(attrs.changes.empty());
    // One reference is the store's own, the other went out with raw and has to be released by the
    // caller.
    EXPECT_EQ(host.values[0]->refs, 2);
    ReleaseObject(raw);

    // With 1 the caller asks for a value it may write to. The store can't see such a write, so it
    // marks the attribute and runs Changed at once.
    EXPECT_EQ(attrs.Value(0, &raw, 1), ZR_OK);
    EXPECT_TRUE(attrs.IsSet(0));
    EXPECT_EQ(attrs.changes.size(), 1u);
    ReleaseObject(raw);
}

TEST_F(AttributesTest, LongTextsAreReadByDoubling)
{
    Recorded attrs;
    const std::string longText(3000, 'x');
    EXPECT_EQ(attrs.SetString(1, longText.c_str()), ZR_OK);
    std::string out;
    EXPECT_TRUE(attrs.StringValue(1, out, "abc"));
    EXPECT_EQ(out, longText);
    // 3000 characters fit into neither 1024 nor 2048 bytes but do fit into 4096, so the text is
    // asked for three times.
    EXPECT_EQ(host.values[1]->bufferSizes, (std::vector<uint32_t>{1024, 2048, 4096}));
}

TEST_F(AttributesTest, DisableMessageReportsTheHooksAnswer)
{
    Recorded attrs;
    struct Case {
        uint32_t index;
        ZrResult expected;
    } cases[] = {
        {0, 0x55},            // enabled: whatever the message held
        {1, ZR_E_DISABLED},   // disabled
        {2, 0x12},            // enabled, the owner set its own code
    };
    for (const Case &c : cases) {
        fake::Message message;
        // The count of 1 must be the same after the call: any reference DisableMessage takes for
        // its wrapper is given back.
        message.refs = 1;
        message.code = 0x55;
        EXPECT_EQ(attrs.DisableMessage(c.index, message.First()), c.expected) << c.index;
        EXPECT_EQ(message.refs, 1);
    }
}

TEST_F(AttributesTest, RefusedTypeLeavesAnAttributeWithoutValue)
{
    host.refusedTypes.insert("nosuch");
    CZrDynamicAttributes attrs;
    attrs.AddAttribute("odd", "nosuch");
    EXPECT_EQ(attrs.Count(), 1u);
    int32_t out = 0;
    void *raw = nullptr;
    // The attribute is counted but has no value object. GetInt throws, Value returns its code
    // instead, and IntValue treats the attribute as unset and gives the default.
    EXPECT_THROW(attrs.GetInt(0, &out), ZrResult);
    EXPECT_EQ(attrs.Value(0, &raw, 0), ZR_E_NOOBJECT);
    EXPECT_EQ(attrs.IntValue(0, 5), 5);
}

TEST_F(AttributesTest, DestructionReleasesEveryValue)
{
    {
        Recorded attrs;
        EXPECT_EQ(host.LiveValues(), 4);
    }
    EXPECT_EQ(host.LiveValues(), 0);
}

// Variable-type argument v and the type-determining argument d it depends on.
class Typed : public CZrDynamicArguments {
public:
    Typed()
    {
        AddAttribute("d", "integer");
        // 0x2 is a further bit that must survive: the flags are expected as 0x22 before resolving
        // and again after d is cleared.
        SetFlags(0, kArgTypeDetermining | 0x2);
        AddAttribute("v", "integer");
        SetFlags(1, kArgVariableType);
        AddAttribute("plain", "string");
    }
    // Answers with nextType for any index. Tests change it between calls to ArgSetTypes, and null
    // names no type.
    const char *ArgType(uint32_t) override { return nextType; }
    const char *nextType = "float";
};

const char *TypeOf(CZrDynamicAttributes &args, uint32_t index)
{
    const char *text = nullptr;
    args.TypeName(index, &text);
    return text;
}

TEST_F(AttributesTest, ArgumentTypesNeedTheirDeterminingArgument)
{
    Typed args;
    EXPECT_EQ(args.Flags(0), 0x22u);
    try {
        // d is unset, so this throws before any flag of v changes.
        args.ArgSetTypes();
        FAIL() << "resolved without d";
    } catch (ZrResult code) {
        EXPECT_EQ(code, ZR_E_ARG_UNSET);
    }
    EXPECT_EQ(args.Flags(1), uint32_t(kArgVariableType));   // untouched

    args.SetInt(0, 1);
    EXPECT_EQ(args.Flags(0), 0x22u | kArgValueSet);
    args.ArgSetTypes();
    EXPECT_EQ(args.Flags(0), 0x22u | kArgValueSet | kArgTypesResolved);
    EXPECT_EQ(args.Flags(1), uint32_t(kArgVariableType | kArgTypesResolved));
    EXPECT_STREQ(TypeOf(args, 1), "float");
    // The resolved mark goes on every argument, even on one whose type can't vary.
    EXPECT_EQ(args.Flags(2), uint32_t(kArgTypesResolved));

    // The same type keeps the value and its set mark.
    args.SetFloat(1, 2.5);
    args.ArgSetTypes();
    EXPECT_TRUE(args.IsSet(1));
    EXPECT_EQ(args.FloatValue(1, 0), 2.5);

    // No type named: a fresh, unset value of the current type.
    args.nextType = nullptr;
    args.ArgSetTypes();
    EXPECT_FALSE(args.IsSet(1));
    EXPECT_STREQ(TypeOf(args, 1), "float");
}

TEST_F(AttributesTest, ClearingArguments)
{
    Typed args;
    args.SetInt(0, 1);
    args.ArgSetTypes();
    args.SetFloat(1, 2.5);
    args.SetString(2, "kept");

    args.ArgClear(1);   // a variable argument clears only itself
    EXPECT_FALSE(args.IsSet(1));
    EXPECT_TRUE(args.IsSet(0));
    EXPECT_TRUE(args.Flags(0) & kArgTypesResolved);

    args.SetFloat(1, 2.5);
    args.ArgClear(0);   // the determining one makes every resolved type stale
    EXPECT_FALSE(args.IsSet(0));
    EXPECT_FALSE(args.IsSet(1));
    EXPECT_TRUE(args.IsSet(2));
    // d loses both its value mark and its resolved mark. v is reset because its type depended on
    // d, while the plain argument loses only the resolved mark.
    EXPECT_EQ(args.Flags(0), 0x22u);
    EXPECT_EQ(args.Flags(1), uint32_t(kArgVariableType));
    EXPECT_EQ(args.Flags(2), uint32_t(kArgValueSet));

    args.ArgResetAll();
    EXPECT_FALSE(args.IsSet(2));
    // ArgResetAll also clears the plain argument, which clearing d had spared.
    EXPECT_EQ(args.Flags(2), 0u);
}

TEST_F(AttributesTest, WithoutVariableTypesNothingResolves)
{
    CZrDynamicArguments args;
    args.AddAttribute("d", "integer");
    args.SetFlags(0, kArgTypeDetermining);   // unset, yet nothing is required
    EXPECT_NO_THROW(args.ArgSetTypes());
    // Without a kArgVariableType argument there is nothing to resolve, so no resolved mark appears
    // either.
    EXPECT_EQ(args.Flags(0), uint32_t(kArgTypeDetermining));
    args.SetInt(0, 4);
    args.ArgClear(0);
    EXPECT_EQ(args.Flags(0), uint32_t(kArgTypeDetermining));   // no value-set report left over
}

} // namespace
