// The options command in the host: its dialog, its argument rules, and the options it leaves
// for the next load, also across two runs of the orvo program.
#include "loaded_scene.hpp"
#include "module_test_host.hpp"

#include <fake_host.hpp>
#include <fixtures.hpp>

#include <orvo/command_runner.hpp>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Serves as the text to spawn, as the start of each command line run in the host, and as the name
// the module must register its first server under.
constexpr const char *kCommand = "loaderOptions.fbx2013";

// What a command says of one argument's UI.
class RecordedHints : public fake::Object {
public:
    // The table is built once and shared by all recorders. Its entries are lambdas without
    // captures, as plain function pointers require, so each finds its own recorder through `self`.
    RecordedHints()
    {
        static const vt_IZrUIHints table = [] {
            auto t = fake::CommonTable<vt_IZrUIHints>();
            t.MinInt = [](vt_IZrUIHints **self, int32_t v) { return Of<RecordedHints>(self)->Say("min " + std::to_string(v)); };
            t.MaxInt = [](vt_IZrUIHints **self, int32_t v) { return Of<RecordedHints>(self)->Say("max " + std::to_string(v)); };
            // The float bounds are recorded without their values: no argument is expected to set
            // one, and the bare text is enough to make the comparison of `said` fail.
            t.MinFloat = [](vt_IZrUIHints **self, double) { return Of<RecordedHints>(self)->Say("min float"); };
            t.MaxFloat = [](vt_IZrUIHints **self, double) { return Of<RecordedHints>(self)->Say("max float"); };
            t.ChannelFlags = [](vt_IZrUIHints **self, uint32_t) { return Of<RecordedHints>(self)->Say("flags"); };
            t.Class = [](vt_IZrUIHints **self, const char *name) {
                return Of<RecordedHints>(self)->Say(std::string("class ") + name);
            };
            t.StringList = [](vt_IZrUIHints **self, const char *const *labels) {
                std::string said = "labels";
                // The list has no count; a null pointer ends it. Two labels come out as "labels
                // |1x FPS |2x FPS".
                for (; *labels; ++labels)
                    said += std::string(" |") + *labels;
                return Of<RecordedHints>(self)->Say(said);
            };
            return t;
        }();
        AddFace(IID_IZrUIHints, &table);
    }
    // Answers ZR_OK each time, so the command under test sees no failure from its hints. The order
    // of calls is kept, and the tests compare it too.
    ZrResult Say(std::string what)
    {
        said.push_back(std::move(what));
        return ZR_OK;
    }
    std::vector<std::string> said;
};

// The shared host with its configuration in a folder of the test's own.
class LoadOptionsCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = &interchange_test::SharedHost();
        host->services().config.setDirectory(config.path());
    }
    // The host outlives the test: written now, it has nothing left to write into the removed
    // folder.
    void TearDown() override
    {
        std::string problem;
        // Runs while `config` still exists, since gtest calls TearDown before it destroys the
        // fixture's members. The text in `problem` is not looked at.
        host->services().config.save(problem);
    }

    // The command as the host sets it up for a run: made, dialog filled, arguments written.
    orvo::InterfaceRef Spawn(const std::string &text = kCommand) const
    {
        // Does not execute the command, so a test can look at the arguments or change them without
        // storing options. Run, below, executes it.
        return orvo::CommandRunner(host->services()).spawn(text);
    }
    orvo::CommandResult Run(const std::string &text) const { return orvo::CommandRunner(host->services()).run(text); }

    // Every argument's value as the command holds it, in argument order.
    static LoadOptions Arguments(const orvo::InterfaceRef &command)
    {
        // Goes through the attribute interface instead of the stored options, so the result is
        // what the dialog would show. Argument i is read into the record's field that
        // kLoadOptionFields[i] points to.
        const orvo::InterfaceRef attributes = command.query(IID_IZrAttributes);
        auto **attrs = attributes.as<vt_IZrAttributes>();
        LoadOptions options;
        for (uint32_t i = 0; i < kLoadOptionCount; ++i) {
            const LoadOptionField &field = kLoadOptionFields[i];
            // Flags and integers share this variable. With the start at -1, a read that wrote
            // nothing would leave -1 in an integer field, a value none of the expected records
            // has.
            int32_t integer = -1;
            // A field entry holds member pointers, and the one that is set decides the type:
            // `real` is read straight into the record, `flag` and `integer` go through the
            // variable above.
            if (field.real)
                EXPECT_EQ((*attrs)->GetFloat(attrs, i, &(options.*field.real)), ZR_OK);
            else
                EXPECT_EQ((*attrs)->GetInt(attrs, i, &integer), ZR_OK);
            if (field.flag)
                options.*field.flag = integer != 0;
            else if (field.integer)
                options.*field.integer = integer;
        }
        return options;
    }

    // The load driver's status lines of one load, as one text.
    std::string LoadLog(const fs::path &file) const
    {
        orvo::HostScene scene;
        interchange_test::LoadScene(*host, scene, file, {});
        std::string text;
        // Walks the whole io-status log with no starting count, so lines of earlier loads can be
        // in the text as well. A test that loads several times has to look for the last match.
        for (const auto &entry : host->log().entries("io-status")) {
            text += entry->text + '\n';
            for (const auto &child : entry->children)
                text += child->text + '\n';
        }
        return text;
    }

    // The host refuses the command text with that code before the command runs.
    void ExpectRefused(const std::string &arguments, ZrResult code) const
    {
        try {
            Run(std::string(kCommand) + " " + arguments);
            // Reached when the host accepted the text; the test then fails here, as no
            // CommandError arrives whose code could be compared.
            ADD_FAILURE() << "taken: " << arguments;
        } catch (const orvo::CommandError &e) {
            EXPECT_EQ(e.code(), code) << arguments << ": " << e.what();
        }
    }

    TempDir config;
    orvo::Host *host = nullptr;
};

TEST_F(LoadOptionsCommandTest, ItsArgumentsAreTheOptionsWithTheirTypesAndNoHandedOutHints)
{
    const orvo::InterfaceRef command = Spawn();
    auto **cmd = command.as<vt_IZrCommand>();
    uint32_t flags = 0;
    ASSERT_EQ((*cmd)->Flags(cmd, &flags), ZR_OK);
    EXPECT_EQ(flags, 0x1000000u);

    const orvo::InterfaceRef attributes = command.query(IID_IZrAttributes);
    auto **attrs = attributes.as<vt_IZrAttributes>();
    // An assertion that ends the test, because the loop below uses the same count to index both
    // the command's arguments and kLoadOptionFields.
    ASSERT_EQ((*attrs)->Count(attrs), kLoadOptionCount);
    for (uint32_t i = 0; i < kLoadOptionCount; ++i) {
        const char *name = nullptr;
        const char *type = nullptr;
        ASSERT_EQ((*attrs)->Name(attrs, i, &name), ZR_OK);
        ASSERT_EQ((*attrs)->TypeName(attrs, i, &type), ZR_OK);
        // Ties argument order to the order of kLoadOptionFields. Other tests here address
        // arguments by bare index, so moving a field means changing those numbers too.
        EXPECT_STREQ(name, kLoadOptionFields[i].name);
        EXPECT_STREQ(type, kLoadOptionFields[i].TypeName()) << name;
        // The popup choices are not handed out here; they are given through UIHints of
        // IID_IZrAttributesUI, which the next test records.
        EXPECT_EQ((*attrs)->Hints(attrs, i), nullptr) << name;
    }
    EXPECT_EQ(command.query(IID_IZrTagDescription).get(), nullptr);
}

TEST_F(LoadOptionsCommandTest, OnlyTheRateAndTheUnitsArePopupChoices)
{
    const orvo::InterfaceRef command = Spawn();
    const orvo::InterfaceRef ui = command.query(IID_IZrAttributesUI);
    auto **face = ui.as<vt_IZrAttributesUI>();
    for (uint32_t i = 0; i < kLoadOptionCount; ++i) {
        // A new recorder for each argument, so the hints of one cannot be taken for those of the
        // next.
        RecordedHints hints;
        // Arguments without hints must answer ZR_OK as well; they simply leave the recorder empty.
        EXPECT_EQ((*face)->UIHints(face, i, hints.First()), ZR_OK);
        const std::string name = kLoadOptionFields[i].name;
        if (name == "loadSampleAnimationRate")
            EXPECT_EQ(hints.said, (std::vector<std::string>{"min 0", "max 1", "class iPopChoice", "labels |1x FPS |2x FPS"}));
        else if (name == "importUnits")
            EXPECT_EQ(hints.said, (std::vector<std::string>{"min 0", "max 9", "class iPopChoice",
                                                            "labels |Use FBX file units |Millimeters [mm] |Centimeters [cm] "
                                                            "|Decimeters [dm] |Meters [m] |Kilometers [km] |Inches "
                                                            "|Feet |Yards |Miles"}));
        else
            EXPECT_TRUE(hints.said.empty()) << name;
    }
    // The host reads the choices from those hints: labels are taken, values past them refused.
    EXPECT_EQ(Arguments(Spawn(std::string(kCommand) + " importUnits:Feet loadSampleAnimationRate:'2x FPS'")).importUnits, 7);
    // Labels count from 0, which makes "Feet", the eighth, the value 7 above. The last of the ten
    // is 9, so 10 is the first value past the end, and -1 lies just below the minimum.
    ExpectRefused("importUnits:10", ZR_E_INVALID);
    ExpectRefused("loadSampleAnimationRate:-1", ZR_E_INVALID);
}

TEST_F(LoadOptionsCommandTest, SampledAnimationAndTheTextureEffectDependOnTheirParents)
{
    // The first three values of a row are what is set, the last three what must be enabled. In
    // {false, true, true, ...} the rate is disabled although sampling is on, because it needs both
    // animation and sampling.
    struct Case {
        bool animation, sample, materials;
        bool sampleEnabled, rateEnabled, effectEnabled;
    } cases[] = {
        {true, true, true, true, true, true},
        {false, true, true, false, false, true},
        {false, false, true, false, false, true},
        {true, false, true, true, false, true},
        {true, true, false, true, true, false},
    };
    for (const Case &c : cases) {
        // A new command for each row, so no value set for the previous row carries over.
        const orvo::InterfaceRef command = Spawn();
        auto **cmd = command.as<vt_IZrCommand>();
        const orvo::InterfaceRef attributes = command.query(IID_IZrAttributes);
        auto **attrs = attributes.as<vt_IZrAttributes>();
        (*attrs)->SetInt(attrs, 13, c.animation);
        (*attrs)->SetInt(attrs, 14, c.sample);
        (*attrs)->SetInt(attrs, 7, c.materials);
        // The numbers are argument indices: 13 is the animation switch, 14 sampling, 15 its rate,
        // 7 the materials and 10 the texture effect.
        const auto state = [&](uint32_t i) { return (*cmd)->ArgEnable(cmd, i); };
        const auto expect = [](bool on) { return on ? ZR_OK : ZR_E_CMD_DISABLED; };
        SCOPED_TRACE(testing::Message() << c.animation << c.sample << c.materials);
        EXPECT_EQ(state(14), expect(c.sampleEnabled));
        EXPECT_EQ(state(15), expect(c.rateEnabled));
        EXPECT_EQ(state(10), expect(c.effectEnabled));
        // The parents 7 and 13 are in this list: switching one off disables what depends on it,
        // never the parent itself.
        for (uint32_t i : {0u, 1u, 2u, 7u, 8u, 9u, 11u, 12u, 13u, 16u, 17u})
            EXPECT_EQ(state(i), ZR_OK) << kLoadOptionFields[i].name;
    }
    // The host refuses to run the command with a disabled argument given.
    ExpectRefused("loadAnimation:false loadSampleAnimation:true", ZR_E_CMD_DISABLED);
    // The parent's value given in the same text already counts: materials are switched off here
    // and the effect is refused at once.
    ExpectRefused("loadMaterials:false changeTextureEffect:true", ZR_E_CMD_DISABLED);
}

TEST_F(LoadOptionsCommandTest, TheDialogShowsTheStoredOptionsAndTheNextLoadUsesThem)
{
    const fs::path file = ORVO_FIXTURE("blender/hierarchy.fbx");
    ORVO_REQUIRE_FIXTURE(file);

    // Nothing stored yet: the defaults.
    EXPECT_EQ(Arguments(Spawn()), LoadOptions{});

    const orvo::CommandResult result =
        Run(std::string(kCommand) + " importUnits:9 globalScalingFactor:0.5 loadCameras:false mergeWithExistingItems:true");
    ASSERT_EQ(result.code, ZR_OK) << result.message;
    // Starts from the defaults and changes just the four options given, so the comparison also
    // catches an option the command altered unasked.
    LoadOptions expected;
    expected.importUnits = 9;
    expected.globalScalingFactor = 0.5;
    expected.loadCameras = false;
    expected.mergeWithExistingItems = true;
    // The dialog keeps what was not given.
    EXPECT_EQ(Arguments(Spawn()), expected);

    // Every later load takes them, without running the command again.
    for (int load = 0; load < 2; ++load) {
        // Loads twice, since options used up by the first load would pass a single check. Miles is
        // label 9, the last of the unit choices.
        const std::string log = LoadLog(file);
        EXPECT_NE(log.find("user has set file units to Miles"), std::string::npos) << log;
        EXPECT_NE(log.find("Geometry scaling factor after unit conversion is 0.5"), std::string::npos) << log;
        EXPECT_NE(log.find("   Cameras:false"), std::string::npos) << log;
    }
}

TEST_F(LoadOptionsCommandTest, AUnitChosenByItsLabelIsTheUnitTheLoadApplies)
{
    const fs::path file = ORVO_FIXTURE("blender/hierarchy.fbx");
    ORVO_REQUIRE_FIXTURE(file);
    // The dialog and the status line spell the millimetre unit differently, so each row carries
    // both texts, and each has to match letter for letter.
    const struct {
        const char *label;
        const char *logged;
    } cases[] = {
        {"Millimeters [mm]", "Milimeters [mm]"},
        {"Centimeters [cm]", "Centimeters [cm]"},
        {"Decimeters [dm]", "Decimeters [dm]"},
        {"Yards", "Yards"},
    };
    for (const auto &c : cases) {
        // The quotes keep a label with a space, such as "Meters [m]", together as one value.
        const orvo::CommandResult result = Run(std::string(kCommand) + " importUnits:'" + c.label + "'");
        ASSERT_EQ(result.code, ZR_OK) << result.message;
        const std::string log = LoadLog(file);
        const std::string said = std::string("user has set file units to ") + c.logged + "\n";
        // The log can still hold the lines of earlier rounds, so the last match is taken and the
        // next check makes sure no other unit line follows it. If there is no match, npos + 1
        // wraps to 0 and that check searches the whole text.
        EXPECT_NE(log.rfind(said), std::string::npos) << c.label << "\n" << log;
        EXPECT_EQ(log.find("user has set file units", log.rfind(said) + 1), std::string::npos) << c.label;
    }
}

// The command first, then the loader and the node package, each with its identity interface.
TEST(InterchangeModule, RegistersTheOptionsCommandBeforeTheLoaderAndThePackage)
{
    const orvo::LoadedModule &module = *interchange_test::SharedHost().modules().front();
    const auto &servers = module.servers();
    const struct {
        const char *name;
        const ZrGuid &iid;
    } expected[] = {{kCommand, IID_IZrCommand}, {"fbx2013", IID_IZrLoader1}, {"fbxio.FbxNodeInfo", IID_IZrPackage}};
    // Further servers may follow the three; the order is fixed for these alone. The assertion also
    // keeps the loop from indexing past the end.
    ASSERT_GE(servers.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(servers[i].name, expected[i].name);
        // Must hold before the next line dereferences the optional interface.
        ASSERT_TRUE(servers[i].firstInterface) << expected[i].name;
        EXPECT_TRUE(ZrGuidEqual(&*servers[i].firstInterface, &expected[i].iid)) << expected[i].name;
    }
}

// Two runs of the program over one configuration folder: the second knows only what the first
// stored.
std::string RunProgram(const std::string &arguments)
{
    // The module path is emptied for this one command, so a value from the tester's environment
    // does not reach the program. Standard error joins the output, so messages printed there are
    // compared too.
    const std::string line = "ORVO_MODULE_PATH= '" ORVO_BINARY "' " + arguments + " 2>&1";
    // pclose waits for the program to end, so one run is over before the next begins on the same
    // folder. A null pipe is not closed, and the result is then empty.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(line.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    // A line longer than the buffer arrives in pieces that are joined again here, so nothing is
    // lost.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

TEST(LoadOptionsCommandProgram, ASecondRunLoadsWithTheOptionsTheFirstStored)
{
    const fs::path file = ORVO_FIXTURE("blender/hierarchy.fbx");
    ORVO_REQUIRE_FIXTURE(file);
    TempDir config;
    const std::string configured = "--config '" + config.path().string() + "' ";

    // The baseline on an empty folder: a factor of 1 here shows that the 0.5 further down comes
    // from the stored options.
    const std::string before = RunProgram(configured + "load '" + file.string() + "' --verbose");
    EXPECT_NE(before.find("     Geometry scaling factor after unit conversion is 1\n"), std::string::npos) << before;

    const std::string set = RunProgram(configured + "cmd 'loaderOptions.fbx2013 importUnits:9 globalScalingFactor:0.5'");
    // Standard error is part of this text, so a warning would fail the check as well as normal
    // output.
    EXPECT_EQ(set, "");
    const std::string after = RunProgram(configured + "load '" + file.string() + "' --verbose");
    EXPECT_NE(after.find("user has set file units to Miles"), std::string::npos) << after;
    EXPECT_NE(after.find("     Geometry scaling factor after unit conversion is 0.5\n"), std::string::npos) << after;

    // A third run's dialog opens with them.
    const std::string shown = RunProgram(configured + "cmd 'loaderOptions.fbx2013 importUnits:? globalScalingFactor:? loadGeometry:?'");
    // A choice prints its number with its label, and a flag prints as 1. loadGeometry was not
    // given in the second run and shows its default.
    EXPECT_EQ(shown, "importUnits: 9 (Miles)\nglobalScalingFactor: 0.5\nloadGeometry: 1\n");
}

} // namespace
