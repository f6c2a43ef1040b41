// Graphs from IZrScene::GraphLookup: item graphs answer IZrSceneGraph and IZrItemGraph, the
// channel graph IZrSceneGraph and IZrChannelGraph.
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo_abi/scene.h>

namespace orvo {

// Links between items, seen from side A or side B. It holds a reference to the scene's graph, so
// added links are visible to its other users.
class ItemGraphObject : public HostObject {
public:
    ItemGraphObject(std::shared_ptr<SceneFaces> faces, scene::ItemGraph &graph);

    ZrResult AddLink(void *from, void *to);
    ZrResult CountA(void *item, int32_t *outCount);
    ZrResult ByIndexA(void *item, int32_t index, void **outItem);
    ZrResult CountB(void *item, int32_t *outCount);
    ZrResult ByIndexB(void *item, int32_t index, void **outItem);

private:
    // Shared end of ByIndexA and ByIndexB, which differ only in the side they pass.
    ZrResult byIndex(scene::ItemGraph::Side side, int32_t index, void **outItem);

    std::shared_ptr<SceneFaces> faces_;
    // Not owned: the graph must outlast this object.
    scene::ItemGraph &graph_;
    HostFace sceneGraphFace_, face_;
};

// Counts links per channel; it cannot add or list them.
class ChannelGraphObject : public HostObject {
public:
    ChannelGraphObject(std::shared_ptr<SceneFaces> faces, scene::ChannelGraph &graph);

    ZrResult LinkCount(void *item, int32_t channel, int32_t *outCount);

private:
    std::shared_ptr<SceneFaces> faces_;
    scene::ChannelGraph &graph_;
    HostFace sceneGraphFace_, face_;
};

} // namespace orvo
