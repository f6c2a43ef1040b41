// The item package "fbxio.FbxNodeInfo": its one channel "FBX_LocatorType" records which kind
// of FBX node an imported locator came from, so that a save writes the same node attribute.
//
//   RegisterNodeInfoServer();                    // in InitializeModule
//   builder.AddPackage(kNodeInfoServerName);
//   builder.SetChannelInt(kLocatorTypeChannel, static_cast<int>(FbxLocatorType::Joint));
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/polymorph.hpp>
#include <zrsdk/wrappers.hpp>

inline constexpr char kNodeInfoServerName[] = "fbxio.FbxNodeInfo";
inline constexpr char kLocatorTypeChannel[] = "FBX_LocatorType";

// Values of "FBX_LocatorType".
enum class FbxLocatorType : int32_t { None = 0, Joint = 1, Null = 2, Marker = 3 };

class FbxNodeInfoPackage;

class FbxNodeInfoPackageInstance : public CZrImpl_PackageInstance {
public:
    ZrResult Initialize(void *item, void *super) override;
    void Cleanup() override;

    const CZrUser_Item &Item() const { return m_item; }

private:
    friend class FbxNodeInfoPackage;

    FbxNodeInfoPackage *m_package = nullptr;   // not owned
    CZrUser_Item m_item;
};

class FbxNodeInfoPackage : public CZrImpl_Package, public CZrImpl_TagDescription {
public:
    FbxNodeInfoPackage();

    ZrResult SetupChannels(void *addChannel) override;
    ZrResult Attach(void **outInstance) override;
    ZrResult TestInterface(const ZrGuid *iid) override;

    uint32_t TagCount() override;
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;

private:
    CZrPolymorph<FbxNodeInfoPackageInstance> m_instances;
};

// Adds the server (IZrPackage first, then its tag "pkg.createCmd" = "-") to the module.
void RegisterNodeInfoServer();
