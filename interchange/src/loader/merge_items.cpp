// Loading into a scene that already has items: the scene's locators are found by name and
// the file's nodes of those names reuse them, untouched; the other nodes get new items.
#include "fbx_loader.hpp"

#include "../render_settings_node.hpp"

#include <zrsdk/global_cache.hpp>

#include <orvo_abi/scene.h>

#include <cstring>

using namespace fbx;

namespace {

constexpr uint32_t kEveryItemType = 0xFFFFFFFFu;

// Items the loader keeps by name across loads; a merge never makes nodes of these names.
bool IsLoaderGroup(const char *name)
{
    return std::strcmp(name, "MorphGroup") == 0 || std::strcmp(name, "TextureGroup") == 0 ||
           std::strcmp(name, kRenderSettingsNode) == 0;
}

} // namespace

uint32_t ItemTypeCode::Get()
{
    if (code == 0)
        if (auto *service = GetGlobalService<vt_IZrSceneService>())
            if (ZR_FAILED((*service)->ItemTypeLookup(service, name, &code)))
                code = 0;
    return code;
}

void FbxLoader::CollectExistingItems()
{
    // The scene's own axis stays: the file's up-axis turn is not applied to reused items.
    upAxisConvert = false;
    const uint32_t locator = locatorType.Get();
    int32_t count = 0;
    if (ZR_FAILED(hostScene.ItemCount(kEveryItemType, &count)))
        count = 0;
    for (int32_t i = 0; i < count; ++i) {
        CZrUser_Item item;
        const char *name = nullptr;
        if (!hostScene.GetItem(kEveryItemType, i, item) || !item.IsA(locator) || ZR_FAILED(item.Name(&name)) || !name)
            continue;
        // The scene holds the item for the whole load; the map keeps no reference.
        existingItems[name] = item.RawPointer();
        if (std::strcmp(name, "TextureGroup") == 0)
            textureGroup.SetFrom(item.RawPointer());
        else if (std::strcmp(name, "MorphGroup") == 0)
            morphGroup.SetFrom(item.RawPointer());
    }
    log.LogDetail("Scene items:%d", static_cast<int>(existingItems.size()));
}

void FbxLoader::MergeNodes()
{
    FbxNode *root = fbxScene->GetRootNode();
    const int count = fbxScene->GetNodeCount();
    for (int i = 0; i < count; ++i) {
        FbxNode *node = fbxScene->GetNode(i);
        if (!node || node == root || IsLoaderGroup(node->GetName()))
            continue;
        const auto existing = existingItems.find(node->GetName());
        if (existing != existingItems.end()) {
            NodeItem reused;
            reused.item.SetFrom(existing->second);
            reused.index = -1;
            nodeItems[node] = std::move(reused);
            continue;
        }
        // Parents are found only among the items this load made, and only when made already.
        int32_t parentIndex = -1;
        FbxNode *parent = node->GetParent();
        if (parent && parent != root) {
            const auto found = nodeItems.find(parent);
            if (found != nodeItems.end())
                parentIndex = found->second.index;
        }
        if (CreateItemFromNode(node, parentIndex) == kNodeItemFailed)
            log.LogError("Failed to create item from FBX:%s", node->GetName());
    }
}
