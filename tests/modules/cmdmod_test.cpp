// The command test module, loaded as a host loads it and driven through its interfaces only.
// The module object lives once per process: one environment loads it for every test.
#include "selection_fakes.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

namespace {

// Borrows an interface: the result has no reference of its own and is good only while the caller
// holds the object. A null object or an unsupported interface gives null, so it can follow a
// failed Generate.
template <class VT>
VT **Face(void *object)
{
    void *out = nullptr;
    if (!object || ZR_FAILED(ZrQueryInterface(object, ZrInterfaceTraits<VT>::iid, &out)))
        return nullptr;
    ZrRelease(out);   // the test's own reference on the object keeps the face alive
    return static_cast<VT **>(out);
}

// The loaded module and the host it lives in.
struct Loaded {
    fake::SelectionHost host;
    void *library = nullptr;
    vt_IZrModule **module = nullptr;

    // Each ASSERT leaves the function at once, which keeps the next step from using a null library
    // or module.
    void Load()
    {
        library = dlopen(ORVO_CMDMOD_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto create = reinterpret_cast<ZrModuleCreateFn>(dlsym(library, ZR_MODULE_ENTRY_NAME));
        ASSERT_NE(create, nullptr);
        module = static_cast<vt_IZrModule **>(create());
        ASSERT_NE(module, nullptr);
        auto **context = Face<vt_IZrNeedContext>(module);
        ASSERT_NE(context, nullptr);
        // The host is handed over before any server is generated, so commands find its services
        // when they run.
        ASSERT_EQ((*context)->SetContext(context, host.HandOver()), ZR_OK);
        // The host's notifier service serves notifier servers from the module.
        host.spawnNotifier = [this](const char *name, const char *args, void **out) {
            // A notifier needs two steps: Generate makes it, then SetArgs gives it the text that
            // TypedCommand::Notifier put in args, "typed". The code of the last step tried is the
            // answer.
            ZrResult code = (*module)->Generate(module, name, &IID_IZrNotifier, out);
            if (ZR_SUCCEEDED(code)) {
                auto **notifier = static_cast<vt_IZrNotifier **>(*out);
                code = (*notifier)->SetArgs(notifier, args);
            }
            return code;
        };
    }
    // The order matters: releasing the module runs code in the library, so it comes before
    // dlclose. The callback captures this object and calls through module, so it is dropped as
    // well.
    void Unload()
    {
        if (module)
            ZrRelease(module);
        module = nullptr;
        host.spawnNotifier = nullptr;
        if (library)
            dlclose(library);
    }
    void *Generate(const char *server, const ZrGuid &iid)
    {
        // Stays null if Generate fails without setting it: EXPECT records the failure and goes on.
        void *out = nullptr;
        EXPECT_EQ((*module)->Generate(module, server, &iid, &out), ZR_OK) << server;
        return out;
    }
};

Loaded *g_loaded = nullptr;

class ModuleEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_loaded = new Loaded;
        g_loaded->Load();
    }
    void TearDown() override
    {
        g_loaded->Unload();
        delete g_loaded;
        g_loaded = nullptr;
    }
};

// The initialiser runs before main, which registers the environment in time for the test run.
// googletest owns the object and deletes it.
const auto *g_environment = ::testing::AddGlobalTestEnvironment(new ModuleEnvironment);

// One spawned command with its faces, released at the end of the scope.
struct Command {
    // Generate was asked for IID_IZrCommand, so object is the command face itself and a cast is
    // enough. The other two faces are queried and borrowed, which leaves one reference to release.
    explicit Command(const char *server) : object(g_loaded->Generate(server, IID_IZrCommand))
    {
        command = static_cast<vt_IZrCommand **>(object);
        attrs = Face<vt_IZrAttributes>(object);
        ui = Face<vt_IZrAttributesUI>(object);
    }
    ~Command()
    {
        if (object)
            ZrRelease(object);
    }
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    uint32_t Index(const char *name)
    {
        uint32_t index = 0;
        EXPECT_EQ((*attrs)->Lookup(attrs, name, &index), ZR_OK) << name;
        return index;
    }
    std::string Text(const char *name)
    {
        char buffer[512] = "";
        EXPECT_EQ((*attrs)->GetString(attrs, Index(name), buffer, sizeof buffer), ZR_OK);
        return buffer;
    }
    // The host's order: enable test, execution, then the message's code.
    ZrResult Run()
    {
        fake::Message message;
        message.refs = 1;
        // A refusal ends the run here with its own code, so a disabled command is not executed.
        const ZrResult enabled = (*command)->Enable(command, message.First());
        if (ZR_FAILED(enabled))
            return enabled;
        (*command)->Execute(command, 0);
        void *raw = nullptr;
        // The outcome of Execute is read from the command's message. Message hands out a
        // reference, so raw is released, but only after Code has been read from it.
        EXPECT_EQ((*command)->Message(command, &raw), ZR_OK);
        auto **result = static_cast<vt_IZrMessage **>(raw);
        const ZrResult code = (*result)->Code(result);
        ZrRelease(raw);
        return code;
    }

    void *object;
    vt_IZrCommand **command = nullptr;
    vt_IZrAttributes **attrs = nullptr;
    vt_IZrAttributesUI **ui = nullptr;
};

TEST(CommandModule, ListsItsServersWithTheirFirstInterfaces)
{
    auto **tags = Face<vt_IZrTagDescription>(g_loaded->module);
    ASSERT_NE(tags, nullptr);
    std::map<std::string, const ZrGuid *> servers;
    for (uint32_t i = 0; i < (*tags)->TagCount(tags); ++i) {
        ZrTagDescRecord row{};
        ASSERT_EQ((*tags)->DescribeTag(tags, i, &row), ZR_OK);
        EXPECT_STREQ(row.type, "server");
        servers[row.info] = row.guid;
    }
    const std::pair<const char *, const ZrGuid *> expected[] = {
        {"cmdmod.typed", &IID_IZrCommand},     {"cmdmod.changed", &IID_IZrNotifier},
        {"cmdmod.selcount", &IID_IZrCommand},  {"cmdmod.pick", &IID_IZrCommand},
        {"cmdmod.described", &IID_IZrCommand}, {"cmdmod.tag", &IID_IZrSelectionType},
    };
    EXPECT_EQ(servers.size(), std::size(expected));
    for (const auto &[name, iid] : expected) {
        // ASSERT, because servers[name] on a missing name would insert a null GUID pointer for
        // ZrGuidEqual to read.
        ASSERT_TRUE(servers.count(name)) << name;
        EXPECT_TRUE(ZrGuidEqual(servers[name], iid)) << name;
    }
}

TEST(CommandModule, TypedArgumentsReachTheCommand)
{
    Command typed("cmdmod.typed");
    ASSERT_NE(typed.attrs, nullptr);
    const char *text = nullptr;
    EXPECT_EQ((*typed.command)->UserName(typed.command, &text), ZR_OK);
    EXPECT_STREQ(text, "Typed Arguments");
    const ZrTextHint *kinds = (*typed.attrs)->Hints(typed.attrs, typed.Index("kind"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_STREQ(kinds[1].text, "float");

    struct Case {
        const char *what;
        // A setter that fills "value" calls ArgSetTypes between kind and value, because the kind
        // decides whether the argument takes a float or a string.
        std::function<void(Command &)> set;
        const char *summary;
    } cases[] = {
        {"defaults", [](Command &c) { (*c.attrs)->SetInt(c.attrs, c.Index("kind"), 0); },
         "count=1 scale=1 label=none flag=0 value=0"},
        {"every type",
         [](Command &c) {
             (*c.attrs)->SetInt(c.attrs, c.Index("count"), 3);
             (*c.attrs)->SetFloat(c.attrs, c.Index("scale"), 2.5);
             (*c.attrs)->SetString(c.attrs, c.Index("label"), "x");
             (*c.attrs)->SetInt(c.attrs, c.Index("flag"), 1);
             (*c.attrs)->SetInt(c.attrs, c.Index("kind"), 1);
             (*c.command)->ArgSetTypes(c.command);
             (*c.attrs)->SetFloat(c.attrs, c.Index("value"), 0.5);
         },
         "count=3 scale=2.5 label=x flag=1 value=0.500000"},
        {"a text value",
         [](Command &c) {
             (*c.attrs)->SetInt(c.attrs, c.Index("kind"), 2);
             (*c.command)->ArgSetTypes(c.command);
             (*c.attrs)->SetString(c.attrs, c.Index("value"), "words");
         },
         "count=1 scale=1 label=none flag=0 value=words"},
    };
    for (const Case &c : cases) {
        // Without the reset the label "x" and the flag of the second case would show in the third,
        // which expects "none" and 0.
        EXPECT_EQ((*typed.command)->ArgResetAll(typed.command), ZR_OK);
        c.set(typed);
        // The "defaults" case does not set the types itself; for the others this repeats the call,
        // which must leave the value in place.
        EXPECT_EQ((*typed.command)->ArgSetTypes(typed.command), ZR_OK) << c.what;
        EXPECT_EQ(typed.Run(), ZR_OK) << c.what;
        EXPECT_EQ(typed.Text("summary"), c.summary) << c.what;
    }
    // Reads what the last case left behind: its kind 2 has turned "value" from the "integer" it
    // was added as into "string".
    const char *type = nullptr;
    (*typed.attrs)->TypeName(typed.attrs, typed.Index("value"), &type);
    EXPECT_STREQ(type, "string");
}

TEST(CommandModule, ErrorsTheHostMeets)
{
    // No argument is set in this test. The unset kind makes ArgSetTypes answer ZR_E_ARG_UNSET, and
    // the unset flag reads as false, which disables scale.
    Command typed("cmdmod.typed");
    Command selcount("cmdmod.selcount");
    uint32_t out = 0;
    int32_t value = 0;
    fake::Message message;
    message.refs = 1;
    struct Case {
        const char *what;
        std::function<ZrResult()> call;
        ZrResult code;
    } cases[] = {
        {"types before the kind is set", [&] { return (*typed.command)->ArgSetTypes(typed.command); }, ZR_E_ARG_UNSET},
        {"scale without flag", [&] { return (*typed.command)->ArgEnable(typed.command, typed.Index("scale")); },
         ZR_E_CMD_DISABLED},
        {"no mesh selected", [&] { return (*selcount.command)->Enable(selcount.command, message.First()); },
         ZR_E_CMD_DISABLED},
        {"argument flags past the end", [&] { return (*typed.command)->ArgFlags(typed.command, 99, &out); },
         ZR_E_OUTOFRANGE},
        {"clearing past the end", [&] { return (*typed.command)->ArgClear(typed.command, 7); }, ZR_E_OUTOFRANGE},
        {"reading past the end", [&] { return (*typed.attrs)->GetInt(typed.attrs, 7, &value); }, ZR_E_OUTOFRANGE},
        {"an unknown argument", [&] { return (*typed.attrs)->Lookup(typed.attrs, "nosuch", &out); }, ZR_E_NOTFOUND},
        {"a client never added", [&] { return (*typed.command)->NotifyRemoveClient(typed.command, &out); },
         ZR_E_NOTFOUND},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.call(), c.code) << c.what;
    // Enable leaves its refusal in the message as well as in the return value; the selcount call
    // is the only one given this message.
    EXPECT_EQ(message.code, ZR_E_CMD_DISABLED);
}

TEST(CommandModule, ClientsHearEachExecution)
{
    // Declared outside the block so that it outlives the command and its count can be read
    // afterwards.
    fake::CommandEvent client;
    {
        Command typed("cmdmod.typed");
        (*typed.attrs)->SetInt(typed.attrs, typed.Index("kind"), 0);
        ASSERT_EQ((*typed.command)->NotifyAddClient(typed.command, -1, client.Ptr()), ZR_OK);
        EXPECT_EQ(typed.Run(), ZR_OK);
        EXPECT_EQ(client.events, (std::vector<uint32_t>{0x10}));
        EXPECT_EQ((*typed.command)->NotifyRemoveClient(typed.command, client.Ptr()), ZR_OK);
        EXPECT_EQ(typed.Run(), ZR_OK);
        EXPECT_EQ(client.events.size(), 1u);
        // Added again and not removed, so the end of the command has to drop this client by
        // itself.
        ASSERT_EQ((*typed.command)->NotifyAddClient(typed.command, -1, client.Ptr()), ZR_OK);
    }
    // Releasing the command took the client out of its notifiers and released them.
    EXPECT_EQ(client.refs, 1);
}

TEST(CommandModule, PopupEntriesComeFromTheCommand)
{
    Command pick("cmdmod.pick");
    uint32_t flags = 0;
    EXPECT_EQ((*pick.command)->ArgFlags(pick.command, 0, &flags), ZR_OK);
    EXPECT_EQ(flags, 2u);
    void *raw = nullptr;
    ASSERT_EQ((*pick.ui)->UIValueHints(pick.ui, 0, &raw), ZR_OK);
    auto **hints = static_cast<vt_IZrUIValueHints **>(raw);
    EXPECT_EQ((*hints)->Flags(hints), 1u);
    EXPECT_EQ((*hints)->PopCount(hints), 3);
    EXPECT_STREQ((*hints)->PopUserName(hints, 1), "Detail");
    EXPECT_STREQ((*hints)->PopInternalName(hints, 1), "layer.Detail");
    // Three entries take 0 to 2, so 3 is one past the end: the name getter answers a marker text,
    // the value getter an error code.
    EXPECT_STREQ((*hints)->PopUserName(hints, 3), "**OOB**");
    int32_t value = 0;
    EXPECT_EQ((*hints)->PopValue(hints, 3, &value), ZR_E_OUTOFRANGE);
    ZrRelease(raw);
}

TEST(CommandModule, SelectionDecidesAndFeedsACommand)
{
    // The host is shared by the tests in this process, so what is picked here must be cleared
    // again below.
    fake::SelectionHost &host = g_loaded->host;
    host.ItemType("locator");
    host.ItemType("mesh", "locator");
    fake::Item a("mesh"), b("locator"), c("mesh");
    a.ident = "a";
    c.ident = "c";
    for (fake::Item *item : {&a, &b, &c})
        host.Classify(*item);
    // Four picks, with a twice and the plain locator b once: the command's set holds each mesh
    // once, so a and c give 2.
    for (fake::Item *item : {&a, &b, &a, &c})
        host.Pick("item", item);
    {
        Command selcount("cmdmod.selcount");
        EXPECT_EQ(selcount.Run(), ZR_OK);
        int32_t count = 0;
        (*selcount.attrs)->GetInt(selcount.attrs, 0, &count);
        EXPECT_EQ(count, 2);
    }
    // Picks left in the shared host would let selcount pass the enable test that
    // ErrorsTheHostMeets expects to fail. With the command gone too, a is back to a single
    // reference.
    host.packets.clear();
    EXPECT_EQ(a.refs, 1);
}

TEST(CommandModule, DescribedServers)
{
    {
        Command repeat("cmdmod.described");
        EXPECT_EQ((*repeat.attrs)->Count(repeat.attrs), 3u);
        // times goes through the limits 1 to 5: 9 gives five words and -3 gives one, while an
        // unset one takes the default 2 and the " (default)" mark.
        struct Case {
            int32_t times;   // 0: unset
            const char *word;
            const char *result;
        } cases[] = {{0, nullptr, "echo echo (default)"}, {9, "hi", "hi hi hi hi hi"}, {-3, "x", "x"}};
        for (const Case &c : cases) {
            (*repeat.command)->ArgResetAll(repeat.command);
            if (c.times)
                (*repeat.attrs)->SetInt(repeat.attrs, repeat.Index("times"), c.times);
            if (c.word)
                (*repeat.attrs)->SetString(repeat.attrs, repeat.Index("word"), c.word);
            EXPECT_EQ(repeat.Run(), ZR_OK);
            EXPECT_EQ(repeat.Text("result"), c.result) << c.times;
        }
        auto **tags = Face<vt_IZrTagDescription>(repeat.object);
        ASSERT_NE(tags, nullptr);
        ZrTagDescRecord row{};
        // Row 0 carries the pair given to SetUsername, "cmdmod" and "repeat", joined and framed by
        // "@".
        ASSERT_EQ((*tags)->DescribeTag(tags, 0, &row), ZR_OK);
        EXPECT_STREQ(row.type, "server.username");
        EXPECT_STREQ(row.info, "@cmdmod@repeat@");
    }

    void *raw = g_loaded->Generate("cmdmod.tag", IID_IZrSelectionType);
    auto **type = static_cast<vt_IZrSelectionType **>(raw);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ((*type)->Size(type), sizeof(void *));
    EXPECT_STREQ((*type)->TypeName(type), "cmdmod.tag");
    // The addresses of x and y act as the packets and Compare reads the numbers in them, so 1
    // against 2 gives -1.
    uintptr_t x = 1, y = 2;
    EXPECT_EQ((*type)->Compare(type, &x, &y), -1);
    auto **tags = Face<vt_IZrTagDescription>(raw);
    ZrTagDescRecord row{};
    ASSERT_EQ((*tags)->DescribeTag(tags, 0, &row), ZR_OK);
    EXPECT_STREQ(row.info, "CTAG");
    // raw holds the one reference; type and tags are faces of the same object and must not be used
    // after this.
    ZrRelease(raw);
}

} // namespace
