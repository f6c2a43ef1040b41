// The item package "fbxio.FbxNodeInfo": its one channel, its instances and its listing.
#include "fbx_node_info_package.hpp"
#include "module_test_host.hpp"

#include <fake_host.hpp>

#include <orvo_abi/item.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What a package declares on an add-channel object.
struct ChannelRecorder : fake::Object {
    // The table is built once and shared by every recorder, so its captureless lambdas hold no
    // state: each finds the recorder it was called on through Of and the self pointer.
    ChannelRecorder()
    {
        static const vt_IZrAddChannel table = [] {
            auto t = fake::CommonTable<vt_IZrAddChannel>();
            t.NewChannel = [](vt_IZrAddChannel **self, const char *name, const char *type) {
                Of<ChannelRecorder>(self)->calls.push_back(std::string("new ") + name + " " + type);
                return ZR_OK;
            };
            t.SetDefault = [](vt_IZrAddChannel **self, double value, int32_t intValue) {
                Of<ChannelRecorder>(self)->calls.push_back("default " + std::to_string(value) + " " +
                                                           std::to_string(intValue));
                return ZR_OK;
            };
            t.SetHint = [](vt_IZrAddChannel **self, const ZrTextHint *hints) {
                auto *recorder = Of<ChannelRecorder>(self);
                // The hint list carries no count and ends at the entry whose text is null. That
                // entry's value is kept apart in hintEnd, so a test can check the terminator as
                // well as the hints before it.
                for (; hints->text; ++hints)
                    recorder->hints.emplace_back(hints->value, hints->text);
                recorder->hintEnd = hints->value;
                recorder->calls.push_back("hints");
                return ZR_OK;
            };
            return t;
        }();
        // Registers the table under the interface id, which is what sets this object apart from
        // the log-only one that SetupChannels is given later.
        AddFace(IID_IZrAddChannel, &table);
    }
    // One entry per call in the order made, so a single comparison checks both the arguments and
    // the sequence. The hints add only a marker here; their contents go to the list below.
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, std::string>> hints;
    // Starts at 0 so that the -1 expected later can only have come from a SetHint call.
    int32_t hintEnd = 0;
};

TEST(FbxNodeInfoPackage, DeclaresTheLocatorTypeChannel)
{
    FbxNodeInfoPackage package;
    ChannelRecorder recorder;
    EXPECT_EQ(package.SetupChannels(recorder.First()), ZR_OK);
    // std::to_string writes a double with six decimals, so a default of 0.0 and 0 is recorded as
    // "default 0.000000 0".
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"new FBX_LocatorType integer", "default 0.000000 0", "hints"}));
    EXPECT_EQ(recorder.hints, (std::vector<std::pair<int32_t, std::string>>{
                                  {0, "None"}, {1, "Joint"}, {2, "Null"}, {3, "Marker"}}));
    EXPECT_EQ(recorder.hintEnd, -1);

    // An object that cannot add channels gets nothing.
    fake::Single<vt_IZrLog> notAdding(fake::CommonTable<vt_IZrLog>());
    EXPECT_EQ(package.SetupChannels(notAdding.Ptr()), ZR_OK);
    EXPECT_EQ(package.SetupChannels(nullptr), ZR_OK);
}

TEST(FbxNodeInfoPackage, AttachesInstancesThatKeepTheirItem)
{
    FbxNodeInfoPackage package;
    // The package answers for the interface of the instances it attaches, not for that of the
    // items they belong to.
    EXPECT_EQ(package.TestInterface(&IID_IZrPackageInstance), ZR_YES);
    EXPECT_EQ(package.TestInterface(&IID_IZrItem), ZR_NO);

    void *instance = nullptr;
    ASSERT_EQ(package.Attach(&instance), ZR_OK);
    ASSERT_NE(instance, nullptr);
    auto **face = static_cast<vt_IZrPackageInstance **>(instance);
    // Something that is no item leaves the instance without one, and is no failure.
    fake::Single<vt_IZrLog> notAnItem(fake::CommonTable<vt_IZrLog>());
    EXPECT_EQ((*face)->Initialize(face, notAnItem.Ptr(), nullptr), ZR_OK);
    // The interface pointer is read as an InterfaceObject, whose object member leads to the C++
    // instance behind it. Neither cast is checked, so this holds only for a pointer that came from
    // this package's Attach.
    auto *object = static_cast<FbxNodeInfoPackageInstance *>(static_cast<InterfaceObject *>(instance)->object);
    EXPECT_FALSE(object->Item().IsSet());
    (*face)->Cleanup(face);
    // Gives up the reference received from Attach; object and face must not be used after this.
    ZrRelease(instance);
}

// The module as the host loads it.
TEST(FbxNodeInfoPackage, IsListedByTheModuleWithItsTag)
{
    // A host of its own, so the server list holds what loading the module from its path registers,
    // independent of the other tests.
    orvo::Host host;
    orvo::LoadedModule &module = host.load(ORVO_INTERCHANGE_PATH);
    const auto &servers = module.servers();
    auto found = std::find_if(servers.begin(), servers.end(),
                              [](const orvo::ServerInfo &s) { return s.name == "fbxio.FbxNodeInfo"; });
    ASSERT_NE(found, servers.end());
    // The first interface may be absent, so it is checked before the next line dereferences it.
    ASSERT_TRUE(found->firstInterface);
    EXPECT_TRUE(ZrGuidEqual(&*found->firstInterface, &IID_IZrPackage));

    void *package = nullptr;
    ASSERT_EQ(module.generate("fbxio.FbxNodeInfo", IID_IZrPackage, &package), ZR_OK);
    void *tags = nullptr;
    // The tag description is asked of the package object itself and comes with a second reference,
    // hence the two releases at the end.
    ASSERT_EQ(ZrQueryInterface(package, &IID_IZrTagDescription, &tags), ZR_OK);
    auto **tagFace = static_cast<vt_IZrTagDescription **>(tags);
    // Exactly one tag, which also makes index 0 valid for the DescribeTag call below.
    ASSERT_EQ((*tagFace)->TagCount(tagFace), 1u);
    ZrTagDescRecord tag{};
    ASSERT_EQ((*tagFace)->DescribeTag(tagFace, 0, &tag), ZR_OK);
    EXPECT_STREQ(tag.type, "pkg.createCmd");
    EXPECT_STREQ(tag.info, "-");
    ZrRelease(tags);
    ZrRelease(package);
}

} // namespace
