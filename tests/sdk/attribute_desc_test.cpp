/*
 * Checks how an attribute description stores its records and how those records turn stored command
 * arguments into members of a plain structure. The fixture builds one description, sets up an
 * argument store from it and lets the description write into a Target by byte offset, applying
 * defaults, limits and set flags on the way. The table tests skip the store and look at the linked
 * records directly. Throughout, an Add call must come before the setters that describe its record,
 * because setters act on the record added last.
 */
#include "command_fakes.hpp"

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/dynamic_arguments.hpp>
#include <zrsdk/global_cache.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// i, f, s and the two flags start at values that reading the defaults has to change, such as -1 to
// 0 for i and "old" to "none" for s. A member the description fails to write therefore shows up at
// once.
struct Target {
    int32_t i = -1;
    bool b = true;
    double f = -1;
    std::string s = "old";
    CZrUser_Value object;
    bool iSet = true;
    bool sSet = true;
};

// A structure holding a wrapper is no standard layout: offsets are measured on an instance.
const Target probe;
// Gives the byte distance from the start of probe to one of its members. The argument must be a
// member of probe itself; a member of another Target would yield the distance between two
// unrelated objects.
template <class M>
size_t At(const M &member)
{
    // Both addresses are taken as char pointers so that the difference counts bytes and not
    // elements.
    return static_cast<size_t>(reinterpret_cast<const char *>(&member) - reinterpret_cast<const char *>(&probe));
}

// The order of the Add calls fixes the argument indices the tests use: i is 0, b is 1, f is 2, s
// is 3, o is 4 and the second i is 5. Adding a record in the middle would shift the numbers passed
// to the store.
struct DescTest : ::testing::Test {
    void SetUp() override
    {
        cache.SetContext(host.HandOver());
        desc.Add("i", "integer");
        desc.SetDefaultFloat(4.5);   // not an integer default: unset reads 0
        // Both limits of i are enforced when it is read. The minimum is given as an integer and
        // the maximum as a float, so the pair also covers a limit whose type differs from that of
        // the record.
        desc.SetMinInt(-3, true);
        desc.SetMaxFloat(7.9, true);
        desc.SetMemberInt(At(probe.i));
        desc.SetIsSetMember(At(probe.iSet));
        desc.Add("b", "boolean");
        desc.SetDefaultBool(true);
        desc.SetMemberBool(At(probe.b));
        desc.Add("f", "float");
        desc.SetDefaultFloat(0.25);
        desc.SetMinFloat(0.0, true);
        desc.SetMaxFloat(1.0, false);   // given, but not enforced
        desc.SetMemberFloat(At(probe.f));
        desc.Add("s", "string");
        desc.SetDefaultString("none");
        desc.SetMemberString(At(probe.s));
        desc.SetIsSetMember(At(probe.sSet));
        desc.Add("o", "objref");
        desc.SetMemberObject(At(probe.object));
        // It takes a place of its own in the store, which makes six arguments, but a lookup by
        // name still answers the first record, index 0. It has no member, so reading leaves the
        // Target alone for it.
        desc.Add("i", "integer");   // a second of the name
        // This comes after the last Add, since the store gets one argument for each record the
        // description holds at that moment.
        desc.SetupArguments(store);
    }
    // Members are destroyed in reverse order, so the host declared first outlives the cache that
    // was given its context, as well as the description and the store.
    fake::CommandHost host;
    CZrGlobalCache cache;
    CZrAttributeDesc desc;
    CZrDynamicArguments store;
};

// No argument is written before the read, so each member has to receive its default and both set
// flags have to go from true to false.
TEST_F(DescTest, UnsetArgumentsReadTheirDefaultsOfTheMembersKind)
{
    EXPECT_EQ(store.Count(), 6u);
    EXPECT_EQ(desc.IndexByName("i"), 0);
    EXPECT_EQ(desc.IndexByName("o"), 4);
    // Names are matched with regard to case: "I" is not "i", and a failed lookup throws instead of
    // returning an index.
    EXPECT_THROW(desc.IndexByName("I"), ZrResult);
    Target t;
    desc.ReadArguments(store, &t);
    EXPECT_EQ(t.i, 0);
    EXPECT_TRUE(t.b);
    EXPECT_EQ(t.f, 0.25);
    EXPECT_EQ(t.s, "none");
    EXPECT_TRUE(t.object.IsSet());   // the value object itself, set or not
    EXPECT_FALSE(t.iSet);
    EXPECT_FALSE(t.sSet);
}

// Writes i, f and s through the store and reads them back into a structure. Limits are applied on
// reading and only where the record enforces them: -10 becomes -3 for i, while 5.0 passes the
// unenforced maximum of 1.0 for f.
TEST_F(DescTest, WrittenValuesAreClampedWhereAsked)
{
    // The first pair is what goes into the store, the second what must arrive in the structure. In
    // the last row a NaN has to pass through the limits of f unchanged.
    struct Case {
        int32_t i;
        double f;
        int32_t readI;
        double readF;
    } cases[] = {
        {-10, -2.0, -3, 0.0},
        {12, 5.0, 7, 5.0},   // the float maximum of the integer rounds down; f's maximum is not enforced
        {2, 0.5, 2, 0.5},
        {0, std::nan(""), 0, std::nan("")},
    };
    for (const Case &c : cases) {
        // The store is addressed by record index, not by name: 0 is i, 2 is f and 3 is s. It is
        // kept across the rounds, each of which overwrites the same three arguments.
        store.SetInt(0, c.i);
        store.SetFloat(2, c.f);
        store.SetString(3, "text");
        Target t;
        desc.ReadArguments(store, &t);
        EXPECT_EQ(t.i, c.readI) << c.i;
        // A NaN compares unequal to itself, so an equality check would fail even for the right
        // result.
        if (std::isnan(c.readF))
            EXPECT_TRUE(std::isnan(t.f));
        else
            EXPECT_EQ(t.f, c.readF) << c.f;
        EXPECT_EQ(t.s, "text");
        EXPECT_TRUE(t.iSet);
        EXPECT_TRUE(t.sSet);
    }
    // Reading the flags alone must not touch the values: i keeps its initial -1 although the store
    // holds 0 for it from the last round.
    Target flagsOnly;
    desc.ReadArgumentSetFlags(store, &flagsOnly);
    EXPECT_EQ(flagsOnly.i, -1);   // members untouched
    EXPECT_TRUE(flagsOnly.iSet);
}


using Attr = pv_AttributeDesc::Attr;

// Handlers and value hints that note their own destruction.
struct Trail {
    std::vector<std::string> deleted;
};
// Holds the trail by reference and writes to it from the destructor, so the Trail has to outlive
// the handler and therefore the description that owns it.
struct NotedChannelUI : CZrChannelUIHandler {
    explicit NotedChannelUI(Trail &t) : trail(t) {}
    ~NotedChannelUI() override { trail.deleted.push_back("channel UI"); }
    Trail &trail;
};
struct NotedArgumentUI : CZrArgumentUIHandler {
    explicit NotedArgumentUI(Trail &t) : trail(t) {}
    ~NotedArgumentUI() override { trail.deleted.push_back("argument UI"); }
    Trail &trail;
};
struct NotedValueHints : CZrDynamicUIValue {
    explicit NotedValueHints(Trail &t) : trail(t) {}
    ~NotedValueHints() override { trail.deleted.push_back("value hints"); }
    uint32_t Flags() override { return 0; }
    Trail &trail;
};

TEST(AttributeDescTable, AnEmptyDescriptionFindsNothing)
{
    CZrAttributeDesc desc;
    // Starts at -1 so that the 0 expected below can only come from the call.
    int32_t count = -1;
    EXPECT_EQ(desc.Count(), 0);
    EXPECT_EQ(desc.Count(&count), ZR_OK);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(desc.HasChannelUI());
    EXPECT_EQ(desc.Table().first, nullptr);
    // Even the name AddTime gives its record is unknown until such a record is added. Each lookup
    // must throw ZR_E_OUTOFRANGE; returning normally reaches ADD_FAILURE.
    for (const char *name : {"", "-time-", "x"}) {
        try {
            desc.IndexByName(name);
            ADD_FAILURE() << "found '" << name << "'";
        } catch (ZrResult code) {
            EXPECT_EQ(code, ZR_E_OUTOFRANGE);
        }
    }
    EXPECT_THROW(desc.NameByIndex(0), ZrResult);
}

// The index of a record is its position in the order of the Add and AddTime calls, counted from 0.
// Duplicate names are kept as separate records, and a lookup answers the first of them.
TEST(AttributeDescTable, RecordsAreListedAndNumberedInTheOrderOfAddition)
{
    CZrAttributeDesc desc;
    desc.Add("size", "distance");
    desc.Add("size", "integer");   // a second of the name
    desc.AddTime(24);
    desc.Add("Size", "float");

    EXPECT_EQ(desc.Count(), 4);
    EXPECT_EQ(desc.IndexByName("size"), 0);
    EXPECT_EQ(desc.IndexByName("-time-"), 2);
    EXPECT_EQ(desc.IndexByName("Size"), 3);
    EXPECT_THROW(desc.IndexByName("siz"), ZrResult);
    EXPECT_STREQ(desc.NameByIndex(3), "Size");
    // With four records the valid indices are 0 to 3, so both the first one past the end and a
    // negative one throw.
    EXPECT_THROW(desc.NameByIndex(4), ZrResult);
    EXPECT_THROW(desc.NameByIndex(-1), ZrResult);

    const pv_AttributeDesc &table = desc.Table();
    // The current record is the one the setters fill, and after an addition it is the last.
    EXPECT_EQ(table.current, table.last);
    std::vector<std::string> forward;
    for (const Attr *r = table.first; r; r = r->next)
        forward.push_back(r->name + ":" + r->typeName + ":" + std::to_string(r->index));
    EXPECT_EQ(forward, (std::vector<std::string>{"size:distance:0", "size:integer:1", "-time-:time:2", "Size:float:3"}));
    std::vector<int32_t> backward;
    // The list is linked both ways. Walking it from the end checks the prev links, which the
    // forward walk never uses.
    for (const Attr *r = table.last; r; r = r->prev)
        backward.push_back(r->index);
    EXPECT_EQ(backward, (std::vector<int32_t>{3, 2, 1, 0}));

    // The time record is a modifier's time member, not a channel; the others are channels.
    const Attr &time = *table.first->next->next;
    EXPECT_FALSE(time.isChannel);
    EXPECT_TRUE(time.isModChannel);
    EXPECT_EQ(time.modMode, ZrModMode::Time);
    EXPECT_EQ(time.memberOffset, 24);
    EXPECT_TRUE(table.first->isChannel);
    EXPECT_FALSE(table.first->isModChannel);
    EXPECT_EQ(table.first->defaultKind, ZrDefaultKind::None);
    EXPECT_EQ(table.first->memberKind, ZrMemberKind::None);
    EXPECT_EQ(table.first->boolStyle, ZrBoolStyle::Words);
}

// Each case runs its setters on a new description whose second record, "value", is current, then
// checks that record and whether the description now reports a channel UI.
TEST(AttributeDescTable, SettersFillTheCurrentRecordAndMarkChannelUI)
{
    // Static, so the lambdas below can name it without a capture, and the borrowed pointer stays
    // valid for as long as a description may hold it.
    static const char kLetters[] = "XYZ";
    static const ZrTextHint kHints[] = {{0, "off"}, {1, "on"}, {-1, nullptr}};
    // The two arrays differ in every element, so a partly replaced default would be noticed.
    const int64_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int64_t second[8] = {-1, -2, -3, -4, -5, -6, -7, -8};
    struct Case {
        const char *what;
        std::function<void(CZrAttributeDesc &)> set;
        std::function<void(const Attr &)> check;
        // Whether HasChannelUI must be true after the setters. Limits, hint flags, a channel
        // handler and dependencies each cause it; an argument handler, a default or a member
        // offset does not.
        bool channelUI;
    };
    const Case cases[] = {
        {"vector", [](auto &d) { d.SetVector(kLetters); },
         [](const Attr &r) {
             EXPECT_EQ(r.vectorText, kLetters);   // borrowed, not copied
             // Counts the letters without the terminating zero.
             EXPECT_EQ(r.vectorLength, 3);
         }, false},
        {"hints and storage", [](auto &d) { d.SetHints(kHints); d.SetStorage(); },
         [](const Attr &r) {
             EXPECT_EQ(r.hints, kHints);
             EXPECT_TRUE(r.useStorage);
         }, false},
        {"argument flags, bool style", [](auto &d) { d.SetArgFlags(0x28); d.SetBoolStyle(ZrBoolStyle::Visible); },
         [](const Attr &r) {
             EXPECT_EQ(r.argFlags, 0x28);
             EXPECT_EQ(r.boolStyle, ZrBoolStyle::Visible);
         }, false},
        {"bool default", [](auto &d) { d.SetDefaultInt(9); d.SetDefaultBool(static_cast<bool>(42)); },
         [](const Attr &r) {
             // The later default decides the kind. A bool shares the field of the integer default,
             // so the 9 is overwritten by 1.
             EXPECT_EQ(r.defaultKind, ZrDefaultKind::Bool);
             EXPECT_EQ(r.defaultInt, 1);
         }, false},
        {"string default replaces a float one", [](auto &d) { d.SetDefaultFloat(2.5); d.SetDefaultString(std::string("abc")); },
         [](const Attr &r) {
             EXPECT_EQ(r.defaultKind, ZrDefaultKind::String);
             EXPECT_EQ(r.defaultString, "abc");
             // The earlier number stays in its own field. Only defaultKind tells which default
             // applies, so the fields must not be read without it.
             EXPECT_EQ(r.defaultFloat, 2.5);
         }, false},
        {"array default twice", [&](auto &d) { d.SetDefaultArray(first); d.SetDefaultArray(second); },
         [&](const Attr &r) {
             EXPECT_EQ(r.defaultKind, ZrDefaultKind::Array);
             ASSERT_EQ(r.defaultCount, 8);
             // The record keeps a copy of the eight values, so the caller's array need not live
             // on.
             EXPECT_NE(r.defaultArray.get(), second);
             EXPECT_TRUE(std::equal(second, second + 8, r.defaultArray.get()));
         }, false},
        {"vector member and set member", [](auto &d) { d.SetMemberFloat(8); d.SetMemberVector(16); d.SetIsSetMember(40); },
         [](const Attr &r) {
             // Setting a member again replaces both kind and offset, here 8 by 16. The offset of
             // the set flag is held apart and does not disturb it.
             EXPECT_EQ(r.memberKind, ZrMemberKind::Vector);
             EXPECT_EQ(r.memberOffset, 16);
             EXPECT_TRUE(r.hasSetMember);
             EXPECT_EQ(r.setMemberOffset, 40);
         }, false},
        {"evaluation channel, linked", [](auto &d) { d.SetEvalChannel(1); d.SetLinked(); },
         [](const Attr &r) {
             EXPECT_TRUE(r.isEval);
             EXPECT_EQ(r.evalFlags, 1);
             EXPECT_TRUE(r.isLinked);
             EXPECT_TRUE(r.isChannel);
         }, false},
        {"modifier member set up", [](auto &d) { d.SetModMemberSetup(2, 12); },
         [](const Attr &r) {
             EXPECT_TRUE(r.isModChannel);
             // The set-up form adds the 4 bit to the given flags: 2 becomes 6.
             EXPECT_EQ(r.modFlags, 6);
             EXPECT_EQ(r.modMode, ZrModMode::Setup);
             EXPECT_EQ(r.memberOffset, 12);
         }, false},
        {"modifier member per component", [](auto &d) { d.SetModMember(7, 4); },
         [](const Attr &r) {
             // The 4 bit is dropped here, so 7 becomes 3, just as 5 becomes 1 in the case below.
             // Only SetModMemberSetup puts it in.
             EXPECT_EQ(r.modFlags, 3);
             EXPECT_EQ(r.modMode, ZrModMode::PerComponent);
         }, false},
        {"modifier member whole", [](auto &d) { d.SetModMemberWhole(5, 4); },
         [](const Attr &r) {
             EXPECT_EQ(r.modFlags, 1);
             EXPECT_EQ(r.modMode, ZrModMode::Whole);
         }, false},
        {"argument UI", [](auto &d) { d.SetArgumentUI(new CZrArgumentUIHandler); },
         [](const Attr &r) { EXPECT_NE(r.argumentUI, nullptr); }, false},
        {"limits only", [](auto &d) {
             EXPECT_TRUE(d.SetMinInt(-2, false));
             EXPECT_TRUE(d.SetMaxFloat(2.5, true));
         },
         [](const Attr &r) {
             // Minimum and maximum each carry their own number type and their own clamp mark, so
             // an integer hint and an enforced float limit can stand on one record.
             EXPECT_TRUE(r.hasMin && r.minIsInt && !r.clampMin);
             EXPECT_EQ(r.minInt, -2);
             EXPECT_TRUE(r.hasMax && !r.maxIsInt && r.clampMax);
             EXPECT_EQ(r.maxFloat, 2.5);
         }, true},
        {"a float minimum after an integer one", [](auto &d) { d.SetMinInt(3, true); d.SetMinFloat(0.5, false); },
         [](const Attr &r) {
             // The second call replaces the whole minimum, including its type and clamp mark, so
             // the enforced 3 leaves nothing behind.
             EXPECT_FALSE(r.minIsInt);
             EXPECT_FALSE(r.clampMin);
             EXPECT_EQ(r.minFloat, 0.5);
         }, true},
        {"hint flags", [](auto &d) { d.SetHintFlags(0x10); },
         [](const Attr &r) { EXPECT_EQ(r.hintFlags, 0x10); }, true},
        {"channel UI", [](auto &d) { d.SetChannelUI(new CZrChannelUIHandler); },
         [](const Attr &r) {
             ASSERT_NE(r.channelUI, nullptr);
             // The same pointer, not just equal text: the handler's name points into the record's
             // string and is valid only while that string is unchanged and the record lives.
             EXPECT_EQ(r.channelUI->name, r.name.c_str());
         }, true},
        {"dependencies", [](auto &d) { d.AddDependency("size", "mesh"); d.AddDependency("visible", nullptr); },
         [](const Attr &r) {
             ASSERT_EQ(r.dependencies.size(), 2u);
             EXPECT_EQ(r.dependencies[0].channel, "size");
             EXPECT_EQ(r.dependencies[0].itemType, "mesh");
             EXPECT_FALSE(r.dependencies[0].noItemType);
             EXPECT_EQ(r.dependencies[1].channel, "visible");
             EXPECT_TRUE(r.dependencies[1].itemType.empty());
             // A null item type is stored as an empty string plus this mark, since the string
             // alone could not tell it from an empty type that was given.
             EXPECT_TRUE(r.dependencies[1].noItemType);
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CZrAttributeDesc desc;
        desc.Add("before", "integer");
        desc.Add("value", "float");
        c.set(desc);
        c.check(*desc.Table().last);
        EXPECT_EQ(desc.HasChannelUI(), c.channelUI);
        // The record before is untouched.
        const Attr &before = *desc.Table().first;
        EXPECT_EQ(before.defaultKind, ZrDefaultKind::None);
        EXPECT_FALSE(before.hasMin || before.isModChannel || before.channelUI || !before.dependencies.empty());
    }
}

TEST(AttributeDescTable, ARecordDeletesItsHandlersFirstInOrder)
{
    // Declared outside the inner block because the handlers write to it while the description is
    // being destroyed.
    Trail trail;
    {
        CZrAttributeDesc desc;
        desc.Add("a", "integer");
        // The three are set in the reverse of the order expected on deletion. The order therefore
        // belongs to the record and does not follow the calls; between records, a goes before b.
        desc.SetValueHints(new NotedValueHints(trail));
        desc.SetArgumentUI(new NotedArgumentUI(trail));
        desc.SetChannelUI(new NotedChannelUI(trail));
        desc.Add("b", "integer");
        desc.SetChannelUI(new NotedChannelUI(trail));
        EXPECT_TRUE(trail.deleted.empty());
    }
    EXPECT_EQ(trail.deleted, (std::vector<std::string>{"channel UI", "argument UI", "value hints", "channel UI"}));
}

// Calls Clamp directly on records whose limits have the other number type, with and without
// enforcement.
TEST(AttributeDescTable, LimitsHoldValuesOnlyWhereTheyClamp)
{
    CZrAttributeDesc desc;
    desc.Add("i", "integer");
    desc.SetMinFloat(-2.5, true);   // an integer is held to -2
    desc.SetMaxInt(10, false);      // given, not enforced
    desc.Add("f", "float");
    desc.SetMinInt(1, true);
    desc.SetMaxFloat(1.5, true);
    const Attr &i = *desc.Table().first;
    const Attr &f = *desc.Table().last;
    // -3 and INT32_MIN are raised to -2, while 11 stays because the maximum of 10 is not enforced.
    struct Case {
        int32_t in, out;
    } ints[] = {{-3, -2}, {-2, -2}, {0, 0}, {11, 11}, {INT32_MIN, -2}};
    for (const Case &c : ints)
        EXPECT_EQ(CZrAttributeDesc::Clamp(i, c.in), c.out) << c.in;
    // The integer minimum of 1 holds for a float record as well, so 0.5 is raised to 1.0.
    EXPECT_EQ(CZrAttributeDesc::Clamp(f, 0.5), 1.0);
    EXPECT_EQ(CZrAttributeDesc::Clamp(f, 1.25), 1.25);
    EXPECT_EQ(CZrAttributeDesc::Clamp(f, 7.0), 1.5);
    EXPECT_TRUE(std::isnan(CZrAttributeDesc::Clamp(f, std::nan(""))));
}

} // namespace
