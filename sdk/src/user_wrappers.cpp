/*
 * Wraps raw host calls on items, scenes, meshes and channels so that callers get a bool, an index
 * or a count instead of a result code. Getters that yield an object pass the caller's holder and a
 * lambda with the host call to Receive. The channel writers work in two steps, first finding the
 * channel's index on the item by name and then writing through that index.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/wrappers.hpp>

#include <orvo_abi/scene.h>
#include <orvo_abi/value.h>

using zr_detail::Receive;

bool CZrUser_Item::GetParent(CZrLocalizedObject &parent) const
{
    return Receive(parent, [&](void **raw) { return Parent(raw); });
}

bool CZrUser_Item::GetSubItem(int32_t index, CZrLocalizedObject &child) const
{
    return Receive(child, [&](void **raw) { return SubByIndex(index, raw); });
}

// Only ZR_YES counts as a match, so a failure code and any other success code both read as false.
bool CZrUser_Item::IsA(uint32_t type) const
{
    return TestType(type) == ZR_YES;
}

// The failure code is folded into -1, which lets callers test the index alone.
int32_t CZrUser_Item::ChannelIndex(const char *name) const
{
    int32_t index = -1;
    return ZR_FAILED(ChannelLookup(name, &index)) ? -1 : index;
}

// Compares the two pointers and not the characters, so equal text at two addresses means two
// items. If either identity cannot be read the answer is false, even for an item compared with
// itself.
bool CZrUser_Item::IsSame(const CZrUser_Item &other) const
{
    // The identity text's address is the item's 64-bit identity.
    const char *mine = nullptr;
    const char *theirs = nullptr;
    if (ZR_FAILED(Ident(&mine)) || ZR_FAILED(other.Ident(&theirs)))
        return false;
    return reinterpret_cast<uintptr_t>(mine) == reinterpret_cast<uintptr_t>(theirs);
}

bool CZrUser_Scene::GetItem(uint32_t type, int32_t index, CZrLocalizedObject &item) const
{
    return Receive(item, [&](void **raw) { return ItemByIndex(type, index, raw); });
}

bool CZrUser_Scene::GetChannels(CZrLocalizedObject &access, const char *action, double time) const
{
    return Receive(access, [&](void **raw) { return Channels(action, time, raw); }, false);
}

bool CZrUser_Scene::GetGraph(const char *name, CZrLocalizedObject &graph) const
{
    return Receive(graph, [&](void **raw) { return GraphLookup(name, raw); }, false);
}

// Turns the type name into a number and then adds an item of that type to the scene. Type 0 is
// treated as unknown even when the lookup reports success. On that path item is cleared, so the
// caller is not left with the object it held before.
bool CZrUser_Scene::NewItem(const char *typeName, CZrLocalizedObject &item) const
{
    auto *service = GetGlobalService<vt_IZrSceneService>();
    uint32_t type = 0;
    if (!service || ZR_FAILED((*service)->ItemTypeLookup(service, typeName, &type)) || type == 0) {
        item.Clear();
        return false;
    }
    return Receive(item, [&](void **raw) { return ItemAdd(type, raw); });
}

// The graph passes itself as the holder to fill, so what it held before is up for replacement by
// this call.
bool CZrUser_ItemGraph::FromScene(const CZrUser_Scene &scene, const char *name)
{
    return scene.GetGraph(name, *this);
}

bool CZrUser_Mesh::GetPoints(CZrLocalizedObject &points) const
{
    return Receive(points, [&](void **raw) { return PointAccessor(raw); });
}

bool CZrUser_Mesh::GetPolygons(CZrLocalizedObject &polygons) const
{
    return Receive(polygons, [&](void **raw) { return PolygonAccessor(raw); });
}

bool CZrUser_Mesh::GetMaps(CZrLocalizedObject &maps) const
{
    return Receive(maps, [&](void **raw) { return MeshMapAccessor(raw); });
}

// A failed count gives -1, which keeps it apart from 0 for a mesh without points.
int32_t CZrUser_Mesh::NPoints() const
{
    int32_t count = 0;
    return ZR_FAILED(PointCount(&count)) ? -1 : count;
}

int32_t CZrUser_Mesh::NPolygons() const
{
    int32_t count = 0;
    return ZR_FAILED(PolygonCount(&count)) ? -1 : count;
}

namespace {

// Shared by the FromMesh methods below. The accessor is emptied first, so one that served another
// mesh does not keep pointing there when this mesh is unset. The check also keeps the host call
// from being made through an unset mesh.
template <class HostCall>
bool AccessorFromMesh(CZrLocalizedObject &accessor, const CZrUser_Mesh &mesh, HostCall &&call)
{
    accessor.Clear();
    if (!mesh.IsSet())
        return false;
    return Receive(accessor, call, false);
}

} // namespace

bool CZrUser_Point::FromMesh(const CZrUser_Mesh &mesh)
{
    return AccessorFromMesh(*this, mesh, [&](void **raw) { return mesh.PointAccessor(raw); });
}

bool CZrUser_Polygon::FromMesh(const CZrUser_Mesh &mesh)
{
    return AccessorFromMesh(*this, mesh, [&](void **raw) { return mesh.PolygonAccessor(raw); });
}

bool CZrUser_Edge::FromMesh(const CZrUser_Mesh &mesh)
{
    return AccessorFromMesh(*this, mesh, [&](void **raw) { return mesh.EdgeAccessor(raw); });
}

bool CZrUser_MeshMap::FromMesh(const CZrUser_Mesh &mesh)
{
    return AccessorFromMesh(*this, mesh, [&](void **raw) { return mesh.MeshMapAccessor(raw); });
}

// The name is looked up on each call, so no index is kept that could belong to a different item.
// False covers both an unknown channel and a refused write.
bool CZrUser_ChannelWrite::SetDouble(const CZrUser_Item &item, const char *name, double value) const
{
    int32_t channel = -1;
    if (ZR_FAILED(item.ChannelLookup(name, &channel)))
        return false;
    return !ZR_FAILED(Double(item.RawPointer(), channel, value));
}

bool CZrUser_ChannelWrite::SetInteger(const CZrUser_Item &item, const char *name, int32_t value) const
{
    int32_t channel = -1;
    if (ZR_FAILED(item.ChannelLookup(name, &channel)))
        return false;
    return !ZR_FAILED(Integer(item.RawPointer(), channel, value));
}

bool CZrUser_ChannelWrite::SetString(const CZrUser_Item &item, const char *name, const char *value) const
{
    int32_t channel = -1;
    if (ZR_FAILED(item.ChannelLookup(name, &channel)))
        return false;
    return !ZR_FAILED(String(item.RawPointer(), channel, value));
}

// Writes an integer channel from its text form. The order of the tests matters: the lookup
// supplies the channel whose hints are fetched, and those hints are what the text is decoded
// against. A failure at any step returns before the channel is written.
bool CZrUser_ChannelWrite::SetIntegerFromHint(const CZrUser_Item &item, const char *name, const char *hint) const
{
    int32_t channel = -1;
    const ZrTextHint *hints = nullptr;
    auto *values = GetGlobalService<vt_IZrValueService>();
    int32_t value = 0;
    if (!values || ZR_FAILED(item.ChannelLookup(name, &channel)) || ZR_FAILED(item.ChannelHints(channel, &hints)) ||
        ZR_FAILED((*values)->TextHintDecode(values, hint, hints, &value)))
        return false;
    return !ZR_FAILED(Integer(item.RawPointer(), channel, value));
}

// The base class name is needed in the call: an unqualified GetSurface would find this wrapper,
// which takes an object holder and not a void**.
bool CZrUser_TriangleGroup::GetSurface(int32_t index, CZrLocalizedObject &surface) const
{
    return Receive(surface, [&](void **raw) { return CZrLoc_TriangleGroup::GetSurface(index, raw); });
}

bool CZrUser_GroupDeformer::GetItem(int32_t index, CZrLocalizedObject &item) const
{
    return Receive(item, [&](void **raw) { return ItemByIndex(index, raw); });
}
