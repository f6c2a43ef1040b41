// Selection sets of one exported mesh: its polygon sets ("PICK" polygon tags), point sets
// ("PICK" point maps) and edge sets ("EPCK" edge maps), each as an FBX selection set whose one
// selection node lists the members of the mesh's FBX node by index.
//
//   SelSetBuilder sets(fbxScene, log);
//   sets.AddPolygonSets(mesh, node);  sets.AddPointSets(mesh, node);  sets.AddEdgeSets(mesh, node);
#pragma once

#include "../fbx_log_msg.hpp"

#include <zrsdk/visitor.hpp>
#include <zrsdk/wrappers.hpp>

#include <fbx/fbx.hpp>

#include <string>

class SelSetBuilder : public CZrImpl_AbstractVisitor {
public:
    SelSetBuilder(fbx::FbxScene *scene, FbxLogMsg &log) : m_scene(scene), m_log(log) {}

    void AddPolygonSets(CZrUser_Mesh &mesh, fbx::FbxNode *node);
    void AddPointSets(CZrUser_Mesh &mesh, fbx::FbxNode *node);
    void AddEdgeSets(CZrUser_Mesh &mesh, fbx::FbxNode *node);

    // One visited polygon or edge: appended when it belongs to the set being built.
    ZrResult Evaluate() override;

private:
    // A set named after the host's set with one selection node on the FBX node.
    fbx::FbxSelectionNode *NewSet(const char *name, fbx::FbxNode *node);
    void VisitPolygon();
    void VisitEdge();

    fbx::FbxScene *m_scene;
    FbxLogMsg &m_log;
    fbx::FbxMesh *m_mesh = nullptr;
    CZrUser_Polygon m_polygons;
    CZrUser_Point m_points;
    CZrUser_Edge m_edges;
    CZrUser_StringTag m_tags;
    std::string m_setName;
    ZrMapID m_edgeMap = 0;
    int32_t m_visitedEdges = 0;
    fbx::FbxArray<int> *m_indices = nullptr;
};
