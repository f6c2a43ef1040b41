// The mesh component selections: whether anything is selected, and the selected vertices by mesh.
//
//   CZrComponentSelection components;
//   std::vector<SelectedMeshPoints> meshes;
//   components.ByMesh(meshes);          // one entry per mesh item, points in selection order
#pragma once

#include <zrsdk/wrappers.hpp>

#include <orvo_abi/mesh.h>

#include <vector>

struct SelectedMeshPoints {
    CZrUser_Mesh mesh;
    CZrUser_Item item;
    std::vector<ZrPointID> points;
};

class CZrComponentSelection {
public:
    CZrComponentSelection();

    bool HasVertices();
    // Whether the component type the host picks from vertices, edges and polygons has packets.
    bool HasComponents();
    void ByMesh(std::vector<SelectedMeshPoints> &out);

private:
    vt_IZrSelectionService **m_service;
    CZrUser_VertexPacketTranslation m_translation;
    uint32_t m_vertex = 0;
    uint32_t m_components[4] = {0, 0, 0, 0};
};
