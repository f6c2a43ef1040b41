// Selection sets of every exported mesh item, in the scene's item order.
#include "fbx_saver.hpp"
#include "selection_set_builder.hpp"

// Runs after the nodes have been made, because it finds each mesh's FBX node through the item map.
// An item that fails a step is skipped without ending the loop.
void FbxSaver::CreateSelectionSets()
{
    if (!options.selectionSets || !typeMesh || !scene.IsSet())
        return;
    int32_t count = 0;
    if (ZR_FAILED(scene.ItemCount(typeMesh, &count)))
        return;
    for (int32_t i = 0; i < count; ++i) {
        void *raw = nullptr;
        CZrUser_Item item;
        if (ZR_FAILED(scene.ItemByIndex(typeMesh, i, &raw)) || !item.TakeFrom(raw))
            continue;
        int32_t channel = -1;
        void *rawMesh = nullptr;
        CZrUser_Mesh mesh;
        if (ZR_FAILED(item.ChannelLookup("mesh", &channel)) || channel < 0 || !setupRead.IsSet() ||
            ZR_FAILED(setupRead.ValueObject(item.RawPointer(), channel, &rawMesh)) || !mesh.TakeFrom(rawMesh))
            continue;
        const auto node = itemNodes.find(item.RawPointer());
        // A mesh item without a node was not exported, so there is nothing for its sets to refer
        // to.
        if (node == itemNodes.end())
            continue;
        // A fresh builder for each mesh keeps accessors and set names from carrying over.
        SelSetBuilder sets(fbxScene, log);
        sets.AddPolygonSets(mesh, node->second);
        sets.AddPointSets(mesh, node->second);
        sets.AddEdgeSets(mesh, node->second);
    }
}
