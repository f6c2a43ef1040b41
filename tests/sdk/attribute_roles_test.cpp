// What a description does in its roles against recording host objects: channel set-up and
// hints, evaluation channels and values, modifier channels, argument hints, structure order,
// and attributes over a structure.
#include "command_fakes.hpp"

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/attributes_from_desc.hpp>
#include <zrsdk/global_cache.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// Records every call it gets as text, in order.
class Recorder : public fake::Object {
public:
    std::vector<std::string> calls;
    // The table entries get only an interface pointer. This finds the fake behind it, which is how
    // they reach their state without captures.
    static Recorder &Of(void *self) { return *fake::Object::Of<Recorder>(self); }
    static void Say(void *self, std::string text) { Of(self).calls.push_back(std::move(text)); }
};

// Formats a number in its shortest usual form, so that 0.5 is logged as "0.5" and 4.0 as "4". The
// expected call lists rely on this form.
std::string Num(double v)
{
    // Enough room for %g, whose longest finite results, such as -1.23457e+308, take 13 characters
    // and the terminating zero.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Stands in for the host object that channels are declared on. Each table entry logs its arguments
// as one text, so a test can compare the whole sequence of calls at once.
class AddChannel : public Recorder {
public:
    AddChannel()
    {
        // Starts from the entries shared by the fakes; the ones this test needs are then replaced.
        // The lambdas capture nothing, as they must in order to convert to plain function
        // pointers.
        m_table = fake::CommonTable<vt_IZrAddChannel>();
        m_table.NewChannel = [](vt_IZrAddChannel **s, const char *n, const char *t) {
            Say(s, std::string("new ") + n + " " + t);
            return ZR_OK;
        };
        m_table.SetVector = [](vt_IZrAddChannel **s, const char *c) { Say(s, std::string("vector ") + c); return ZR_OK; };
        m_table.SetHint = [](vt_IZrAddChannel **s, const ZrTextHint *) { Say(s, "hint"); return ZR_OK; };
        // Both numbers are logged, which shows that the unused one is passed as 0: an integer
        // default of 4 gives "default 0 4" and a float default of 0.5 gives "default 0.5 0".
        m_table.SetDefault = [](vt_IZrAddChannel **s, double f, int32_t i) {
            Say(s, "default " + Num(f) + " " + std::to_string(i));
            return ZR_OK;
        };
        m_table.SetDefaultArray = [](vt_IZrAddChannel **s, const uint64_t *v) {
            // Only the eighth element is logged; it stands for the array having arrived at full
            // length.
            Say(s, "array " + std::to_string(v[7]));
            return ZR_OK;
        };
        m_table.SetStorage = [](vt_IZrAddChannel **s, const char *t) { Say(s, std::string("storage ") + t); return ZR_OK; };
        m_table.DefaultObject = [](vt_IZrAddChannel **s, void **out) {
            Say(s, "object");
            fake::Value &value = static_cast<AddChannel &>(Of(s)).value;
            *out = value.First();
            // The pointer handed out counts as a reference of its own.
            ++value.refs;
            return ZR_OK;
        };
        // The face is given the address of a member, so the table lives exactly as long as the
        // fake that answers through it.
        AddFace(IID_IZrAddChannel, &m_table);
    }
    fake::Value value{"string"};

private:
    vt_IZrAddChannel m_table;
};

// Integer and float limits are logged under different words, so a test sees which type of limit
// was passed on and not just its number.
class Hints : public Recorder {
public:
    Hints()
    {
        m_table = fake::CommonTable<vt_IZrUIHints>();
        m_table.MinInt = [](vt_IZrUIHints **s, int32_t v) { Say(s, "minInt " + std::to_string(v)); return ZR_OK; };
        m_table.MaxInt = [](vt_IZrUIHints **s, int32_t v) { Say(s, "maxInt " + std::to_string(v)); return ZR_OK; };
        m_table.MinFloat = [](vt_IZrUIHints **s, double v) { Say(s, "minFloat " + Num(v)); return ZR_OK; };
        m_table.MaxFloat = [](vt_IZrUIHints **s, double v) { Say(s, "maxFloat " + Num(v)); return ZR_OK; };
        m_table.ChannelFlags = [](vt_IZrUIHints **s, uint32_t v) { Say(s, "flags " + std::to_string(v)); return ZR_OK; };
        AddFace(IID_IZrUIHints, &m_table);
    }

private:
    vt_IZrUIHints m_table;
};

// An evaluation answering attribute indices from 10, and the attributes it reads: index 10 + k
// holds values[k]; a string index answers a long text.
class Evaluation : public Recorder {
public:
    Evaluation()
    {
        m_eval = fake::CommonTable<vt_IZrEvaluation>();
        m_eval.AddChannelName = [](vt_IZrEvaluation **s, void *, const char *name, int32_t mode, int32_t *out) {
            Evaluation &e = static_cast<Evaluation &>(Of(s));
            // Refuses before anything is logged or numbered, so a refused channel leaves no trace
            // in calls and uses up no index.
            if (e.refuse == name)
                return ZR_E_NOTFOUND;
            Say(s, std::string(name) + " " + std::to_string(mode));
            *out = e.next++;
            return ZR_OK;
        };
        m_attrs = fake::CommonTable<vt_IZrAttributes>();
        m_attrs.GetInt = [](vt_IZrAttributes **s, uint32_t i, int32_t *out) {
            Evaluation &e = static_cast<Evaluation &>(Of(s));
            // Index 10 reads values[0], 11 reads values[1] and so on. A NaN marks a read that
            // fails; testing for it here also keeps it from reaching the integer conversion below,
            // which is undefined for NaN.
            if (i < 10 || i - 10 >= e.values.size() || std::isnan(e.values[i - 10]))
                return ZR_E_FAILED;
            *out = static_cast<int32_t>(e.values[i - 10]);
            return ZR_OK;
        };
        m_attrs.GetFloat = [](vt_IZrAttributes **s, uint32_t i, double *out) {
            Evaluation &e = static_cast<Evaluation &>(Of(s));
            if (i < 10 || i - 10 >= e.values.size() || std::isnan(e.values[i - 10]))
                return ZR_E_FAILED;
            *out = e.values[i - 10];
            return ZR_OK;
        };
        // Ignores the index and counts each attempt, so a test can tell whether the caller came
        // back with a larger buffer.
        m_attrs.GetString = [](vt_IZrAttributes **s, uint32_t, char *buffer, uint32_t length) {
            Evaluation &e = static_cast<Evaluation &>(Of(s));
            ++e.stringReads;
            return CopyStringToBuffer(e.text, buffer, length);
        };
        AddFace(IID_IZrEvaluation, &m_eval);
        AddFace(IID_IZrAttributes, &m_attrs);
    }
    // The index the next accepted channel gets. Starting at 10 and not 0 shows whether the
    // description respects the first index it is given.
    int32_t next = 10;
    std::string refuse;
    std::vector<double> values;
    // 3003 characters, long enough to need more than one attempt. The different ending shows that
    // the tail arrived too.
    std::string text = std::string(3000, 'x').append("end");
    int stringReads = 0;

private:
    vt_IZrEvaluation m_eval;
    vt_IZrAttributes m_attrs;
};

// Records how modifier channels are declared and which kind of access is then asked for. All four
// access entries end in Give, so they differ only in what they log.
class ModSetup : public Recorder {
public:
    ModSetup()
    {
        m_table = fake::CommonTable<vt_IZrChannelModSetup>();
        m_table.AddChannel = [](vt_IZrChannelModSetup **s, const char *n, uint32_t f) {
            Say(s, std::string("add ") + n + " " + std::to_string(f));
            return ZR_OK;
        };
        m_table.AddTime = [](vt_IZrChannelModSetup **s) { Say(s, "time"); return ZR_OK; };
        m_table.ReadAccess = [](vt_IZrChannelModSetup **s, const char *n, void **out) {
            Say(s, std::string("read ") + n);
            return Give(s, out);
        };
        m_table.WriteAccess = [](vt_IZrChannelModSetup **s, const char *n, void **out) {
            Say(s, std::string("write ") + n);
            return Give(s, out);
        };
        m_table.SetupAccess = [](vt_IZrChannelModSetup **s, const char *n, void **out) {
            Say(s, std::string("setup ") + n);
            return Give(s, out);
        };
        m_table.TimeAccess = [](vt_IZrChannelModSetup **s, void **out) {
            Say(s, "time access");
            return Give(s, out);
        };
        AddFace(IID_IZrChannelModSetup, &m_table);
    }
    fake::Value accessor{"objref"};   // every accessor the set-up hands out
    // Makes the access calls succeed without an object.
    bool giveNone = false;

private:
    // Hands out the shared accessor, or null when giveNone is set. Both ways return ZR_OK, so a
    // caller has to look at the pointer as well as the result code.
    static ZrResult Give(vt_IZrChannelModSetup **s, void **out)
    {
        ModSetup &m = static_cast<ModSetup &>(Of(s));
        if (m.giveNone) {
            *out = nullptr;
            return ZR_OK;
        }
        // Each of the members bound to the one accessor holds a reference to it, hence one count
        // for each pointer given out.
        ++m.accessor.refs;
        *out = m.accessor.First();
        return ZR_OK;
    }
    vt_IZrChannelModSetup m_table;
};

struct RolesTest : ::testing::Test {
    void SetUp() override { cache.SetContext(host.HandOver()); }
    // Declared before the cache and so destroyed after it, which keeps the context valid while the
    // cache still exists.
    fake::CommandHost host;
    CZrGlobalCache cache;
};

// Covers each kind of default once and compares the complete sequence of calls. Records are
// declared in order, each starting with its "new" call, and the time record adds nothing.
TEST_F(RolesTest, ChannelsAreDeclaredWithTheirDefaultsAndStorage)
{
    static const ZrTextHint hints[] = {{0, "off"}, {-1, nullptr}};
    const int64_t array[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CZrAttributeDesc desc;
    desc.Add("count", "integer");
    desc.SetDefaultInt(4);
    desc.SetStorage();   // a numeric default takes no storage type
    desc.Add("pos", "distance");
    desc.SetVector("XYZ");
    desc.SetDefaultFloat(0.5);
    desc.Add("mode", "integer");
    desc.SetHints(hints);
    desc.Add("bits", "array");
    desc.SetDefaultArray(array);
    desc.Add("label", "string");
    desc.SetDefaultString("hello");
    desc.Add("world", "matrix4");
    desc.SetModMemberWhole(2, 0);
    desc.Add("other", "matrix4x");   // only the exact name takes its storage
    desc.SetModMemberWhole(2, 0);
    desc.AddTime(0);   // no channel
    AddChannel add;
    EXPECT_EQ(desc.SetupChannels(add.First()), ZR_OK);
    // A string has no place in the numeric default call: its storage type is named first and the
    // text is then put into the object the host hands out. The matrix gets a storage call without
    // any default.
    EXPECT_EQ(add.calls, (std::vector<std::string>{"new count integer", "default 0 4", "new pos distance",
                                                   "vector XYZ", "default 0.5 0", "new mode integer", "hint",
                                                   "new bits array", "array 8", "new label string",
                                                   "storage string", "object", "new world matrix4",
                                                   "storage matrix4", "new other matrix4x"}));
    // The text reached the object that DefaultObject gave out, which the log alone would not show.
    EXPECT_EQ(add.value.text, "hello");
}

// Hints, enabled state and dependencies are looked up by channel name. Where a record has a
// handler, the handler is asked; the other records answer from their own fields.
TEST_F(RolesTest, ChannelUIAnswersFromTheRecordByName)
{
    // Returning false from Enabled disables the channel. Returning true from UIHints says the
    // hints are done, so the record adds none of its own.
    struct Handler : CZrChannelUIHandler {
        bool Enabled(CZrUser_Item &, CZrUser_ChannelRead &, CZrUser_Message &) override { return false; }
        bool UIHints(CZrUser_UIHints &) override { return true; }
    };
    CZrAttributeDesc desc;
    desc.Add("size", "float");
    desc.SetMaxInt(10, false);
    desc.Add("gain", "float");
    desc.SetMinFloat(0.5, true);
    desc.SetHintFlags(3);
    desc.AddDependency("size", nullptr);
    desc.AddDependency("other", "mesh");
    desc.Add("locked", "integer");
    desc.SetChannelUI(new Handler);

    Hints size, gain, locked;
    desc.ChannelHints("size", size.First());
    desc.ChannelHints("gain", gain.First());
    desc.ChannelHints("locked", locked.First());
    // The maximum is not enforced for size, yet it is still passed on as a hint.
    EXPECT_EQ(size.calls, (std::vector<std::string>{"maxInt 10"}));
    EXPECT_EQ(gain.calls, (std::vector<std::string>{"minFloat 0.5", "flags 3"}));
    EXPECT_TRUE(locked.calls.empty());   // the handler gave the hints

    fake::Message message;
    EXPECT_EQ(desc.ChannelEnabled("size", nullptr, nullptr, message.First()), ZR_OK);
    EXPECT_EQ(message.code, ZR_OK);
    EXPECT_EQ(desc.ChannelEnabled("locked", nullptr, nullptr, message.First()), ZR_E_CMD_DISABLED);
    // The refusal is reported twice, as the result and as the code of the message object.
    EXPECT_EQ(message.code, ZR_E_CMD_DISABLED);

    EXPECT_EQ(desc.DependencyCount("size"), 0);
    EXPECT_EQ(desc.DependencyCount("gain"), 2);
    const char *channel = nullptr;
    // Starts as a text so that the null written for a dependency without an item type can be told
    // from a pointer left untouched.
    const char *type = "unset";
    desc.Dependency("gain", 0, &channel, &type);
    EXPECT_STREQ(channel, "size");
    EXPECT_EQ(type, nullptr);
    desc.Dependency("gain", 1, &channel, &type);
    EXPECT_STREQ(type, "mesh");
    void *out = nullptr;
    // A known channel without value hints gives a result code, while an unknown channel name, as
    // tried below, throws ZR_E_NOTIMPL.
    EXPECT_EQ(desc.ChannelValueHints("size", &out), ZR_E_NOTFOUND);
    try {
        desc.DependencyCount("nosuch");
        ADD_FAILURE() << "an unknown channel answered";
    } catch (ZrResult code) {
        EXPECT_EQ(code, ZR_E_NOTIMPL);
    }
}

// The members start at -1 and true, values that the expected results below never equal, so a
// member that was skipped is noticed.
struct Eval {
    double a = -1;
    double b[3] = {-1, -1, -1};
    int32_t c = -1;
    bool d = true;
    std::string s;
};

// Adds the evaluation channels, then reads them back by consecutive index. A vector takes one
// index per letter, so the numbers run a 10, b 11 to 13, c 14, out 15, d 16 and s 17.
TEST_F(RolesTest, EvaluationChannelsAreNumberedFromTheFirstAndReadClamped)
{
    CZrAttributeDesc desc;
    desc.Add("a", "float");
    desc.SetEvalChannel(1);
    desc.SetMemberFloat(offsetof(Eval, a));
    desc.SetMaxFloat(2.0, true);
    desc.Add("b", "float");
    desc.SetVector("XYZ");
    desc.SetEvalChannel(1);
    desc.SetMemberVector(offsetof(Eval, b));
    desc.SetMinFloat(0.0, true);
    desc.Add("c", "integer");
    desc.SetEvalChannel(1);
    desc.SetMemberInt(offsetof(Eval, c));
    desc.SetMinInt(0, true);
    desc.SetMaxInt(10, true);
    desc.Add("out", "float");
    desc.SetEvalChannel(2);   // written, never read
    // Shares the member of a. If this channel were read, its 99.0 would reach a and be held to 2.0
    // as well, so the log and the numbering tell as much as the value does.
    desc.SetMemberFloat(offsetof(Eval, a));
    desc.Add("d", "boolean");
    desc.SetEvalChannel(1);
    desc.SetMemberBool(offsetof(Eval, d));
    desc.Add("s", "string");
    desc.SetEvalChannel(1);
    desc.SetMemberString(offsetof(Eval, s));
    desc.Add("plain", "float");   // no evaluation channel

    Evaluation evaluation;
    // Returns the index of the first channel. Reading needs it again, because the description
    // works out the other indices by counting on from there.
    EXPECT_EQ(desc.AddEvalChannels(evaluation.First(), nullptr), 10);
    EXPECT_EQ(evaluation.calls, (std::vector<std::string>{"a 1", "b.X 1", "b.Y 1", "b.Z 1", "c 1", "out 2", "d 1", "s 1"}));

    // In index order from 10: a, the three parts of b, c, out and d. Channel out has to keep its
    // place here although it is not read, or d would be looked up one index too low.
    evaluation.values = {5.0, -1.0, 0.5, NAN, 15.0, 99.0, NAN};
    Eval values;
    desc.ReadEvalValues(evaluation.FaceOf(IID_IZrAttributes), 10, &values);
    EXPECT_EQ(values.a, 2.0);   // clamped to the maximum, not overwritten by "out"
    EXPECT_EQ(values.b[0], 0.0);
    EXPECT_EQ(values.b[1], 0.5);
    EXPECT_EQ(values.b[2], 0.0);   // a failed read
    EXPECT_EQ(values.c, 10);
    EXPECT_FALSE(values.d);        // a failed boolean read
    EXPECT_EQ(values.s, evaluation.text);
    EXPECT_GT(evaluation.stringReads, 1);   // the buffer grew

    Evaluation refusing;
    // The fifth name in line is refused. The channels before it have already been added, the error
    // is thrown with its own code, and the later ones are not tried.
    refusing.refuse = "c";
    try {
        desc.AddEvalChannels(refusing.First(), nullptr);
        ADD_FAILURE() << "a refused channel went unnoticed";
    } catch (ZrResult code) {
        EXPECT_EQ(code, ZR_E_NOTFOUND);
    }
    EXPECT_EQ(refusing.calls, (std::vector<std::string>{"a 1", "b.X 1", "b.Y 1", "b.Z 1"}));
}

// One wrapper for each thing to bind. pos needs two, next to each other, because it is bound
// letter by letter from the offset of its first element.
struct Bound {
    CZrUser_Value time;
    CZrUser_Value pos[2];
    CZrUser_Value whole;
    CZrUser_Value setup;
};

// Declaring and binding are separate passes over the same records. Declaring names every
// component; binding asks for one accessor per component, or one for the whole vector, depending
// on the mode of the record.
TEST_F(RolesTest, ModifierChannelsAreDeclaredAndBound)
{
    Bound probe;
    // Measures offsets on an instance, so the member passed in has to belong to the local probe.
    auto at = [&](const CZrUser_Value &m) {
        return static_cast<size_t>(reinterpret_cast<const char *>(&m) - reinterpret_cast<const char *>(&probe));
    };
    CZrAttributeDesc desc;
    desc.AddTime(at(probe.time));
    desc.Add("pos", "float");
    desc.SetVector("XY");
    desc.SetModMember(2, at(probe.pos[0]));
    desc.Add("size", "float");
    desc.SetVector("XY");
    // Still declared as size.X and size.Y, but bound once under the plain name "size" to a single
    // wrapper.
    desc.SetModMemberWhole(1, at(probe.whole));
    desc.Add("base", "float");
    desc.SetModMemberSetup(1, at(probe.setup));

    ModSetup setup;
    EXPECT_EQ(desc.AddModChannels(setup.First()), ZR_OK);
    // The last entry shows the set-up bit: the given 1 plus 4 makes 5.
    EXPECT_EQ(setup.calls, (std::vector<std::string>{"time", "add pos.X 2", "add pos.Y 2", "add size.X 1",
                                                     "add size.Y 1", "add base 5"}));
    setup.calls.clear();
    Bound bound;
    desc.BindModChannels(setup.First(), &bound);
    // The flags choose the access: 2 asks to write pos and 1 to read size. The set-up mode goes
    // before them, so base asks for set-up access despite its 1.
    EXPECT_EQ(setup.calls, (std::vector<std::string>{"time access", "write pos.X", "write pos.Y", "read size",
                                                     "setup base"}));
    EXPECT_TRUE(bound.time.IsSet() && bound.pos[0].IsSet() && bound.pos[1].IsSet() && bound.whole.IsSet() &&
                bound.setup.IsSet());

    // Each access call now returns ZR_OK with a null pointer, and binding has to treat that as a
    // failure and throw.
    setup.giveNone = true;
    Bound none;
    EXPECT_THROW(desc.BindModChannels(setup.First(), &none), ZrResult);
}

// Records are compared in the order of the description, and the first difference decides.
TEST_F(RolesTest, StructuresCompareByTheirScalarMembersInOrder)
{
    struct S {
        int32_t i = 0;
        std::string s;
        double v[2] = {0, 0};
    };
    const S probe;
    auto at = [&](const auto &m) {
        return static_cast<size_t>(reinterpret_cast<const char *>(&m) - reinterpret_cast<const char *>(&probe));
    };
    CZrAttributeDesc desc;
    desc.Add("i", "integer");
    desc.SetMemberInt(at(probe.i));
    desc.Add("s", "string");
    desc.SetMemberString(at(probe.s));
    desc.Add("v", "float");
    desc.SetVector("XY");
    desc.SetMemberVector(at(probe.v));
    // In the first row i decides, 1 against 2, although the strings are the other way round. In
    // the second, "a" comes before "ab" as its prefix. In the third, the byte 0xff counts as 255
    // and not as a negative char, so it sorts after "a".
    const struct {
        int32_t ai;
        const char *as;
        int32_t bi;
        const char *bs;
        int32_t order;
    } cases[] = {
        {1, "b", 2, "a", -1}, {3, "a", 3, "ab", -1}, {3, "\xff", 3, "a", 1}, {3, "x", 3, "x", 0},
    };
    for (const auto &c : cases) {
        S a, b;
        a.i = c.ai;
        a.s = c.as;
        b.i = c.bi;
        b.s = c.bs;
        b.v[1] = 9;   // vectors are not compared
        EXPECT_EQ(desc.Compare(&a, &b), c.order) << c.as << " " << c.bs;
        // Swapping the two sides must turn the sign, which also shows that 0 stays 0.
        EXPECT_EQ(desc.Compare(&b, &a), -c.order);
    }
}

TEST_F(RolesTest, LinkedChannelsWithoutAnyLinkAnswerNoneLinked)
{
    CZrAttributeDesc desc;
    desc.Add("a", "float");
    // The entry would count as a link, but the record was never marked as linked, so the table is
    // not consulted for it.
    const int32_t table[1] = {5};
    EXPECT_TRUE(desc.NoneLinked(table));
}

struct Styled {
    int32_t width = 0;
    bool shown = false;
    double opacity = 0;
    std::string label;
    double vector[2] = {0, 0};
};

// Keeps the names reported through Changed, so a test can see which writes were announced and in
// what order.
class Attributes : public CZrAttributesFromDesc {
public:
    void Changed(const char *name) override { changed.push_back(name); }
    std::vector<std::string> changed;
};

// Reads and writes a structure through attribute indices, which are the record numbers of its
// description. Writes are held to enforced limits only, and texts are formed from the present
// state of the structure.
TEST_F(RolesTest, AttributesOverAStructureClampWritesAndReportThem)
{
    const Styled probe;
    auto at = [&](const auto &m) {
        return static_cast<size_t>(reinterpret_cast<const char *>(&m) - reinterpret_cast<const char *>(&probe));
    };
    CZrAttributeDesc desc;
    desc.Add("width", "integer");
    desc.SetMaxInt(10, true);
    desc.SetMemberInt(at(probe.width));
    desc.Add("shown", "boolean");
    desc.SetMemberBool(at(probe.shown));
    desc.Add("opacity", "float");
    desc.SetMinFloat(0.0, false);   // a hint only: writes pass
    desc.SetMemberFloat(at(probe.opacity));
    desc.Add("label", "string");
    desc.SetMemberString(at(probe.label));
    desc.Add("vector", "float");
    desc.SetMemberVector(at(probe.vector));

    Styled style;
    Attributes attributes;
    attributes.SetDescription(&desc);
    attributes.SetStructure(&style);
    // 15 is cut to the enforced maximum of 10 before it is stored.
    EXPECT_EQ(attributes.SetInt(0, 15), ZR_OK);
    EXPECT_EQ(style.width, 10);
    EXPECT_EQ(attributes.SetInt(1, 7), ZR_OK);
    int32_t shown = 0;
    attributes.GetInt(1, &shown);
    // Any nonzero number sets a bool member, so the 7 reads back as 1.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(attributes.SetFloat(2, -0.5), ZR_OK);
    EXPECT_EQ(style.opacity, -0.5);
    // One report for each write; the read of index 1 in between adds none.
    EXPECT_EQ(attributes.changed, (std::vector<std::string>{"width", "shown", "opacity"}));

    char text[64];
    const struct {
        uint32_t index;
        ZrBoolStyle style;
        bool shown;
        const char *text;
    } texts[] = {
        {1, ZrBoolStyle::Words, true, "true"},
        {1, ZrBoolStyle::Check, true, "\x03(i:MIMG_CHECKMARK)"},
        {1, ZrBoolStyle::Check, false, ""},
        {1, ZrBoolStyle::Visible, true, "\x03(i:uiicon_visible_item,33554431)"},
    };
    for (const auto &t : texts) {
        // SetBoolStyle would change the current record, which is the last one, "vector". The cast
        // reaches the second record instead, and is allowed because the description itself is not
        // const.
        const_cast<pv_AttributeDesc::Attr *>(desc.Table().first->next)->boolStyle = t.style;
        style.shown = t.shown;
        EXPECT_EQ(attributes.GetString(t.index, text, sizeof text), ZR_OK);
        EXPECT_STREQ(text, t.text);
    }
    // Written straight into the structure, past the attributes, to show that the text is made anew
    // from the member at each call.
    style.width = -42;
    attributes.GetString(0, text, sizeof text);
    EXPECT_STREQ(text, "-42");
    style.opacity = 0.5;
    attributes.GetString(2, text, sizeof text);
    EXPECT_STREQ(text, "0.5");
    const_cast<pv_AttributeDesc::Attr *>(desc.Table().first->next)->boolStyle = ZrBoolStyle::Words;
    style.shown = false;
    // Three bytes hold two characters and the terminating zero, so "false" is cut to "fa" and the
    // error tells that it was cut.
    EXPECT_EQ(attributes.GetString(1, text, 3), ZR_E_SHORTBUFFER);
    EXPECT_STREQ(text, "fa");
    // A vector member has no text form, which is a result code; an unknown name or an index past
    // the five records throws.
    EXPECT_EQ(attributes.GetString(4, text, sizeof text), ZR_E_NOTFOUND);
    EXPECT_EQ(attributes.Value(0, nullptr, 0), ZR_E_NOTIMPL);
    uint32_t index = 0;
    EXPECT_THROW(attributes.Lookup("nosuch", &index), ZrResult);
    EXPECT_THROW(attributes.GetInt(9, &shown), ZrResult);
}

} // namespace

namespace {

// What the channel value service below was asked, and the linked values it answers by channel
// index (the current value when the channel is not in the table).
struct ChannelValueLog {
    std::vector<std::string> calls;
    std::map<int32_t, double> linked;

    // Falls back to the value the caller passed in, so a channel without an entry comes through
    // unchanged.
    double Answer(int32_t channel, double current) const
    {
        const auto found = linked.find(channel);
        return found == linked.end() ? current : found->second;
    }
};
// The table entries cannot capture anything, so they find the log here. A test must point it at
// its own log before the service is called.
ChannelValueLog *g_channelValues = nullptr;

vt_IZrChannelValueService ChannelValueTable()
{
    auto table = fake::CommonTable<vt_IZrChannelValueService>();
    table.Register = [](vt_IZrChannelValueService **, void *, void *, int32_t channel, void *, int32_t flag) {
        g_channelValues->calls.push_back("register " + std::to_string(channel) + " flag " + std::to_string(flag));
        return ZR_OK;
    };
    table.IntValue = [](vt_IZrChannelValueService **, void *, void *, int32_t channel, int32_t current) {
        // The log holds doubles, which represent each int32_t exactly, so an integer passed
        // through unchanged loses nothing.
        return static_cast<int32_t>(g_channelValues->Answer(channel, current));
    };
    table.FloatValue = [](vt_IZrChannelValueService **, void *, void *, int32_t channel, double current) {
        return g_channelValues->Answer(channel, current);
    };
    return table;
}

// An item whose channels are named by their position in a list.
class NamedChannels : public Recorder {
public:
    std::vector<std::string> names;

    NamedChannels()
    {
        m_table = fake::CommonTable<vt_IZrItem>();
        m_table.ChannelLookup = [](vt_IZrItem **s, const char *name, int32_t *out) {
            const auto &names = fake::Object::Of<NamedChannels>(s)->names;
            // The first match wins, and its position in the list is the channel index that gets
            // registered.
            const auto found = std::find(names.begin(), names.end(), name);
            if (found == names.end())
                return ZR_E_NOTFOUND;
            *out = static_cast<int32_t>(found - names.begin());
            return ZR_OK;
        };
        AddFace(IID_IZrItem, &m_table);
    }

private:
    vt_IZrItem m_table;
};

// Holds only plain members, so its offsets can be taken with offsetof.
struct Linked {
    int32_t count;
    bool on;
    double weight;
    double offset[3];
};

} // namespace

TEST_F(RolesTest, LinkedChannelsRegisterWithTheServiceAndTakeItsValuesClamped)
{
    ChannelValueLog service;
    g_channelValues = &service;
    // Static because the host is a member of the fixture and outlives the test body; a local table
    // would be gone while the host still had its address.
    static const vt_IZrChannelValueService table = ChannelValueTable();
    host.AddFace(IID_IZrChannelValueService, &table);
    NamedChannels item;
    // The positions become the channel indices: count 0, on 1, weight 2 and offset 3 to 5. A
    // vector is looked up by its component names.
    item.names = {"count", "on", "weight", "offset.X", "offset.Y", "offset.Z"};

    CZrAttributeDesc desc;
    desc.Add("count", "integer");
    desc.SetLinked();
    desc.SetMaxInt(10, true);
    desc.SetMemberInt(offsetof(Linked, count));
    desc.Add("on", "boolean");
    desc.SetLinked();
    desc.SetMemberBool(offsetof(Linked, on));
    desc.Add("weight", "float");
    desc.SetMemberFloat(offsetof(Linked, weight));   // not linked: left as it is
    desc.Add("offset", "distance");
    desc.SetVector("XYZ");
    desc.SetLinked();
    desc.SetMemberVector(offsetof(Linked, offset));
    ASSERT_EQ(desc.LinkChannels(nullptr, item.First(), nullptr), ZR_OK);
    // Index 2 is absent because weight is not marked as linked.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"register 0 flag 1", "register 1 flag 1", "register 3 flag 1",
                                                       "register 4 flag 1", "register 5 flag 1"}));

    // Linked values come from the service, held to the described limits; the rest stay.
    service.linked = {{0, 25.0}, {1, 1.0}, {4, -2.5}};
    // The input supplies the current value for each linked channel. It differs from the output in
    // the members that matter, so the checks can tell which of the two a result came from.
    const Linked input{3, false, 0.5, {1, 2, 3}};
    Linked output{0, false, 9.0, {0, 0, 0}};
    desc.ApplyLinkedValues(nullptr, nullptr, &output, &input);
    // The service answers 25, which the enforced maximum cuts to 10.
    EXPECT_EQ(output.count, 10);
    EXPECT_TRUE(output.on);
    // Kept from the output and not taken from the input's 0.5, since members that are not linked
    // are not written at all.
    EXPECT_EQ(output.weight, 9.0);
    // Channel 3 has no entry in the service, so the 1 of the input comes back and replaces the 0
    // of the output.
    EXPECT_EQ(output.offset[0], 1.0);
    EXPECT_EQ(output.offset[1], -2.5);
    EXPECT_EQ(output.offset[2], 3.0);
    const int32_t none[6] = {-1, -1, -1, -1, -1, -1};
    // -1 stands for no link. The single other entry, at index 4, belongs to offset.Y, and one
    // linked component is enough to make the answer false.
    const int32_t some[6] = {-1, -1, -1, -1, 2, -1};
    EXPECT_TRUE(desc.NoneLinked(none));
    EXPECT_FALSE(desc.NoneLinked(some));
}
