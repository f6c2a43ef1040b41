/*
 * Exercises commands, a popup choice and notifiers, partly through raw interface tables as a host
 * would and partly as plain C++ objects. The command fixture spawns a Sample and keeps two ways to
 * it: the interface pointer for the calls and the object itself for steering its hooks. Adding the
 * first client makes a command spawn its notifiers, and clients are then attached to them. The
 * fake host logs an attach as name+label and a detach as name-label, so the tests can check order
 * as well as number. Both fixtures hand the host to the global cache before a test creates
 * anything.
 */
#include "command_fakes.hpp"

#include <zrsdk/basic_command.hpp>
#include <zrsdk/command_notifier.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/notifier_host.hpp>
#include <zrsdk/popup_choice_command.hpp>
#include <zrsdk/ui_value.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A command with a typed pair of arguments, a hinted argument and steerable hooks.
class Sample : public CZrBasicCommand {
public:
    // mode determines the type of value, which starts as an integer and becomes a float once
    // ArgType has been asked. Index 2 is the argument with a notifier in its UI value, and also
    // the disabled one.
    Sample()
    {
        AddAttribute("mode", "integer");
        SetArgFlags(0, kArgTypeDetermining);
        AddAttribute("value", "integer");
        SetArgFlags(1, kArgVariableType);
        AddAttribute("hinted", "string");
    }
    uint32_t CommandFlags() override { return flags; }
    // Returning false ends the list, so the length of listed is the number of notifiers. Index 1
    // gives "cmd.two" with the arguments "a1".
    bool Notifier(uint32_t index, std::string &name, std::string &args) override
    {
        if (index >= listed.size())
            return false;
        name = listed[index];
        args = "a" + std::to_string(index);
        return true;
    }
    void NotifiersAdded() override { ++added; }
    bool Enabled(CZrUser_Message &) override { return enabled; }
    // Answers for a single argument, independently of the overload above, which answers for the
    // whole command.
    bool Enabled(uint32_t index, CZrUser_Message &) override { return index != 2; }
    const char *ArgType(uint32_t) override { return "float"; }
    bool UserNameText(std::string &out) override
    {
        out = "Sample";
        return true;
    }
    // Makes a new object on each call and keeps no pointer to it. Null means the argument has no
    // UI value and so adds no notifiers.
    CZrDynamicUIValue *UIValue(uint32_t index) override
    {
        if (index != 2)
            return nullptr;
        auto *value = new CZrUIValue;
        value->AddNotifier("hint.n", "h");
        return value;
    }
    // The run is counted before the throw, so runs also includes failed ones. The thrown code ends
    // up in the command's message.
    void DoExecute(uint32_t) override
    {
        ++runs;
        if (fail)
            throw ZrResult(fail);
    }

    uint32_t flags = 0;
    bool enabled = true;
    // Zero lets DoExecute finish normally; any other value is thrown as the result.
    ZrResult fail = 0;
    int runs = 0;
    // Counts the NotifiersAdded calls, which shows whether the notifiers were built once or again.
    int added = 0;
    std::vector<std::string> listed{"cmd.one", "cmd.two"};
};

struct CommandTest : ::testing::Test {
    void SetUp() override
    {
        cache.SetContext(host.HandOver());
        poly.AddFace<CZrImpl_Command>().AddFace<CZrImpl_Attributes>().AddFace<CZrImpl_AttributesUI>();
        // Spawn returns the IZrCommand face. The attributes face of the same object is reached
        // later with ZrQueryInterface.
        command = static_cast<vt_IZrCommand **>(static_cast<void *>(poly.Spawn(&IID_IZrCommand)));
        // Steps from the interface pointer to the C++ object behind it. No reference is taken, so
        // sample must not be used once the command has been released for the last time.
        sample = static_cast<Sample *>(reinterpret_cast<InterfaceObject *>(command)->object);
        // The labels are how the log writes a client: "cmd.one+A" means that a was attached to
        // cmd.one.
        host.clientLabels = {{a.Ptr(), "A"}, {b.Ptr(), "B"}};
    }
    void TearDown() override
    {
        // A test that releases the command itself sets the pointer to null, which prevents a
        // second release here. TearDown runs before the members are destroyed, so clients still
        // attached are let go while a, b and the host exist.
        if (command)
            ReleaseObject(command);
    }
    ZrResult MessageCode()
    {
        void *raw = nullptr;
        EXPECT_EQ((*command)->Message(command, &raw), ZR_OK);
        CZrUser_Message message;
        // The wrapper takes over the reference in raw, so there is no ReleaseObject for it here.
        message.TakeFrom(raw);
        return message.Code();
    }

    fake::CommandHost host;
    CZrGlobalCache cache;
    CZrPolymorph<Sample> poly;
    vt_IZrCommand **command = nullptr;
    Sample *sample = nullptr;
    fake::CommandEvent a, b;
};

TEST_F(CommandTest, HostCallsAnswerThroughTheHooks)
{
    uint32_t flags = 7;
    EXPECT_EQ((*command)->Flags(command, &flags), ZR_OK);
    EXPECT_EQ(flags, 0u);
    const char *text = nullptr;
    EXPECT_EQ((*command)->UserName(command, &text), ZR_OK);
    EXPECT_STREQ(text, "Sample");
    // Sample has no hook for a description, and the host is told so by the code.
    EXPECT_EQ((*command)->Description(command, &text), ZR_E_NOTIMPL);

    fake::Message hostMessage;
    hostMessage.refs = 1;
    hostMessage.code = 0x99;
    EXPECT_EQ((*command)->Enable(command, hostMessage.First()), ZR_OK);
    // The stale 0x99 is replaced even though the command is enabled, so the host never reads an
    // old code as the answer.
    EXPECT_EQ(hostMessage.code, ZR_OK);

    (*command)->Execute(command, 0);
    EXPECT_EQ(sample->runs, 1);
    EXPECT_EQ(MessageCode(), ZR_OK);
    sample->fail = ZR_E_NOTFOUND;
    (*command)->Execute(command, 0);
    // Execute's outcome is read from the message. The failed second run has overwritten the ZR_OK
    // of the first.
    EXPECT_EQ(MessageCode(), ZR_E_NOTFOUND);
}

// The errors the host meets through the command's entries.
TEST_F(CommandTest, ErrorsReachTheHostAsCodes)
{
    fake::Message hostMessage;
    hostMessage.refs = 1;
    uint32_t out = 0;
    // The cases share one command and run in this order. The third switches the command off for
    // the rest, whose codes don't depend on that. A ZrResult that a store would throw in C++
    // arrives here as a return value.
    struct Case {
        const char *what;
        std::function<ZrResult()> call;
        ZrResult code;
    } cases[] = {
        {"types without the determining argument", [&] { return (*command)->ArgSetTypes(command); }, ZR_E_ARG_UNSET},
        {"disabled argument", [&] { return (*command)->ArgEnable(command, 2); }, ZR_E_CMD_DISABLED},
        {"disabled command",
         [&] {
             sample->enabled = false;
             return (*command)->Enable(command, hostMessage.First());
         },
         ZR_E_CMD_DISABLED},
        {"flags past the last argument", [&] { return (*command)->ArgFlags(command, 3, &out); }, ZR_E_OUTOFRANGE},
        {"clear past the last argument", [&] { return (*command)->ArgClear(command, 3); }, ZR_E_OUTOFRANGE},
        {"unknown client", [&] { return (*command)->NotifyRemoveClient(command, a.Ptr()); }, ZR_E_NOTFOUND},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.call(), c.code) << c.what;
    // Enable leaves its code in the host's message as well as returning it.
    EXPECT_EQ(hostMessage.code, ZR_E_CMD_DISABLED);
    // The command is still disabled from the table above, yet argument 0 is enabled, because only
    // the argument's own hook is asked.
    EXPECT_EQ((*command)->ArgEnable(command, 0), ZR_OK);
}

TEST_F(CommandTest, ArgumentsResolveThroughTheCommandsType)
{
    vt_IZrAttributes **attrs = nullptr;
    // The second interface belongs to the same object and carries its own reference, released at
    // the end. A value set through it is therefore seen by the command's ArgSetTypes.
    ASSERT_EQ(ZrQueryInterface(command, &IID_IZrAttributes, reinterpret_cast<void **>(&attrs)), ZR_OK);
    EXPECT_EQ((*attrs)->SetInt(attrs, 0, 2), ZR_OK);
    EXPECT_EQ((*command)->ArgSetTypes(command), ZR_OK);
    const char *type = nullptr;
    (*attrs)->TypeName(attrs, 1, &type);
    EXPECT_STREQ(type, "float");
    uint32_t flags = 0;
    (*command)->ArgFlags(command, 0, &flags);
    EXPECT_EQ(flags, uint32_t(kArgTypeDetermining | kArgValueSet | kArgTypesResolved));
    ReleaseObject(attrs);
}

TEST_F(CommandTest, NotifiersAreMadeOnTheFirstClient)
{
    // Index 2 adds the notifiers of that argument's UI value behind the listed ones. With -1 only
    // the listed ones would be made.
    EXPECT_EQ((*command)->NotifyAddClient(command, 2, a.Ptr()), ZR_OK);
    EXPECT_EQ(host.NotifierNames(), (std::vector<std::string>{"cmd.one(a0)", "cmd.two(a1)", "hint.n(h)"}));
    EXPECT_EQ(sample->added, 1);
    EXPECT_EQ((*command)->NotifyAddClient(command, 2, b.Ptr()), ZR_OK);
    EXPECT_EQ((*command)->NotifyAddClient(command, -1, a.Ptr()), ZR_OK);   // recorded twice
    // The list was built for the first client and later calls only attach to it. Even the call
    // with -1 reaches hint.n, because that notifier exists by then.
    EXPECT_EQ(host.notifiers.size(), 3u);
    EXPECT_EQ(sample->added, 1);
    // Three calls on three notifiers give nine entries, grouped by client.
    EXPECT_EQ(host.notifierLog.calls,
              (std::vector<std::string>{"cmd.one+A", "cmd.two+A", "hint.n+A", "cmd.one+B", "cmd.two+B", "hint.n+B",
                                        "cmd.one+A", "cmd.two+A", "hint.n+A"}));
    host.notifierLog.calls.clear();
    EXPECT_EQ((*command)->NotifyRemoveClient(command, b.Ptr()), ZR_OK);
    EXPECT_EQ(host.notifierLog.calls, (std::vector<std::string>{"cmd.one-B", "cmd.two-B", "hint.n-B"}));

    host.notifierLog.calls.clear();
    ReleaseObject(command);
    command = nullptr;
    // Both records of A leave every notifier, and every notifier is released.
    EXPECT_EQ(host.notifierLog.calls,
              (std::vector<std::string>{"cmd.one-A", "cmd.one-A", "cmd.two-A", "cmd.two-A", "hint.n-A", "hint.n-A"}));
    for (auto &n : host.notifiers)
        EXPECT_EQ(n->refs, 0) << n->name;
}

TEST_F(CommandTest, NoListedNotifiersStillRecordsTheClient)
{
    sample->listed.clear();
    EXPECT_EQ((*command)->NotifyAddClient(command, -1, a.Ptr()), ZR_OK);
    EXPECT_TRUE(host.notifiers.empty());
    // NotifiersAdded runs even when there was nothing to add. The client is recorded too, or its
    // removal below would give ZR_E_NOTFOUND.
    EXPECT_EQ(sample->added, 1);
    EXPECT_EQ((*command)->NotifyRemoveClient(command, a.Ptr()), ZR_OK);
}

TEST_F(CommandTest, AFailedNotifierSpawnIsRetriedWithTheNextClient)
{
    host.spawnFails = ZR_E_DISABLED;
    EXPECT_EQ((*command)->NotifyAddClient(command, -1, a.Ptr()), ZR_E_DISABLED);
    EXPECT_EQ(sample->added, 0);
    // The failed call leaves nothing behind: the hook has not run and a is not recorded. That is
    // why the next client starts the building again from the beginning.
    EXPECT_EQ((*command)->NotifyRemoveClient(command, a.Ptr()), ZR_E_NOTFOUND);
    host.spawnFails = ZR_OK;
    EXPECT_EQ((*command)->NotifyAddClient(command, -1, a.Ptr()), ZR_OK);
    // Two and not three, since -1 names no argument and hint.n is left out.
    EXPECT_EQ(host.notifiers.size(), 2u);
}

struct NotifierTest : ::testing::Test {
    void SetUp() override
    {
        cache.SetContext(host.HandOver());
        host.clientLabels = {{a.Ptr(), "A"}, {b.Ptr(), "B"}};
    }
    fake::CommandHost host;
    CZrGlobalCache cache;
    fake::CommandEvent a, b;
};

TEST_F(NotifierTest, HostGivesEachClientOnceToEveryNotifier)
{
    {
        // The inner block destroys this object early, so that the log can be checked for what its
        // destructor detaches.
        CZrNotifierHost notifiers;
        notifiers.AddNotifier("n.one", "x");
        notifiers.AddNotifier(std::string("n.two"), std::string());
        notifiers.AddClient(a.Ptr());
        // A client already present is dropped here, unlike in a command, which records it a second
        // time.
        notifiers.AddClient(a.Ptr());
        notifiers.RemoveClient(b.Ptr());   // never added
        EXPECT_EQ(host.notifierLog.calls, (std::vector<std::string>{"n.one+A", "n.two+A"}));
        try {
            notifiers.AddNotifier("n.three", "");
            FAIL() << "a notifier after the first client";
        } catch (ZrResult code) {
            EXPECT_EQ(code, ZR_E_NOOBJECT);
        }
        // The list of notifiers is closed once a client is attached, so the refused call spawned
        // nothing.
        EXPECT_EQ(host.notifiers.size(), 2u);
        notifiers.AddClient(b.Ptr());
        notifiers.RemoveClient(a.Ptr());
        notifiers.RemoveClient(a.Ptr());
        // Emptied last, with only b still attached, so that what follows comes from the destructor
        // alone.
        host.notifierLog.calls.clear();
    }
    EXPECT_EQ(host.notifierLog.calls, (std::vector<std::string>{"n.one-B", "n.two-B"}));
}

class HintedArgs : public CZrDynamicAttributes {
public:
    HintedArgs() { AddAttribute("a", "integer"); }
    CZrDynamicUIValue *UIValue(uint32_t) override
    {
        auto *value = new CZrUIValue;
        for (const char *name : names)
            value->AddNotifier(name, "arg");
        return value;
    }
    // Read on each UIValue call, so clearing it makes the next UI value come without notifiers.
    std::vector<const char *> names{"h.one", "h.two"};
};

TEST_F(NotifierTest, ArgumentNotifiersComeOnce)
{
    HintedArgs args;
    CZrNotifierHost notifiers;
    notifiers.AddArgumentNotifiers(args, 0);
    EXPECT_EQ(host.NotifierNames(), (std::vector<std::string>{"h.one(arg)", "h.two(arg)"}));
    // The mark that an argument's notifiers were taken is kept by the notifier host and not by
    // args: the second host below accepts the same argument once.
    EXPECT_THROW(notifiers.AddArgumentNotifiers(args, 0), ZrResult);

    CZrNotifierHost without;
    args.names.clear();
    without.AddArgumentNotifiers(args, 0);
    EXPECT_EQ(without.NotifierCount(), 0u);
    EXPECT_THROW(without.AddArgumentNotifiers(args, 0), ZrResult);   // the mark is set anyway
}

TEST_F(NotifierTest, CommandNotifiersJoinTheRegistryWhileTheyHaveClients)
{
    fake::Message notAnEvent;
    {
        CZrCommandNotifier notifier("reg.test");
        // A message is not an event, so it is refused, and the notifier stays out of the registry
        // because it has no client.
        EXPECT_EQ(notifier.AddClient(notAnEvent.First()), ZR_E_NOTFOUND);
        EXPECT_TRUE(CZrCommandNotifier::Live("reg.test").empty());
        EXPECT_EQ(notifier.AddClient(a.Ptr()), ZR_OK);
        // Adding the same client again counts once: one Notify sends a single event, and one
        // RemoveClient empties the notifier.
        EXPECT_EQ(notifier.AddClient(a.Ptr()), ZR_OK);
        EXPECT_EQ(CZrCommandNotifier::Live("reg.test").count(&notifier), 1u);
        CZrCommandNotifier::Notify("reg.test", 3);   // the default flags: 1 for any code
        EXPECT_EQ(a.events, (std::vector<uint32_t>{1}));
        EXPECT_EQ(notifier.RemoveClient(a.Ptr()), ZR_OK);
        EXPECT_TRUE(CZrCommandNotifier::Live("reg.test").empty());
        // b is still attached when the block ends, so the destructor has to let it go.
        notifier.AddClient(b.Ptr());
    }
    // Destroyed with a client: out of the registry, the client's event released.
    EXPECT_TRUE(CZrCommandNotifier::Live("reg.test").empty());
    EXPECT_EQ(b.refs, 1);
    EXPECT_EQ(a.refs, 1);
}

// A notifier that sends only the codes it cares for, and reads its arguments.
class Picky : public CZrCommandNotifier {
public:
    Picky() : CZrCommandNotifier("reg.picky") {}
    // Zero means that nothing is sent. Only code 7 reaches the clients, as 0x40.
    int32_t EventFlags(int32_t code) override { return code == 7 ? 0x40 : 0; }
    void ArgsChanged(const char *args) override { seen = args; }
    std::string seen;
};

TEST_F(NotifierTest, NotifyReachesEveryNotifierOfTheNameWithItsOwnFlags)
{
    // Both notifiers share one name, and each joins the registry when it gets its client.
    CZrCommandNotifier plain("reg.picky");
    Picky picky;
    plain.AddClient(a.Ptr());
    picky.AddClient(b.Ptr());
    CZrCommandNotifier::Notify("reg.picky", 2);   // picky stays silent, plain still sends
    CZrCommandNotifier::Notify("reg.picky", 7);
    CZrCommandNotifier::Notify("reg.none", 7);    // no live notifier: nothing
    // The plain notifier sends 1 for code 2 and again for code 7, while picky sends its 0x40 for 7
    // alone.
    EXPECT_EQ(a.events, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(b.events, (std::vector<uint32_t>{0x40}));
    EXPECT_EQ(picky.SetArgs("item +vd "), ZR_OK);
    // The text arrives unchanged, including the blank at its end.
    EXPECT_EQ(picky.seen, "item +vd ");
    plain.RemoveClient(a.Ptr());
    picky.RemoveClient(b.Ptr());
}

TEST_F(NotifierTest, CoreNotifiesEveryClient)
{
    CZrNotifier_Core core;
    core.Notify(1);   // nobody to tell
    // The index operator makes an entry under the raw pointer, with an empty wrapper that SetFrom
    // then fills.
    core.Clients()[a.Ptr()].SetFrom(a.Ptr());
    core.Clients()[b.Ptr()].SetFrom(b.Ptr());
    // The number goes to the clients as it is, where CZrCommandNotifier would first turn a code
    // into flags.
    core.Notify(5);
    EXPECT_EQ(a.events, (std::vector<uint32_t>{5}));
    EXPECT_EQ(b.events, (std::vector<uint32_t>{5}));
}

} // namespace

namespace {

class Choice : public CZrPopupChoiceCommand {
public:
    Choice() : CZrPopupChoiceCommand("color", "integer") {}
    uint32_t CommandFlags() override { return 0; }
    std::vector<bool> asked;   // whether each QueryValue got an array
    // One entry per call, so the vector's length also shows how often the hook was reached.
    void QueryValue(CZrUser_ValueArray &values) override { asked.push_back(values.IsSet()); }
    void FillPopup(std::vector<std::string> &user, std::vector<std::string> &internal) override
    {
        user = {"Red"};
        internal = {"red"};
    }
};

} // namespace

TEST_F(CommandTest, APopupChoiceAnswersOnlyItsFirstArgumentThroughQueryValue)
{
    // Called directly as a C++ object. Of the fixture it needs only the prepared cache, not the
    // spawned command.
    Choice choice;
    // Indexes other than 0 get ZR_OK without a call to the hook, where ArgFlags and ArgClear
    // refuse a bad index.
    EXPECT_EQ(choice.Query(1, nullptr), ZR_OK);
    EXPECT_EQ(choice.Query(7, nullptr), ZR_OK);
    EXPECT_TRUE(choice.asked.empty());
    EXPECT_EQ(choice.Query(0, nullptr), ZR_OK);
    EXPECT_EQ(choice.asked, (std::vector<bool>{false}));   // no array from the host: an empty wrapper
}
