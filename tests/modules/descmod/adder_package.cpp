// "descmod.adder": an item type whose channels and channel UI come from a description.
#include "adder_channels.hpp"
#include "descmod.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/this_module.hpp>

namespace descmod {
namespace {

// The part of the package that goes with a single item: it takes hold of the item in Initialize
// and lets go of it in Cleanup.
class AdderInstance : public CZrImpl_PackageInstance {
public:
    ZrResult Initialize(void *item, void *) override
    {
        m_item.SetFrom(item);
        return ZR_OK;
    }
    void Cleanup() override { m_item.Clear(); }

private:
    CZrUser_Item m_item;
};

// Keeps no channel knowledge of its own. Channel set-up, enabling, dependencies and hints are
// passed to AdderChannels(), the description the modifier also reads through, so a channel changed
// there changes for both.
class AdderPackage : public CZrImpl_Package, public CZrImpl_ChannelUI, public CZrImpl_TagDescription {
public:
    AdderPackage() { m_instances.AddFace<CZrImpl_PackageInstance>(); }

    ZrResult SetupChannels(void *addChannel) override { return AdderChannels().SetupChannels(addChannel); }

    ZrResult Attach(void **outInstance) override
    {
        InterfaceObject *spawned = m_instances.Spawn(nullptr);
        if (!spawned || !spawned->object) {
            // Spawn may return a shell without an object; it is released before the throw, since
            // outInstance was never set.
            if (spawned)
                ReleaseObject(spawned);
            throw ZrResult(ZR_E_FAILED);
        }
        *outInstance = spawned;
        return ZR_OK;
    }

    // The channel UI answers from the description.
    ZrResult Enabled(const char *channel, void *message, void *item, void *read) override
    {
        return AdderChannels().ChannelEnabled(channel, item, read, message);
    }
    ZrResult DependencyCount(const char *channel, int32_t *outCount) override
    {
        *outCount = AdderChannels().DependencyCount(channel);
        return ZR_OK;
    }
    // A dependency without an item type names a channel of an adder.
    ZrResult DependencyByIndex(const char *channel, int32_t index, uint32_t *outType, const char **outChannel) override
    {
        // The range is checked before the output arguments are touched. "gain" has one dependency,
        // so index 0 is answered and index 1 is out of range.
        if (index < 0 || index >= AdderChannels().DependencyCount(channel))
            return ZR_E_OUTOFRANGE;
        const char *type = nullptr;
        AdderChannels().Dependency(channel, index, outChannel, &type);
        auto **scenes = GetGlobalService<vt_IZrSceneService>();
        ThrowIfFalse(scenes != nullptr, ZR_E_FAILED);
        // The caller wants a type number, so the name goes through the scene service. "gain"
        // depends on "mode" with no type given, which becomes the number of kAdderType.
        return (*scenes)->ItemTypeLookup(scenes, type ? type : kAdderType, outType);
    }
    ZrResult UIHints(const char *channel, void *hints) override { return AdderChannels().ChannelHints(channel, hints); }
    ZrResult UIValueHints(const char *channel, void **outHints) override
    {
        return AdderChannels().ChannelValueHints(channel, outHints);
    }

    uint32_t TagCount() override { return 1; }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override
    {
        if (index >= 1)
            return ZR_E_OUTOFRANGE;
        // The single tag places the adder under "locator" as its super type.
        out->type = "super";
        out->info = "locator";
        return ZR_OK;
    }

private:
    CZrPolymorph<AdderInstance> m_instances;
};

} // namespace

void RegisterAdder()
{
    // The server is registered under the item type's own name, the same constant the modifier
    // looks up in Reset and gives in its tag.
    AddServer(kAdderType,
              MakeServerPolymorph<AdderPackage, CZrImpl_Package, CZrImpl_ChannelUI, CZrImpl_TagDescription>());
}

} // namespace descmod
