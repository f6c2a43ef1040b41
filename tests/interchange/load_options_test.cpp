// The options record's stream form, where a load takes its options from, and the stored
// options across two runs of the host.
#include "block_stream.hpp"
#include "module_test_host.hpp"

#include <zrsdk/polymorph.hpp>

#include <orvo_abi/loader.h>

#include <fstream>

#include <nlohmann/json.hpp>

namespace {

// Every field away from its default.
LoadOptions Changed()
{
    LoadOptions o;
    o.loadGeometry = o.loadMaterials = o.loadCameras = o.loadLights = false;
    o.loadMeshSmoothing = o.loadBlendShapes = o.loadPolygonParts = o.loadSelectionSets = false;
    o.loadAnimation = o.loadSampleAnimation = o.loadNormals = false;
    o.invertMatTranAmt = o.useMatTranColAsTranAmt = o.changeTextureEffect = true;
    // The rate is set to 1 because the stream form keeps it as a single bit; a larger value would
    // not come back equal.
    o.loadSampleAnimationRate = 1;
    o.mergeWithExistingItems = true;
    o.globalScalingFactor = 2.5;
    o.importUnits = 9;
    return o;
}

// An options object from the module's factory, with the given record; the caller owns it.
struct SpawnedOptions {
    void *object = nullptr;
    // Points into `object` and owns nothing; it is valid as long as the object is.
    LoadOptionsIO *io = nullptr;
    explicit SpawnedOptions(const LoadOptions &options)
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // spawn is recorded and `io` may stay null.
        EXPECT_EQ(SpawnLoadOptionsIO(&object), ZR_OK);
        io = LoadOptionsIO::FromObject(object);
        if (io)
            io->Options() = options;
    }
    ~SpawnedOptions()
    {
        if (object)
            ZrRelease(object);
    }
    // Through the host's entries, which answer thrown codes.
    ZrResult Read(void *stream) const
    {
        // No interface is queried: the object's own pointer is used directly as its stream
        // interface.
        auto **face = static_cast<vt_IZrStreamIO **>(object);
        return (*face)->Read(face, stream);
    }
    ZrResult Write(void *stream) const
    {
        auto **face = static_cast<vt_IZrStreamIO **>(object);
        return (*face)->Write(face, stream);
    }
};

using Stream = std::vector<BlockStream::Value>;

class LoadOptionsStreamTest : public ModuleHostTest {};

TEST_F(LoadOptionsStreamTest, WritesVersionOneWithTheFlagWordAndTheScale)
{
    // Calls the class directly, without the factory or the host's entries that SpawnedOptions goes
    // through.
    LoadOptionsIO io;
    BlockStream defaults;
    ASSERT_EQ(io.Write(defaults.Writer()), ZR_OK);
    // Bits 0 to 12 but 9 and 10 (the two transparency choices), nothing else.
    EXPECT_EQ(defaults.values, (Stream{int32_t{1}, int32_t{0x19FF}, 1.0}));

    io.Options() = Changed();
    io.Options().loadSampleAnimationRate = 5;
    BlockStream changed;
    ASSERT_EQ(io.Write(changed.Writer()), ZR_OK);
    // The units start at bit 18, bit 17 is the texture effect, bit 16 the merge, and 0x600 is bits
    // 9 and 10. The rate of 5 shrinks to bit 13 alone. Together the word is 0x272600.
    EXPECT_EQ(changed.values, (Stream{int32_t{1}, int32_t((9 << 18) | (1 << 17) | (1 << 16) | (1 << 13) | 0x600), 2.5}));
}

TEST_F(LoadOptionsStreamTest, ReadsBackWhatItWrote)
{
    LoadOptionsIO written;
    written.Options() = Changed();
    BlockStream stream;
    ASSERT_EQ(written.Write(stream.Writer()), ZR_OK);

    LoadOptionsIO read;
    ASSERT_EQ(read.Read(stream.Reader()), ZR_OK);
    EXPECT_EQ(read.Options(), Changed());
    // The reader must use up exactly what was written; stopping short or reading on would put
    // whatever follows in a stream out of step.
    EXPECT_EQ(stream.readPosition, stream.values.size());

    // A rate above 1 survives only as "not 0".
    written.Options().loadSampleAnimationRate = 5;
    BlockStream again;
    written.Write(again.Writer());
    read.Read(again.Reader());
    EXPECT_EQ(read.Options().loadSampleAnimationRate, 1);
}

TEST_F(LoadOptionsStreamTest, VersionZeroHasNoScaleAndNoLaterBits)
{
    LoadOptionsIO io;
    // Starting away from the defaults shows that the read resets what version 0 lacks: the units
    // go from 9 to 0 and the scale from 2.5 to 1.0.
    io.Options() = Changed();
    // Bits from 17 set but meaningless in version 0; geometry and merge set.
    BlockStream stream(Stream{int32_t{0}, int32_t(0xFFFE0000u | 1u | (1u << 16))});
    ASSERT_EQ(io.Read(stream.Reader()), ZR_OK);
    EXPECT_TRUE(io.Options().loadGeometry);
    EXPECT_TRUE(io.Options().mergeWithExistingItems);
    EXPECT_FALSE(io.Options().loadMaterials);
    EXPECT_FALSE(io.Options().changeTextureEffect);
    EXPECT_EQ(io.Options().importUnits, 0);
    EXPECT_EQ(io.Options().globalScalingFactor, 1.0);
    // Two values are taken, the version and the flag word; no scale is looked for.
    EXPECT_EQ(stream.readPosition, 2u);
}

TEST_F(LoadOptionsStreamTest, RefusedBlocksLeaveTheRecord)
{
    const Stream refused[] = {
        {int32_t{2}, int32_t{0}, 1.0},   // a later version
        {int32_t{-1}},                   // no known version
        {},                              // nothing at all
        {int32_t{1}},                    // the flag word is missing
        {2.0},                           // a value of another kind
    };
    for (const Stream &values : refused) {
        // The record differs from the defaults in every field, so a refusal that reset or partly
        // filled it would show in the comparison.
        SpawnedOptions spawned(Changed());
        BlockStream stream(values);
        EXPECT_TRUE(ZR_FAILED(spawned.Read(stream.Reader()))) << values.size() << " values";
        EXPECT_EQ(spawned.io->Options(), Changed());
    }

    // A scale that cannot be read keeps its value; the flags are taken.
    LoadOptions scaled;
    // Neither the default 1.0 nor a zero, so a kept value can be told from a reset one.
    scaled.globalScalingFactor = 3.0;
    SpawnedOptions spawned(scaled);
    BlockStream noScale(Stream{int32_t{1}, int32_t{0}});
    // The one failure that still changes the record: the flag word of 0 has been applied, which
    // turns loadGeometry off, before the missing scale is noticed.
    EXPECT_EQ(spawned.Read(noScale.Reader()), ZR_E_READ);
    EXPECT_FALSE(spawned.io->Options().loadGeometry);
    EXPECT_EQ(spawned.io->Options().globalScalingFactor, 3.0);

    // An object that is no block stream.
    EXPECT_TRUE(ZR_FAILED(spawned.Read(host->context())));
    EXPECT_TRUE(ZR_FAILED(spawned.Write(host->context())));
}

TEST_F(LoadOptionsStreamTest, SpawnedObjectsHoldTheDefaultsAndAnswerTheStreamInterface)
{
    SpawnedOptions spawned{LoadOptions{}};
    ASSERT_NE(spawned.io, nullptr);
    EXPECT_EQ(spawned.io->Options(), LoadOptions{});
    BlockStream stream;
    EXPECT_EQ(spawned.Write(stream.Writer()), ZR_OK);
    EXPECT_EQ(stream.values.size(), 3u);
    // Anything else is no options object of this module.
    EXPECT_EQ(LoadOptionsIO::FromObject(host->context()), nullptr);
    EXPECT_EQ(LoadOptionsIO::FromObject(nullptr), nullptr);
}

class LoadOptionsSourceTest : public ModuleHostTest {
protected:
    vt_IZrLoaderOptionsService **Held() const
    {
        return static_cast<vt_IZrLoaderOptionsService **>(Service(IID_IZrLoaderOptionsService));
    }
    // Stores a record the way the options command does.
    void Persist(const LoadOptions &options)
    {
        LoadPersistOptions *stored = SetupLoadPersistOptions();
        // In a helper this assertion leaves just the helper; the calling test is marked as failed
        // but runs on.
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Write(options), ZR_OK);
    }
    nlohmann::json ReadFile() const
    {
        std::ifstream in(config.path() / "config.json");
        // With exceptions switched off, text that does not parse gives a discarded value instead
        // of throwing.
        return nlohmann::json::parse(in, nullptr, false);
    }
};

TEST_F(LoadOptionsSourceTest, AFirstRunGivesTheDefaults)
{
    LoadOptions options;
    GetLoadOptions(options);
    EXPECT_EQ(options, LoadOptions{});
    // Reading the store reports a failure when nothing is stored, whereas GetLoadOptions turns
    // that into the defaults and logs nothing.
    EXPECT_TRUE(ZR_FAILED(SetupLoadPersistOptions()->Read(options)));
    EXPECT_TRUE(host->log().entries("logsys").empty());
}

TEST_F(LoadOptionsSourceTest, StoredOptionsComeBackInTheNextRun)
{
    Persist(Changed());
    Restart();

    ASSERT_TRUE(std::filesystem::exists(config.path() / "config.json"));
    // Taken as a copy, since ReadFile returns a temporary that is gone after this statement.
    const auto element = ReadFile()["fbx2013Loader"]["fbx2013LoadOptions"]["LoadOptions"];
    EXPECT_EQ(element["globalScalingFactor"], 2.5);
    EXPECT_EQ(element["importUnits"], 9);
    EXPECT_EQ(element["loadGeometry"], 0);
    // One entry for each option, those switched off included; flags are stored as the numbers 0
    // and 1, as loadGeometry above shows.
    EXPECT_EQ(element.size(), 18u);

    LoadOptions options;
    GetLoadOptions(options);
    EXPECT_EQ(options, Changed());
}

TEST_F(LoadOptionsSourceTest, TheHeldObjectWinsOverTheStoredOptions)
{
    Persist(Changed());
    LoadOptions held;
    // The held record has units 4 and defaults elsewhere, and the stored one is away from the
    // defaults in every field, so each field tells which source a load used.
    held.importUnits = 4;
    SpawnedOptions spawned(held);
    auto **service = Held();
    ASSERT_NE(service, nullptr);
    ASSERT_EQ((*service)->SetOptions(service, spawned.object), ZR_OK);

    // It serves every later load, untouched.
    for (int load = 0; load < 2; ++load) {
        LoadOptions options;
        GetLoadOptions(options);
        EXPECT_EQ(options, held);
    }
    // The loads must not write to the held object. The service is emptied after this, while
    // `spawned` is still alive.
    EXPECT_EQ(spawned.io->Options(), held);
    (*service)->SetOptions(service, nullptr);
}

TEST_F(LoadOptionsSourceTest, AHeldObjectOfAnotherKindIsPassedOver)
{
    Persist(Changed());
    // A stream object that is no options object of this module.
    CZrPolymorph<LoadOptionsIO> foreign;
    // Gives the object the same stream interface as a real options object, so answering that
    // interface cannot be what makes it acceptable.
    foreign.AddFace<CZrImpl_StreamIO>();
    InterfaceObject *object = foreign.Spawn(nullptr);
    auto **service = Held();
    (*service)->SetOptions(service, object);
    // Gives up the test's own reference before the load, so from here on it is up to the service
    // to keep the object alive.
    ZrRelease(object);

    LoadOptions options;
    GetLoadOptions(options);
    // The search goes on to the stored options and does not fall straight back to the defaults.
    EXPECT_EQ(options, Changed());
    (*service)->SetOptions(service, nullptr);
}

TEST_F(LoadOptionsSourceTest, MissingOrOddStoredValuesKeepTheirDefaults)
{
    Persist(Changed());
    Restart();
    nlohmann::json file = ReadFile();
    // A reference into `file`, so the edits below end up in the text that is written out.
    auto &element = file["fbx2013Loader"]["fbx2013LoadOptions"]["LoadOptions"];
    element.erase("importUnits");
    element["loadCameras"] = "yes";            // no number
    element["loadSampleAnimationRate"] = 1.5;  // no whole number
    element["globalScalingFactor"] = 4;        // a whole number reads as a float too
    std::ofstream(config.path() / "config.json") << file.dump();
    // The file was edited while the host was running, so the test depends on the stopping host not
    // writing its unchanged configuration over the edit.
    Restart();

    LoadOptions options;
    GetLoadOptions(options);
    // Each odd value falls back on its own: three fields return to their defaults and the rest
    // keep what was stored. The rate becomes 0, so 1.5 is neither cut nor rounded to a whole
    // number.
    LoadOptions expected = Changed();
    expected.importUnits = 0;
    expected.loadCameras = true;
    expected.loadSampleAnimationRate = 0;
    expected.globalScalingFactor = 4.0;
    EXPECT_EQ(options, expected);
}

TEST_F(LoadOptionsSourceTest, ACorruptFileIsReportedSetAsideAndReplaced)
{
    // The host is stopped before the file is written, so that it cannot overwrite the damaged text
    // and the next start has to read it.
    Stop();
    std::ofstream(config.path() / "config.json") << "{\"fbx2013Loader\": [1, 2";
    Start();

    LoadOptions options;
    GetLoadOptions(options);
    EXPECT_EQ(options, LoadOptions{});
    const auto warnings = host->log().entries("logsys");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0]->kind, ZR_LOG_WARNING);
    EXPECT_NE(warnings[0]->text.find((config.path() / "config.json").string()), std::string::npos);
    EXPECT_NE(warnings[0]->text.find("default settings"), std::string::npos);

    Persist(Changed());
    Restart();
    std::ifstream bad(config.path() / "config.json.bad");
    // The damaged text is kept byte for byte under the new name, while the options stored since
    // then went to a fresh config.json.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "{\"fbx2013Loader\": [1, 2");
    GetLoadOptions(options);
    EXPECT_EQ(options, Changed());
    // The damage is reported once: after the restart the replaced file reads without a warning.
    EXPECT_TRUE(host->log().entries("logsys").empty());
}

} // namespace
