/*
 * Registers an item package that adds one integer channel to items. The package keeps a spawner of
 * instance objects: Attach draws an instance from it, points it back at the package and hands it
 * out. Each instance is bound to its item from Initialize until Cleanup.
 */
#include "fbx_node_info_package.hpp"

#include <zrsdk/this_module.hpp>

namespace {

// Stored numbers are the enum's values; the row with the null name ends the table.
const ZrTextHint kLocatorTypeHints[] = {
    {static_cast<int32_t>(FbxLocatorType::None), "None"},
    {static_cast<int32_t>(FbxLocatorType::Joint), "Joint"},
    {static_cast<int32_t>(FbxLocatorType::Null), "Null"},
    {static_cast<int32_t>(FbxLocatorType::Marker), "Marker"},
    {-1, nullptr},
};

} // namespace

ZrResult FbxNodeInfoPackageInstance::Initialize(void *item, void *)
{
    // An object that is no item leaves the wrapper empty; the package works without it.
    m_item.SetFrom(item);
    return ZR_OK;
}

void FbxNodeInfoPackageInstance::Cleanup()
{
    m_item.Clear();
}

FbxNodeInfoPackage::FbxNodeInfoPackage()
{
    m_instances.AddFace<CZrImpl_PackageInstance>();
}

ZrResult FbxNodeInfoPackage::SetupChannels(void *addChannel)
{
    CZrUser_AddChannel channels;
    if (!channels.SetFrom(addChannel))
        return ZR_OK;
    // The default and hint calls name no channel, so they must follow NewChannel. The default 0 is
    // "None".
    channels.NewChannel(kLocatorTypeChannel, "integer");
    channels.SetDefault(0.0, 0);
    channels.SetHint(kLocatorTypeHints);
    return ZR_OK;
}

ZrResult FbxNodeInfoPackage::Attach(void **outInstance)
{
    InterfaceObject *spawned = m_instances.Spawn(nullptr);
    // A spawn may answer an interface with no object behind it; that interface is released before
    // the throw so it does not leak.
    if (!spawned || !spawned->object) {
        if (spawned)
            ReleaseObject(spawned);
        throw ZrResult(ZR_E_FAILED);
    }
    static_cast<FbxNodeInfoPackageInstance *>(spawned->object)->m_package = this;
    *outInstance = spawned;
    return ZR_OK;
}

ZrResult FbxNodeInfoPackage::TestInterface(const ZrGuid *iid)
{
    return m_instances.TestInterface(iid) ? ZR_YES : ZR_NO;
}

uint32_t FbxNodeInfoPackage::TagCount()
{
    return 1;
}

ZrResult FbxNodeInfoPackage::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    if (index >= 1)
        return ZR_E_OUTOFRANGE;
    out->type = "pkg.createCmd";
    out->info = "-";
    return ZR_OK;
}

void RegisterNodeInfoServer()
{
    AddServer(kNodeInfoServerName, MakeServerPolymorph<FbxNodeInfoPackage, CZrImpl_Package, CZrImpl_TagDescription>());
}
