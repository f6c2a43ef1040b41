// The record behind an open scene builder.
#pragma once

#include <zrsdk/scene_builder.hpp>

#include "channel_index_cache.hpp"
#include "id_array.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The value kept for a name in a short list, made by make() the first time the name is asked.
template <class Value, class Make>
Value &NamedEntry(std::vector<std::pair<std::string, Value>> &list, std::string_view name, Make &&make)
{
    for (auto &entry : list)
        if (entry.first == name)
            return entry.second;
    list.emplace_back(std::string(name), make());
    return list.back().second;
}

// An item the builder made or found. The layout is known for items the builder made by type
// and has added every package to; once the item has been handed out, others may have added
// channels after that layout, so its indexes still hold but no new ones are learnt from it.
struct BuilderItem {
    void *item = nullptr;   // no reference: the scene holds its items
    uint32_t layout = ChannelIndexCache::kNoLayout;
    bool handedOut = false;
};

struct ItemTypeEntry {
    uint32_t code = 0;
    uint32_t layout = ChannelIndexCache::kNoLayout;
};

struct SceneBuilderData {
    ZrResult result = ZR_OK;
    vt_IZrMeshService **meshService = nullptr;    // not owned; may be null
    vt_IZrSceneService **sceneService = nullptr;  // not owned; may be null
    vt_IZrValueService **valueService = nullptr;  // not owned; may be null
    CZrUser_Scene scene;
    bool sceneItemKnown = false;
    uint32_t sceneItem = 0;
    CZrUser_ChannelWrite setup;
    CZrUser_ChannelWrite edit;
    CZrUser_Item item;
    CZrUser_StringTag itemTag;   // taken for the current item when a tag is first set on it
    void *itemTagOf = nullptr;
    CZrUser_Mesh mesh;
    CZrUser_Locator locator;   // the locator face of the item last given a transform
    void *locatorOf = nullptr;
    uint32_t current = 0;
    std::vector<BuilderItem> items;
    CZrUser_Point point;
    IdArray points;
    CZrUser_Edge edge;
    CZrUser_Polygon polygon;
    CZrUser_StringTag polygonTag;
    IdArray polygons;
    std::vector<ZrPointID> vertices;
    uint32_t polygonType = 0;
    CZrUser_MeshMap map;
    std::vector<ZrMapID> maps;
    bool renderItemKnown = false;
    uint32_t renderItem = 0;
    uint32_t lastMask = 0;
    // Type codes and their layouts by name, asked of the host once: a load adds items of a
    // handful of types.
    std::vector<std::pair<std::string, ItemTypeEntry>> itemTypes;
    ChannelIndexCache channelIndexes;
    // Item graphs by name, asked of the scene once: a load links in one or two graphs.
    std::vector<std::pair<std::string, CZrUser_ItemGraph>> itemGraphs;
};

// Asked before every operation, so each part of the builder has it inline.
inline bool CZrSceneBuilder::Ready() const { return m_data && !ZR_FAILED(m_data->result); }

inline void CZrSceneBuilder::RequireItem()
{
    if (!m_data->item.IsSet())
        Fail(ZR_E_NOTFOUND);
}
