/*
 * Drives spawned commands, notifiers and selection types through their raw function tables, the
 * way a host does, and checks the results against the fakes' logs. A core's GetObject() gives a
 * polymorph whose Spawn makes a server object, and the core is then asked for the user object or
 * handler behind it. Cores that remember what they made let a test change or read that object
 * directly. The fixture installs the fake host's context in the cache before a test builds its
 * core.
 */
#include "selection_fakes.hpp"

#include <zrsdk/dynamic_attributes.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/id4.hpp>
#include <zrsdk/meta_command.hpp>
#include <zrsdk/meta_notifier.hpp>
#include <zrsdk/meta_selection_type.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace {

// Filled by ReadArgs through member offsets. countSet and label start with values that reading
// unset arguments must change: true becomes false and "old" becomes empty.
struct Args {
    int32_t count = 0;
    bool countSet = true;
    std::string label = "old";
    double scale = 0;
};

int g_setups = 0;

class Described : public CZrCommand {
public:
    void SetupArguments(CZrAttributeDesc &desc) override
    {
        ++g_setups;
        // The calls after an Add apply to the argument it added, so their order matters. Add also
        // fixes the index: "count" is 0, "label" 1 and "scale" 2.
        desc.Add("count", "integer");
        desc.SetDefaultInt(3);
        // A host value outside the limits is moved to the nearer one: -5 is read as 1 and 99 as
        // 10.
        desc.SetMinInt(1, true);
        desc.SetMaxInt(10, true);
        desc.SetMemberInt(offsetof(Args, count));
        desc.SetIsSetMember(offsetof(Args, countSet));
        desc.Add("label", "string");
        desc.SetMemberString(offsetof(Args, label));
        desc.Add("scale", "float");
        desc.SetDefaultInt(7);   // a default of another kind is not used
        desc.SetMemberFloat(offsetof(Args, scale));
    }
    bool Enabled() override { return enabled; }
    void Execute() override
    {
        ReadArgs(&args);
        if (!missing.empty()) {
            int32_t out = 0;
            ReadInt(missing.c_str(), out, 0);
        }
    }
    void NotifiersReady() override
    {
        // Notifiers can still be added at this point; once clients have been attached, AddNotifier
        // throws a ZrResult.
        if (extra)
            AddNotifier("user.n", "u");
    }
    const char *UserName() override { return "Described"; }

    Args args;
    bool enabled = true;
    bool extra = true;
    std::string missing;
};

class DescribedCore : public CZrMeta_Command_Core {
public:
    DescribedCore() : CZrMeta_Command_Core("desc.command")
    {
        AddNotifier("core.n", "c");
        AddFlags(0x10);
        AddFlags(0);
        SetTag("server.username", "Described");
    }
    CZrCommand *NewUserObject() override
    {
        // Follows the newest instance: after two spawns it is the second one's user command, and
        // it stays null while none has been made.
        last = new Described;
        return last;
    }
    Described *last = nullptr;
};

struct MetaTest : ::testing::Test {
    void SetUp() override
    {
        g_setups = 0;
        cache.SetContext(host.HandOver());
        host.clientLabels = {{a.Ptr(), "A"}, {b.Ptr(), "B"}};
    }
    // Gives a borrowed interface pointer, since the reference from the query is dropped at once.
    // It points to a table pointer, hence calls of the form (*p)->Method(p, ...).
    template <class VT>
    static VT **As(void *object)
    {
        void *out = nullptr;
        EXPECT_EQ(ZrQueryInterface(object, ZrInterfaceTraits<VT>::iid, &out), ZR_OK);
        ReleaseObject(out);   // the spawned object keeps it alive
        return static_cast<VT **>(out);
    }
    static ZrResult MessageCode(vt_IZrCommand **command)
    {
        void *raw = nullptr;
        (*command)->Message(command, &raw);
        CZrUser_Message message;
        message.TakeFrom(raw);
        return message.Code();
    }

    // Declared before the cache so that it is destroyed after it, as the cache was given this
    // host's context.
    fake::SelectionHost host;
    CZrGlobalCache cache;
    fake::CommandEvent a, b;
};

TEST_F(MetaTest, DescribedArgumentsAreReadIntoTheStructure)
{
    DescribedCore core;
    CZrGenericPolymorph *poly = core.GetObject();
    auto *first = As<vt_IZrCommand>(poly->Spawn(&IID_IZrCommand));
    auto *second = As<vt_IZrCommand>(poly->Spawn(&IID_IZrCommand));
    EXPECT_EQ(g_setups, 1);   // described once, by the first instance
    auto *attrs = As<vt_IZrAttributes>(second);
    EXPECT_EQ((*attrs)->Count(attrs), 3u);

    struct Case {
        int32_t count;   // written by the host; 0 leaves it unset
        int32_t read;
        bool set;
    } cases[] = {{0, 3, false}, {-5, 1, true}, {4, 4, true}, {99, 10, true}};
    // Arguments are reset first so that a case does not see the value of the one before. For {-5,
    // 1, true} the host sets -5, Execute reads it as 1 and countSet becomes true. For 0 nothing is
    // set, so the default 3 is read and countSet becomes false.
    for (const Case &c : cases) {
        (*second)->ArgResetAll(second);
        if (c.count)
            (*attrs)->SetInt(attrs, 0, c.count);
        (*second)->Execute(second, 0);
        EXPECT_EQ(core.last->args.count, c.read) << c.count;
        EXPECT_EQ(core.last->args.countSet, c.set) << c.count;
    }
    EXPECT_EQ(core.last->args.label, "");
    EXPECT_EQ(core.last->args.scale, 0.0);

    uint32_t flags = 0;
    EXPECT_EQ((*second)->Flags(second, &flags), ZR_OK);
    EXPECT_EQ(flags, 0x10u);
    const char *text = nullptr;
    EXPECT_EQ((*second)->UserName(second, &text), ZR_OK);
    EXPECT_STREQ(text, "Described");
    EXPECT_EQ((*second)->Description(second, &text), ZR_E_NOTIMPL);

    core.last->missing = "nosuch";
    (*second)->Execute(second, 0);
    EXPECT_EQ(MessageCode(second), ZR_E_OUTOFRANGE);
    ReleaseObject(first);
    ReleaseObject(second);
}

TEST_F(MetaTest, EnableReportsIntoTheHostsMessage)
{
    DescribedCore core;
    auto *command = As<vt_IZrCommand>(core.GetObject()->Spawn(&IID_IZrCommand));
    fake::Message message;
    // Stands for the caller's own reference; still 1 at the end means that whatever Enable took it
    // also gave back.
    message.refs = 1;
    EXPECT_EQ((*command)->Enable(command, message.First()), ZR_OK);
    core.last->enabled = false;
    EXPECT_EQ((*command)->Enable(command, message.First()), ZR_E_CMD_DISABLED);
    EXPECT_EQ(message.code, ZR_E_CMD_DISABLED);
    EXPECT_EQ(message.refs, 1);   // not kept after the call
    EXPECT_EQ((*command)->ArgEnable(command, 0), ZR_OK);
    // Three arguments are described, so 5 is past the end. Index 0 succeeds even with the command
    // disabled.
    EXPECT_EQ((*command)->ArgEnable(command, 5), ZR_E_OUTOFRANGE);
    ReleaseObject(command);
}

TEST_F(MetaTest, NotifiersComeFromTheCoreThenTheUser)
{
    DescribedCore core;
    auto *command = As<vt_IZrCommand>(core.GetObject()->Spawn(&IID_IZrCommand));
    // The first client makes the notifiers, the core's before the user's. The client added next
    // for argument 1 joins them, so two names are listed while four additions are logged.
    EXPECT_EQ((*command)->NotifyAddClient(command, -1, a.Ptr()), ZR_OK);
    EXPECT_EQ((*command)->NotifyAddClient(command, 1, b.Ptr()), ZR_OK);   // joins the same notifiers
    EXPECT_EQ((*command)->NotifyAddClient(command, 1, b.Ptr()), ZR_E_FAILED);   // an argument's, once only
    EXPECT_EQ(host.NotifierNames(), (std::vector<std::string>{"core.n(c)", "user.n(u)"}));
    EXPECT_EQ(host.notifierLog.calls, (std::vector<std::string>{"core.n+A", "user.n+A", "core.n+B", "user.n+B"}));
    EXPECT_THROW(core.last->AddNotifier("late", ""), ZrResult);
    host.notifierLog.calls.clear();
    ReleaseObject(command);
    // Clients leave in address order.
    std::sort(host.notifierLog.calls.begin(), host.notifierLog.calls.end());
    EXPECT_EQ(host.notifierLog.calls, (std::vector<std::string>{"core.n-A", "core.n-B", "user.n-A", "user.n-B"}));
}

TEST_F(MetaTest, SuppressedSpawnMakesNoUserCommand)
{
    // Spawn still returns a server, but NewUserObject is not called. Answers that need the user
    // command then fail or are empty, while the tag set by the core remains.
    host.allowsSpawn = 0;
    DescribedCore core;
    auto *command = As<vt_IZrCommand>(core.GetObject()->Spawn(&IID_IZrCommand));
    EXPECT_EQ(core.last, nullptr);
    const char *text = nullptr;
    EXPECT_EQ((*command)->UserName(command, &text), ZR_E_NOOBJECT);
    auto *attrs = As<vt_IZrAttributes>(command);
    EXPECT_EQ((*attrs)->Count(attrs), 0u);
    auto *tags = As<vt_IZrTagDescription>(command);
    EXPECT_EQ((*tags)->TagCount(tags), 1u);
    // The guid is filled in beforehand to show that describing a text tag leaves this field as the
    // caller set it.
    ZrTagDescRecord row{nullptr, nullptr, &IID_IZrItem};
    EXPECT_EQ((*tags)->DescribeTag(tags, 0, &row), ZR_OK);
    EXPECT_STREQ(row.type, "server.username");
    EXPECT_EQ(row.guid, &IID_IZrItem);
    EXPECT_EQ((*tags)->DescribeTag(tags, 1, &row), ZR_E_OUTOFRANGE);
    ReleaseObject(command);
}

TEST_F(MetaTest, ExecFlagsTest)
{
    Described user;
    EXPECT_FALSE(user.TestExecFlags(false));
    // EXPECT_THROW checks the type alone, so a catch is needed to compare the code.
    try {
        user.TestExecFlags(true);
        FAIL();
    } catch (ZrResult code) {
        EXPECT_EQ(code, ZR_E_CMD_EXECFLAGS);
    }
    int32_t out = 0;
    EXPECT_THROW(user.ReadInt("count", out, 0), ZrResult);   // outside a server
}

class Counting : public CZrNotifier_Core {
public:
    void SetArgs(const char *args) override { seen = args; }
    std::string seen;
};

class NotifierCore : public CZrMeta_Notifier_Core {
public:
    NotifierCore() : CZrMeta_Notifier_Core("desc.notifier") {}
    CZrNotifier_Core *NewUserObject() override { return new Counting; }
    // Called by ForEachNotifier for the notifiers alive at that moment. visits adds up over the
    // calls: 0 with none, 2 with two, then 3 after one was released.
    void VisitNotifier(CZrNotifier_Core &n) override
    {
        ++visits;
        n.Notify(9);
    }
    int visits = 0;
};

TEST_F(MetaTest, DescribedNotifiersAreVisitedWhileAlive)
{
    NotifierCore core;
    core.ForEachNotifier();
    EXPECT_EQ(core.visits, 0);
    CZrGenericPolymorph *poly = core.GetObject();
    auto *one = As<vt_IZrNotifier>(poly->Spawn(&IID_IZrNotifier));
    auto *two = As<vt_IZrNotifier>(poly->Spawn(&IID_IZrNotifier));
    EXPECT_EQ((*one)->SetArgs(one, "item +vd "), ZR_OK);
    const char *text = nullptr;
    (*one)->Args(one, &text);
    EXPECT_STREQ(text, "item +vd ");
    (*one)->Name(one, &text);
    EXPECT_STREQ(text, "desc.notifier");
    fake::Message notAClient;
    EXPECT_EQ((*one)->AddClient(one, notAClient.First()), ZR_E_NOINTERFACE);
    EXPECT_EQ((*one)->AddClient(one, a.Ptr()), ZR_OK);
    EXPECT_EQ((*one)->AddClient(one, a.Ptr()), ZR_OK);   // kept once, the new reference given back
    core.ForEachNotifier();
    EXPECT_EQ(core.visits, 2);
    EXPECT_EQ(a.events, (std::vector<uint32_t>{9}));
    ReleaseObject(one);
    EXPECT_EQ(a.refs, 1);   // its event was given back
    core.ForEachNotifier();
    EXPECT_EQ(core.visits, 3);
    ReleaseObject(two);
}

class Handler : public CZrSelectionTypeHandler {
public:
    uint32_t Size() override { return 8; }
    // Orders by address, not content: -1 when x lies lower, 1 when higher, 0 for the same pointer.
    int32_t Compare(const void *x, const void *y) override { return x < y ? -1 : x > y; }
};

class ShapeCore : public CZrMeta_SelectionType_Core {
public:
    ShapeCore() : CZrMeta_SelectionType_Core("desc.shape", "VSH") {}
    CZrSelectionTypeHandler *NewHandler() override
    {
        // The core owns the handlers, so the returned pointer is borrowed and stays valid after
        // its server is released. Growth of the vector moves the owners, not the handlers.
        handlers.push_back(std::make_unique<Handler>());
        return handlers.back().get();
    }
    std::vector<std::unique_ptr<Handler>> handlers;
};

TEST_F(MetaTest, SelectionTypeServers)
{
    ShapeCore core;
    EXPECT_EQ(core.TypeCode(), int32_t(ZR_ID4('V', 'S', 'H', ' ')));
    CZrGenericPolymorph *poly = core.GetObject();
    auto *type = As<vt_IZrSelectionType>(poly->Spawn(&IID_IZrSelectionType));
    auto *again = As<vt_IZrSelectionType>(poly->Spawn(&IID_IZrSelectionType));
    EXPECT_EQ(core.handlers.size(), 2u);   // one each
    EXPECT_EQ((*type)->Size(type), 8u);
    EXPECT_STREQ((*type)->TypeName(type), "desc.shape");
    int x = 0, y = 0;
    // The order of two locals in memory is not fixed, so the expected sign is worked out with the
    // same comparison.
    EXPECT_EQ((*type)->Compare(type, &x, &y), &x < &y ? -1 : 1);
    EXPECT_EQ((*type)->Entry7(type, nullptr), 0);
    EXPECT_EQ((*type)->Flags(type), 0u);
    // Set on the core after the spawn, yet the existing server reports it.
    core.SetFlag(true);
    EXPECT_EQ((*type)->Flags(type), 1u);

    auto *tags = As<vt_IZrTagDescription>(type);
    ASSERT_EQ((*tags)->TagCount(tags), 1u);
    ZrTagDescRecord row{};
    EXPECT_EQ((*tags)->DescribeTag(tags, 0, &row), ZR_OK);
    EXPECT_STREQ(row.type, "selType.codeID4");
    EXPECT_STREQ(row.info, "VSH");
    EXPECT_EQ((*tags)->DescribeTag(tags, 1, &row), ZR_E_OUTOFRANGE);
    ReleaseObject(type);
    EXPECT_EQ(core.handlers.front()->Size(), 8u);   // left alive

    int packet = 0;
    // With false a clear request goes out before the select; with true the select goes alone. The
    // four calls thus make five requests, all carrying the type code as a decimal number.
    core.Select(&packet, false);
    core.Select(&packet, true);
    core.Deselect(&packet);
    core.TypeRequest();
    const std::string code = std::to_string(core.TypeCode());
    EXPECT_EQ(host.requests, (std::vector<std::string>{"clear " + code, "select " + code, "select " + code,
                                                       "deselect " + code, "request " + code}));
    ReleaseObject(again);
}

} // namespace
