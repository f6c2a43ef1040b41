// Further faces of package instances declared by description: drawing the item in a 3D view
// (IZrViewItem3D) and listing its assets (IZrInstanceAssets). Placed as "interface" children
// of a package meta, they are offered by every instance of the package, for its item.
//
//   struct MyDraw : CZrViewItem3D {
//       void Draw(CZrUser_Item &, CZrUser_ChannelRead &, CZrUser_StrokeDraw &draw, int32_t,
//                 CZrVector3d *) override { ... }
//   };
//   static CZrMeta_ViewItem3D<MyDraw> s_draw;   // AddChild'ed below the package meta
#pragma once

#include <zrsdk/meta.hpp>
#include <zrsdk/vector3.hpp>
#include <zrsdk/wrappers.hpp>

#include <memory>
#include <string>
#include <vector>

class CZrViewItem3D {
public:
    virtual ~CZrViewItem3D() = default;
    virtual void Draw(CZrUser_Item &, CZrUser_ChannelRead &, CZrUser_StrokeDraw &, int32_t /*flags*/, CZrVector3d *) {}
    virtual void DrawNumbered(CZrUser_Item &, CZrUser_ChannelRead &, CZrUser_StrokeDraw &, int32_t /*number*/) {}
    virtual void DrawPlain(CZrUser_Item &, CZrUser_ChannelRead &, CZrUser_StrokeDraw &) {}
};

struct pv_Meta_ViewItem3D {
    class CZrMeta_ViewItem3D_Core *core = nullptr;
    bool testAnswer = false;
    bool drawPlain = false;
    bool drawNumbered = false;
};

class CZrMeta_ViewItem3D_Core : public CZrMetaBuilt<CZrMeta> {
public:
    CZrMeta_ViewItem3D_Core();
    ~CZrMeta_ViewItem3D_Core() override;
    void SetTestAnswer(bool answer) { m_pv->testAnswer = answer; }
    void EnableDrawPlain() { m_pv->drawPlain = true; }
    void EnableDrawNumbered() { m_pv->drawNumbered = true; }
    virtual CZrViewItem3D *NewUserObject() = 0;

protected:
    CZrGenericPolymorph *BuildObject(std::unique_ptr<PolymorphList>) override;

private:
    std::unique_ptr<pv_Meta_ViewItem3D> m_pv;
};

template <class T>
using CZrMeta_ViewItem3D = CZrMetaOf<CZrMeta_ViewItem3D_Core, T>;

struct AssetRecord {
    std::string text;
    std::string second;
    std::string extra;
    bool flag = false;
};

class CZrInstanceAssets {
public:
    virtual ~CZrInstanceAssets() = default;
    virtual void CollectAssets(CZrUser_Item &item) = 0;
    virtual std::string AssetText(CZrUser_Item &item, int32_t value) = 0;
    virtual void AssetAction(CZrUser_Item &item, void *first, void *second) = 0;

    // For CollectAssets; a null extra text leaves it empty.
    void AddAsset(const char *text, const char *second, const char *extra, bool flag);
    std::vector<AssetRecord> &Assets() { return m_assets; }

private:
    std::vector<AssetRecord> m_assets;
};

struct pv_Meta_InstanceAssets {
    class CZrMeta_InstanceAssets_Core *core = nullptr;
};

class CZrMeta_InstanceAssets_Core : public CZrMetaBuilt<CZrMeta> {
public:
    CZrMeta_InstanceAssets_Core();
    ~CZrMeta_InstanceAssets_Core() override;
    virtual CZrInstanceAssets *NewUserObject() = 0;

protected:
    CZrGenericPolymorph *BuildObject(std::unique_ptr<PolymorphList>) override;

private:
    std::unique_ptr<pv_Meta_InstanceAssets> m_pv;
};

template <class T>
using CZrMeta_InstanceAssets = CZrMetaOf<CZrMeta_InstanceAssets_Core, T>;
