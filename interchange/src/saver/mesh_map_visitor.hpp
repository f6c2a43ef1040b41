// The vertex maps of one type on a host mesh, by name and id, and a counter of visited elements.
//
//   CZrUser_MeshMap maps(mesh);
//   maps.FilterByType(StringToID4("TXUV"));
//   MeshMapVisitor uvs(&maps);
//   uvs.Collect(true);                   // sorted by name, ignoring letter case
//   for (const MeshMapEntry &m : uvs.maps) ...
#pragma once

#include <zrsdk/wrappers.hpp>
#include <zrsdk/visitor.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct MeshMapEntry {
    std::string name;
    ZrMapID id = 0;
};

class MeshMapVisitor : public CZrImpl_AbstractVisitor {
public:
    // The accessor stays the caller's, already filtered to one map type.
    explicit MeshMapVisitor(CZrUser_MeshMap *accessor) : accessor(accessor) {}

    // One entry per visited map; "UV Distortion" maps are never listed.
    ZrResult Evaluate() override;
    // Lets the host visit the accessor's maps; appends to `maps`.
    void Collect(bool sort);

    CZrUser_MeshMap *accessor;
    std::vector<MeshMapEntry> maps;
};

// Counts the elements the host visits.
class MeshMapContentVisitor : public CZrImpl_AbstractVisitor {
public:
    ZrResult Evaluate() override
    {
        ++count;
        return ZR_OK;
    }

    uint32_t count = 0;
};
