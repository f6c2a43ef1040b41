/*
 * Supplies an object-valued channel with a view object that carries the mesh of an item linked
 * through a scene graph. Bind finds the linked item, registers the channels and remembers the
 * item's ident; Evaluate relies on the indices Bind set, so Bind has to run first. Validate looks
 * the link up again and compares idents to tell whether that binding still holds.
 */
#include "glyph_servers.hpp"

#include "view_object.hpp"

#include <zrsdk/global_cache.hpp>

namespace ViewObject {

void Channels::DescribeChannels(CZrAttributeDesc &desc)
{
    desc.Add(kChannel, "objref");
}

bool Schematic::AllowConnect(CZrUser_Item &from, CZrUser_Item &)
{
    return from.IsSet() && from.TestType(kMeshType) == ZR_OK;
}

CZrUser_Item Modifier::Linked() const
{
    CZrUser_Item linked;
    CZrUser_Scene scene;
    CZrUser_ItemGraph graph;
    void *raw = nullptr;
    int32_t count = 0;
    if (!m_item.IsSet() || ZR_FAILED(m_item.Context(&raw)) || !scene.TakeFrom(raw) || !graph.FromScene(scene, kGraph))
        return linked;
    // No link is a normal case and gives an unset item; with several, only the one at index 0
    // counts.
    if (ZR_FAILED(graph.CountB(m_item.RawPointer(), &count)) || count <= 0)
        return linked;
    raw = nullptr;
    if (ZR_SUCCEEDED(graph.ByIndexB(m_item.RawPointer(), 0, &raw)))
        linked.TakeFrom(raw);
    return linked;
}

void Modifier::Bind(CZrUser_Item &item, uint32_t)
{
    m_item = item;
    m_linked.clear();
    m_hasLinked = false;
    AddChannel(m_item, kChannel, kZrModeOutput);
    // m_output and m_input are positions in the order of the AddChannel calls, so reordering those
    // calls means changing both.
    m_output = 0;
    const CZrUser_Item linked = Linked();
    if (!linked.IsSet())
        return;
    AddChannel(linked, "mesh", kZrModeInput);
    m_input = 1;
    const char *ident = nullptr;
    if (ZR_SUCCEEDED(linked.Ident(&ident)) && ident) {
        m_linked = ident;
        m_hasLinked = true;
    }
}

bool Modifier::Validate()
{
    const CZrUser_Item linked = Linked();
    if (!linked.IsSet())
        return !m_hasLinked;
    const char *ident = nullptr;
    if (ZR_FAILED(linked.Ident(&ident)) || !ident)
        return !m_hasLinked;
    // Bound to "a" and now linked to "b" gives false, as does a link that appeared after Bind.
    return m_hasLinked && m_linked == ident;
}

void Modifier::Evaluate()
{
    CZrUser_Attributes attributes(Attributes());
    CZrGenericPolymorph *factory = FindNamedPolymorph(kFactory);
    auto *views = dynamic_cast<CZrPolymorph<ViewObject> *>(factory);
    InterfaceObject *spawned = views ? views->Spawn(nullptr) : nullptr;
    ThrowIfFalse(spawned != nullptr && spawned->object != nullptr, ZR_E_FAILED);
    CZrUser_ViewObject made;
    made.TakeFrom(spawned);
    void *raw = nullptr;
    CZrUser_ValueReference output;
    if (ZR_SUCCEEDED(attributes.Value(m_output, &raw, 1)))
        output.TakeFrom(raw);
    CZrUser_MeshFilter filter;
    raw = nullptr;
    if (m_hasLinked && ZR_SUCCEEDED(attributes.Value(m_input, &raw, 0)))
        filter.TakeFrom(raw);
    // Without a linked mesh the output still receives a view object, just with no filter set.
    if (filter.IsSet())
        static_cast<ViewObject *>(spawned->object)->SetMeshFilter(filter);
    if (output.IsSet())
        output.SetObject(made.RawPointer());
}

} // namespace ViewObject
