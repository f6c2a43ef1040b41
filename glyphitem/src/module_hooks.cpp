// The view-object module's entry point, its hooks and its meta tree: the item type
// "glyphitem", the schematic connection "glyphitem.graph" and the modifier "glyphitem.mod".
// The view-object factory is kept for the modifier's own use, never listed to the host.
#include "glyph_servers.hpp"
#include "view_object.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

namespace ViewObject {
namespace {

class Root : public CZrMetaRoot {
public:
    Root() { SetType("(root)"); }
    int32_t Prepare() override;
};

CZrMeta_Channels<Channels> channelsMeta;
CZrMeta_Package<CZrPackage> packageMeta(kItemType);
CZrMeta_SchematicConnection<Schematic> schematicMeta(kGraph);
CZrMeta_EvalModifier<Modifier> modifierMeta(kModifier);
Root rootMeta;

int32_t Root::Prepare()
{
    if (channelsMeta.Parent())
        return 0;
    AddChild(&channelsMeta);
    packageMeta.SetSupertype("locator");
    packageMeta.SetTag("pkg.graphs", kGraph);
    packageMeta.SetTag("viewObject.channel", kChannel);
    schematicMeta.SetGraph(kGraph, false, false);
    schematicMeta.SetItemType(kItemType, false, false);
    schematicMeta.SetTag("server.username", "Mesh");
    modifierMeta.AddGraph(kGraph);
    AddChild(&packageMeta);
    AddChild(&schematicMeta);
    AddChild(&modifierMeta);
    return 0;
}

} // namespace
} // namespace ViewObject

void InitializeModule()
{
    auto *views = new CZrPolymorph<ViewObject::ViewObject>();
    views->AddFace<CZrImpl_ViewObject>();
    AddNamedPolymorph(ViewObject::kFactory, views);
}

void CleanupModule() {}
