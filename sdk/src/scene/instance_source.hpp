// The source of a mesh instance, as the scene service hands it out: asked whether it is a
// triangle surface and for the index of its "mesh" channel through its own entries.
#pragma once

#include <zrsdk/wrappers.hpp>

class CInstanceSource {
public:
    // Asks the scene service for the instance's source; Found() tells whether there is one.
    CInstanceSource(vt_IZrSceneService **service, void *instance);
    ~CInstanceSource();
    CInstanceSource(const CInstanceSource &) = delete;
    CInstanceSource &operator=(const CInstanceSource &) = delete;

    bool Found() const { return m_source != nullptr; }
    bool IsTriangleSurface() const;
    bool MeshChannel(int32_t &channel) const;
    // The source as an item, for channel reads.
    void *Item() const { return m_item.IsSet() ? m_item.RawPointer() : m_source; }

private:
    vt_IZrMeshInstanceSource **m_source = nullptr;
    CZrUser_Item m_item;
};
