// Item types (host packages) declared by description in a module's meta tree.
//
//   struct MyChannels : CZrChannels {
//       void DescribeChannels(CZrAttributeDesc &desc) override { desc.Add("size", "float"); }
//   };
//   static CZrMeta_Channels<MyChannels> s_channels;          // "attrdesc"
//   static CZrMeta_Package<CZrPackage> s_package("my.item");  // "server"
//   // in the root's Prepare: s_package.SetSupertype("locator"); AddChild(&s_channels); ...
//
// The package server answers IZrPackage (channels from the nearest "attrdesc" node, one
// instance per item) and IZrTagDescription (the meta's tags). "interface" children standing
// for IZrPackage extend the server by aggregation (the channel UI, added by Prepare when a
// channel has a dependency or a UI handler); those standing for IZrPackageInstance extend
// every instance (3D drawing, asset lists).
#pragma once

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/meta.hpp>
#include <zrsdk/wrappers.hpp>

#include <memory>
#include <string>

// What the module says about its channels.
class CZrChannels {
public:
    virtual ~CZrChannels() = default;
    virtual void DescribeChannels(CZrAttributeDesc &desc) = 0;
};

// The "attrdesc" node of a channels class: its description, filled the first time it is asked.
template <class T>
class CZrMeta_Channels : public CZrMetaAttrDesc {
public:
    CZrAttributeDesc *Description() override
    {
        if (m_desc.Count() == 0)
            T().DescribeChannels(m_desc);
        return &m_desc;
    }

private:
    CZrAttributeDesc m_desc;
};

// The package's part of one item; the hooks default to doing nothing.
class CZrPackage {
public:
    virtual ~CZrPackage() = default;
    virtual void InitInstance(void * /*second*/) {}
    virtual void OnNotice8(CZrUser_Item &, uint32_t) {}
    virtual void OnNotice9(void *, void *, void *) {}
    virtual void OnNotice10(void *, void *, void *) {}
    virtual void OnNotice11() {}
    virtual void OnNotice12(void *, void *, void *) {}
    virtual void OnNotice13(void *, void *, void *) {}
    virtual void InstanceText(std::string & /*text*/) {}
    virtual bool TestItem(CZrUser_Item &) { return true; }

    CZrUser_Item item;
};

struct pv_Meta_Package;

class CZrMeta_Package_Core : public CZrMetaBuilt<CZrMetaServer> {
public:
    explicit CZrMeta_Package_Core(const char *name);
    ~CZrMeta_Package_Core() override;

    void SetSupertype(const char *name) { SetTag("super", name); }
    // Takes the nearest channel description; adds the channel UI below once when it needs one.
    int32_t Prepare() override;
    virtual CZrPackage *NewUserObject() = 0;

    pv_Meta_Package &Record() const { return *m_pv; }

protected:
    CZrGenericPolymorph *BuildObject(std::unique_ptr<PolymorphList> serverInterfaces) override;

private:
    std::unique_ptr<pv_Meta_Package> m_pv;
    std::unique_ptr<CZrMeta> m_channelUI;
};

template <class T>
using CZrMeta_Package = CZrMetaOf<CZrMeta_Package_Core, T>;

// For packages whose instances have no class of their own: the named polymorph
// "default_pkg_inst" of plain package instances, made on first use.
ZrResult DefaultPackageTestInterface(const ZrGuid *iid);
ZrResult DefaultPackageAttach(void **outInstance);
