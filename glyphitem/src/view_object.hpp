// The view object the glyph modifier publishes: it turns its mesh filter's mesh into a
// triangle group on the first generation (once for all four view types) and keeps, per view
// type, the children of the host's view object of that type over the group. Calls may come
// from several threads at once; each view type generates once.
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/wrappers.hpp>

#include <atomic>
#include <vector>

namespace ViewObject {

constexpr int32_t kViewTypes = 4;

class ViewObject : public CZrImpl_ViewObject {
public:
    ViewObject();
    ~ViewObject() override;

    ZrResult GenerationState(int32_t viewType) override;
    uint32_t Flags(void *) override { return 0; }
    void Generate(int32_t viewType) override;
    int32_t ChildCount(int32_t viewType) override;
    ZrResult ChildByIndex(int32_t viewType, int32_t index, void **outChild) override;

    // Before the object is published: forgets any group and takes its own reference to the filter.
    void SetMeshFilter(const CZrUser_MeshFilter &filter);

private:
    struct TypeEntry {
        explicit TypeEntry(uint32_t number);

        uint32_t type;
        std::vector<CZrUser_ViewObject> children;
        ZrResult state = 1;
        CZrUser_ThreadMutex mutex;
        vt_IZrThreadService **threads;
        vt_IZrViewObjectService **views;
    };

    void MakeGroup();
    void Collect(TypeEntry &entry, const CZrUser_ViewObject &made);

    vt_IZrMeshService **m_meshes;
    vt_IZrThreadService **m_threads;
    vt_IZrValueService **m_values;
    CZrUser_ThreadMutex m_mutex;
    CZrUser_TriangleGroup m_group;
    std::atomic<bool> m_hasGroup{false};   // read without the lock before taking it
    CZrUser_MeshFilter m_filter;
    std::vector<TypeEntry> m_types;
};

} // namespace ViewObject
