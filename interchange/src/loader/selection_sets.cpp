// The selection-sets stage: the polygons, vertices and edges that an FBX selection set lists
// for a mesh node become "PICK" polygon tags, a "PICK" point map and an "EPCK" edge map of
// the set's name on the node's mesh.
#include "fbx_loader.hpp"

#include <zrsdk/id4.hpp>

using namespace fbx;

namespace {

// Membership maps hold no values; the one float is what the host is handed.
const float kMember[1] = {0.0f};

bool MeshOfItem(const CZrUser_Item &item, const CZrUser_ChannelWrite &access, CZrUser_Mesh &mesh)
{
    int32_t channel = -1;
    void *raw = nullptr;
    if (ZR_FAILED(item.ChannelLookup("mesh", &channel)) || channel < 0 || !access.IsSet() ||
        ZR_FAILED(access.ValueObject(item.RawPointer(), channel, &raw)))
        return false;
    return mesh.TakeFrom(raw);
}

} // namespace

StageStatus FbxLoader::LoadSelectionSets()
{
    if (!options.loadSelectionSets)
        return StageStatus::Done;
    for (int s = 0; s < fbxScene->GetSrcObjectCount<FbxSelectionSet>(); ++s) {
        const FbxSelectionSet *set = fbxScene->GetSrcObject<FbxSelectionSet>(s);
        const int count = set->GetSrcObjectCount<FbxSelectionNode>();
        log.LogDetail("SelSet:%s nodes:%d", set->GetName(), count);
        for (int n = 0; n < count; ++n)
            LoadSelectionNode(set->GetName(), *set->GetSrcObject<FbxSelectionNode>(n));
    }
    return StageStatus::Done;
}

void FbxLoader::LoadSelectionNode(const char *setName, const FbxSelectionNode &selection)
{
    FbxObject *object = selection.GetSelectionObject();
    FbxNode *node = object ? object->As<FbxNode>() : nullptr;
    const auto found = node ? nodeItems.find(node) : nodeItems.end();
    if (found == nodeItems.end() || !found->second.item.IsSet() || !node->GetMesh())
        return;
    FbxMesh *fbxMesh = node->GetMesh();
    CZrUser_Mesh mesh;
    if (!MeshOfItem(found->second.item, setupWrite, mesh))
        return;
    CZrUser_MeshMap maps(mesh);
    if (!maps.IsSet())
        return;

    const FbxArray<int> &vertices = selection.mSubTypeSelectArray[FbxSelectionNode::eVertexLevel];
    const FbxArray<int> &edges = selection.mSubTypeSelectArray[FbxSelectionNode::eEdgeLevel];
    const FbxArray<int> &polygons = selection.mSubTypeSelectArray[FbxSelectionNode::eFaceLevel];
    const uint32_t pick = StringToID4("PICK");

    // A listed index the mesh does not have selects nothing and is passed over, so it never
    // lands on the element selected before it.
    if (polygons.GetCount() > 0) {
        CZrUser_Polygon polygonAccess(mesh);
        CZrUser_StringTag tags;
        if (!polygonAccess.IsSet() || !tags.SetFrom(polygonAccess.RawPointer()))
            return;
        log.LogDetail("   %s", setName);
        for (int i = 0; i < polygons.GetCount(); ++i)
            if (ZR_SUCCEEDED(polygonAccess.SelectByIndex(polygons[i])))
                tags.Set(pick, setName);
    }

    CZrUser_Point points(mesh);
    if (vertices.GetCount() > 0) {
        ZrMapID map = 0;
        if (!points.IsSet() || ZR_FAILED(maps.New(pick, setName, &map))) {
            log.LogError("Failed to create vertex selection set map");
            return;
        }
        log.LogDetail("   %s", setName);
        for (int i = 0; i < vertices.GetCount(); ++i)
            if (ZR_SUCCEEDED(points.SelectByIndex(vertices[i])))
                points.SetMapValue(map, kMember);
    }

    if (edges.GetCount() > 0) {
        CZrUser_Edge edgeAccess(mesh);
        ZrMapID map = 0;
        if (!points.IsSet() || !edgeAccess.IsSet() || ZR_FAILED(maps.New(StringToID4("EPCK"), setName, &map))) {
            log.LogError("Failed to create vertex selection set map");
            return;
        }
        log.LogDetail("   %s", setName);
        // Edge numbers are the file's when it lists edges; else the component numbers them.
        if (fbxMesh->GetMeshEdgeCount() == 0)
            fbxMesh->BuildMeshEdgeArray();
        fbxMesh->BeginGetMeshEdgeVertices();
        for (int i = 0; i < edges.GetCount(); ++i) {
            int a = -1, b = -1;
            fbxMesh->GetMeshEdgeVertices(edges[i], a, b);
            if (a < 0 || b < 0 || ZR_FAILED(points.SelectByIndex(a)))
                continue;
            const ZrPointID first = points.ID();
            if (ZR_FAILED(points.SelectByIndex(b)))
                continue;
            if (ZR_SUCCEEDED(edgeAccess.SelectEndpoints(first, points.ID())))
                edgeAccess.SetMapValue(map, kMember);
        }
        fbxMesh->EndGetMeshEdgeVertices();
    }
}
