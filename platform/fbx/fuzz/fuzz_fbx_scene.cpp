// Reader and object layer on arbitrary bytes: build the scene, then walk what callers walk.
#include <fbx/fbx.hpp>

#include <cstddef>
#include <cstdint>

namespace {

// Imports arbitrary bytes as a scene and, if that succeeds, queries it as a caller would. The walk
// covers nodes with their materials, then meshes, then animation curves, discarding what it reads,
// since only a crash counts as a finding. The entry point creates a manager for each input and
// destroys it once the walk is over, because the walk uses objects that belong to it.
void walk(fbx::FbxScene &scene)
{
    for (int i = 0; i < scene.GetNodeCount(); ++i) {
        fbx::FbxNode *node = scene.GetNode(i);
        node->EvaluateGlobalTransform();
        node->GetGeometricTransform();
        node->GetTarget();
        for (int m = 0; m < node->GetMaterialCount(); ++m)
            node->GetMaterial(m)->FindProperty(fbx::FbxSurfaceMaterial::sDiffuse).GetSrcObjectCount<fbx::FbxTexture>();
    }
    for (int i = 0; i < scene.GetSrcObjectCount<fbx::FbxMesh>(); ++i) {
        fbx::FbxMesh *mesh = scene.GetSrcObject<fbx::FbxMesh>(i);
        fbx::FbxArray<fbx::FbxVector4> normals;
        mesh->GetPolygonVertexNormals(normals);
        fbx::FbxStringList uvs;
        mesh->GetUVSetNames(uvs);
        // The per-corner edge lookups below sit between this call and its matching end call; keep
        // the pair around the loop.
        mesh->BeginGetMeshEdgeIndexForPolygon();
        // Stops at 64 polygons, and the edge loop at 64 edges, to bound the time spent on a large
        // mesh.
        for (int p = 0; p < mesh->GetPolygonCount() && p < 64; ++p)
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
                mesh->GetMeshEdgeIndexForPolygon(p, k);
        mesh->EndGetMeshEdgeIndexForPolygon();
        for (int e = 0; e < mesh->GetMeshEdgeCount() && e < 64; ++e)
            mesh->GetEdgeCreaseInfo(e);
    }
    for (int i = 0; i < scene.GetSrcObjectCount<fbx::FbxAnimCurve>(); ++i) {
        fbx::FbxAnimCurve *curve = scene.GetSrcObject<fbx::FbxAnimCurve>(i);
        fbx::FbxTimeSpan span;
        // A curve without an interval is skipped, as span would hold nothing useful to evaluate.
        if (curve->GetTimeInterval(span))
            curve->Evaluate(span.GetStart() + (span.GetStop() - span.GetStart()) / fbx::FbxTime(2));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fbx::FbxManager *manager = fbx::FbxManager::Create();
    auto *importer = fbx::FbxImporter::Create(manager, "");
    auto *scene = fbx::FbxScene::Create(manager, "");
    // A refused input skips the walk but still reaches the cleanup below.
    if (importer->InitializeFromMemory(data, size) && importer->Import(scene))
        walk(*scene);
    // The importer and scene were created under this manager and are released with it, so neither
    // is destroyed separately.
    manager->Destroy();
    return 0;
}
