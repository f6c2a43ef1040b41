// Host meshes as FbxMesh objects: the saver's mesh stage. The saver owns one, hands it the
// walker, forwards its point and polygon callbacks, and asks it for the geometry of each
// "mesh" or "meshInst" item it makes a node for.
//
//   MeshExport meshes(saver, log);
//   meshes.Begin(fbxScene, options);                 // once per save, before any node
//   saver.OnPoint()   { meshes.OnPoint(); }
//   saver.OnPolygon() { meshes.OnPolygon(); }
//   fbx::FbxMesh *mesh = meshes.CreateMesh(item);    // the walker's current item, a "mesh"
//   fbx::FbxMesh *shared = meshes.CreateGeometry(instanceItem);
//   meshes.Clear();                                  // when the save ends
//
// Each item gets one FbxMesh: instances and repeated requests answer the same one.
#pragma once

#include "fbx_mesh_builder.hpp"

#include <zrsdk/scene_saver.hpp>

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fbx {
class FbxMesh;
class FbxScene;
}

struct MeshExportOptions {
    bool materials = true;
    bool polygonParts = false;
    bool smoothingGroups = false;
    bool tangentsBitangents = false;
    bool subdivisionData = false;   // surfaceRefining 1
    bool triangulate = false;       // surfaceRefining 2
    double lengthFactor = 1.0;      // host metres to file units, times the scale option
};

class MeshExport {
public:
    MeshExport(CZrSceneSaver &walker, FbxLogMsg &log);

    void Begin(fbx::FbxScene *scene, const MeshExportOptions &options);
    // The walker's current item's mesh; null without points or mesh.
    fbx::FbxMesh *CreateMesh(const CZrLocalizedObject &item);
    // A mesh instance's source geometry (or the item's own, for a mesh); the walker's current
    // item is the same afterwards.
    fbx::FbxMesh *CreateGeometry(const CZrLocalizedObject &item);
    void OnPoint();
    void OnPolygon();
    void Clear();

    // Mesh item (its raw interface) to its FbxMesh.
    std::unordered_map<void *, fbx::FbxMesh *> meshNodes;
    // The material tags of each mesh: material-element index i is the node's i-th material.
    std::unordered_map<fbx::FbxMesh *, std::vector<std::string>> nodeMaterials;
    std::unordered_set<std::string> materialTags;
    // Triangle-surface sources of instances, set by the saver.
    std::function<fbx::FbxMesh *(const CZrLocalizedObject &)> triSurfExport;
    FbxMeshBuilder meshBuilder;

private:
    struct Accessors;
    void SetupLayers(Accessors &a, int polygonVertices);
    void SetupColours(Accessors &a, const char *type, const char *logFormat);
    void SetupUvs(Accessors &a, int polygonVertices);
    void SetupTangents(Accessors &a);
    void WriteSubdivision(Accessors &a, fbx::FbxMesh *mesh);
    void StorePartNames(fbx::FbxMesh *mesh);
    void LogLayers(fbx::FbxMesh *mesh);

    CZrSceneSaver &m_walker;
    FbxLogMsg &m_log;
    fbx::FbxScene *m_scene = nullptr;
    MeshExportOptions m_options;
};
