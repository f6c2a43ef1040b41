// The record behind an open scene builder.
#pragma once

#include <zrsdk/scene_builder.hpp>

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
    CZrUser_StringTag itemTag;
    CZrUser_Mesh mesh;
    uint32_t current = 0;
    std::vector<void *> items;       // no references: the scene holds its items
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
    // Type codes by name, asked of the host once: a load adds items of a handful of types.
    std::vector<std::pair<std::string, uint32_t>> typeCodes;
    // Item graphs by name, asked of the scene once: a load links in one or two graphs.
    std::vector<std::pair<std::string, CZrUser_ItemGraph>> itemGraphs;
};
