// User wrappers with conveniences: receiving a handed-out object into another wrapper,
// counts and lookups as plain values, and channel writes by name.
//
//   CZrUser_Item child;
//   if (item.GetSubItem(0, child)) ...          // false: the wrapper stays empty
//   int index = item.ChannelIndex("visible");   // -1 when the item has no such channel
//   CZrUser_Point points(mesh);                 // the mesh's point accessor, or empty
//   write.SetDouble(item, "size", 2.0);
//   scene.NewItem("groupLocator", group);       // false: unknown type or refused
//
// Nothing here throws. A receiving wrapper of any interface the handed-out object offers may
// be passed; it is emptied first, except by GetChannels, GetGraph and FromScene, which leave
// it unchanged when they fail.
#pragma once

// Included at the end of wrappers.hpp.
#include <zrsdk/wrapper.hpp>

namespace zr_detail {

// Calls `hostCall(&raw)`; on success the receiver adopts the handed-out object, on failure it
// is emptied (or kept, without clearFirst). The host is called before the receiver lets go,
// so a wrapper may receive into itself (item.GetParent(item) walks up).
template <class HostCall>
bool Receive(CZrLocalizedObject &receiver, HostCall &&hostCall, bool clearFirst = true)
{
    void *raw = nullptr;
    if (ZR_FAILED(hostCall(&raw))) {
        if (clearFirst)
            receiver.Clear();
        return false;
    }
    return receiver.TakeFrom(raw);
}

} // namespace zr_detail

class CZrUser_Item : public CZrLoc_Item {
public:
    ZR_USER_WRAPPER_CONSTRUCTORS(Item)

    bool GetParent(CZrLocalizedObject &parent) const;
    bool GetSubItem(int32_t index, CZrLocalizedObject &child) const;
    // The item is of that type or derives from it.
    bool IsA(uint32_t type) const;
    int32_t ChannelIndex(const char *name) const;
    // Whether both wrap the same item (false when either cannot tell its identity).
    bool IsSame(const CZrUser_Item &other) const;
};

class CZrUser_Scene : public CZrLoc_Scene {
public:
    ZR_USER_WRAPPER_CONSTRUCTORS(Scene)

    bool GetItem(uint32_t type, int32_t index, CZrLocalizedObject &item) const;
    bool GetChannels(CZrLocalizedObject &access, const char *action, double time) const;
    bool GetGraph(const char *name, CZrLocalizedObject &graph) const;
    // A new item of the named type, added to the scene; false when the type is unknown or
    // the scene refuses it.
    bool NewItem(const char *typeName, CZrLocalizedObject &item) const;
};

class CZrUser_ItemGraph : public CZrLoc_ItemGraph {
public:
    ZR_USER_WRAPPER_CONSTRUCTORS(ItemGraph)

    // The scene's graph of that name; false (and unchanged) when it has none or it is no item graph.
    bool FromScene(const CZrUser_Scene &scene, const char *name);
};

class CZrUser_Mesh : public CZrLoc_Mesh {
public:
    ZR_USER_WRAPPER_CONSTRUCTORS(Mesh)

    bool GetPoints(CZrLocalizedObject &points) const;
    bool GetPolygons(CZrLocalizedObject &polygons) const;
    bool GetMaps(CZrLocalizedObject &maps) const;
    // -1 when the host fails.
    int32_t NPoints() const;
    int32_t NPolygons() const;
};

// Accessors taken from a mesh wrapper: empty when the mesh is empty or hands out nothing.
#define ZR_MESH_ACCESSOR_WRAPPER(X)                                                               \
    class CZrUser_##X : public CZrLoc_##X {                                                       \
    public:                                                                                       \
        ZR_USER_WRAPPER_CONSTRUCTORS(X)                                                           \
        explicit CZrUser_##X(const CZrUser_Mesh &mesh) { FromMesh(mesh); }                        \
        bool FromMesh(const CZrUser_Mesh &mesh);                                                  \
    };

ZR_MESH_ACCESSOR_WRAPPER(Point)
ZR_MESH_ACCESSOR_WRAPPER(Polygon)
ZR_MESH_ACCESSOR_WRAPPER(Edge)
ZR_MESH_ACCESSOR_WRAPPER(MeshMap)

class CZrUser_ChannelWrite : public CZrLoc_ChannelWrite {
public:
    ZR_USER_WRAPPER_CONSTRUCTORS(ChannelWrite)

    // False, writing nothing, when the item has no such channel; else whether the write worked.
    bool SetDouble(const CZrUser_Item &item, const char *name, double value) const;
    bool SetInteger(const CZrUser_Item &item, const char *name, int32_t value) const;
    bool SetString(const CZrUser_Item &item, const char *name, const char *value) const;
    // The integer the channel's text hints give for `hint` ("mapWeight" -> 0).
    bool SetIntegerFromHint(const CZrUser_Item &item, const char *name, const char *hint) const;
};

class CZrUser_TriangleGroup : public CZrLoc_TriangleGroup {
public:
    ZR_USER_WRAPPER_CONSTRUCTORS(TriangleGroup)

    bool GetSurface(int32_t index, CZrLocalizedObject &surface) const;
};

class CZrUser_GroupDeformer : public CZrLoc_GroupDeformer {
public:
    ZR_USER_WRAPPER_CONSTRUCTORS(GroupDeformer)

    bool GetItem(int32_t index, CZrLocalizedObject &item) const;
};
