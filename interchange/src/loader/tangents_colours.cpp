// Vertex colours and tangent bases of one FBX mesh, into vertex maps of the mesh being built:
// each colour element an "RGBA" map, each tangent and binormal pair of one name a "TBAS" map.
#include "fbx_loader.hpp"

#include "finite_values.hpp"
#include "layer_log_names.hpp"

#include <zrsdk/id4.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace fbx;

namespace {

// Both loaders below ask this before reading any value. An element in another reference mode is
// skipped with a warning, so WriteValues is not started for it.
bool KnownReference(const FbxLayerElement &e)
{
    const auto mode = e.GetReferenceMode();
    return mode == FbxLayerElement::eDirect || mode == FbxLayerElement::eIndex || mode == FbxLayerElement::eIndexToDirect;
}

// The accessors and counts of the mesh the maps go into.
struct MapTarget {
    // Both loaders fill this by position, so the order of the fields matters: the two counts are
    // plain ints and could be swapped unnoticed. The accessors are references, so a target must
    // not outlive the load call that made it.
    const FbxMesh *mesh;
    CZrUser_Polygon &polygons;
    int polygonCount;
    CZrUser_Point &points;
    int pointCount;
};

// Writes `valueAt(k)` for each control point k, or for each polygon vertex k in polygon order.
template <class ValueAt>
void WriteValues(const MapTarget &target, ZrMapID map, bool perPolygonVertex, ValueAt &&valueAt)
{
    // A map of 0 is MapIdByName's answer for a failed lookup; nothing is written and no message is
    // logged.
    if (!map)
        return;
    if (!perPolygonVertex) {
        // Here k is both the control point number given to `valueAt` and the index of the point in
        // the new mesh, so the points must have been created in control point order.
        for (int k = 0; k < target.pointCount; ++k) {
            const auto value = valueAt(k);
            target.points.SelectByIndex(k);
            target.points.SetMapValue(map, value.data());
        }
        return;
    }
    // k runs on across polygons and is not reset: with polygon sizes 4 and 3 the first polygon
    // takes values 0 to 3 and the second 4 to 6.
    int k = 0;
    for (int g = 0; g < target.polygonCount; ++g) {
        const int size = target.mesh->GetPolygonSize(g);
        // An empty polygon uses up no values, so k stays put, but it still counts in g, the index
        // by which the host polygon is selected.
        if (size <= 0)
            continue;
        target.polygons.SelectByIndex(g);
        for (int l = 0; l < size; ++l, ++k) {
            const auto value = valueAt(k);
            ZrPointID point = 0;
            // The value is stored for this point within this polygon, so a point shared by two
            // polygons can carry a different value in each. Corner l must mean the same corner
            // here as in the FBX polygon.
            target.polygons.VertexByIndex(l, &point);
            target.polygons.SetMapValue(point, map, value.data());
        }
    }
}

// 0 when there is no such map: a "no" leaves the previous map selected.
ZrMapID MapIdByName(CZrUser_MeshMap &maps, uint32_t type, const char *name)
{
    return maps.SelectByName(type, name) == ZR_YES ? maps.ID() : 0;
}

} // namespace

// Works in two passes: the first gives each element a map with a name of its own, the second
// writes the values. `names` links them, its entry j holding the final map name of element j.
void FbxLoader::LoadVertexColors(FbxMesh *mesh, CZrUser_MeshMap &maps, int polygonCount, CZrUser_Polygon &polygons,
                                 int pointCount, CZrUser_Point &points)
{
    const uint32_t type = StringToID4("RGBA");
    const int count = mesh->GetElementVertexColorCount();
    // Every element gets its map first, also one refused below.
    std::vector<std::string> names;
    // Sees only the names given to earlier elements. After an unnamed first set has become
    // "FBX_VertexColors_1", a second set that really has that name counts as repeated and becomes
    // "FBX_VertexColors_2".
    auto taken = [&names](const std::string &name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    for (int i = 0; i < count; ++i) {
        const FbxLayerElementVertexColor *colors = mesh->GetElementVertexColor(i);
        std::string name = colors->GetName();
        // A second set of one name would be refused by the mesh and end the load: it is
        // numbered like an unnamed one instead.
        const bool repeated = !name.empty() && taken(name);
        // Runs only for an empty or taken name and counts up until one is free. With the sets
        // "FBX_VertexColors_2" and "", the second starts at n = 2, finds that taken and ends as
        // "FBX_VertexColors_3".
        for (int n = i + 1; name.empty() || taken(name); ++n) {
            char text[64];
            std::snprintf(text, sizeof text, "FBX_VertexColors_%d", n);
            name = text;
        }
        if (repeated)
            log.LogWarning("Vertex color set name %s is used twice, renaming it to: %s.", colors->GetName(), name.c_str());
        builder.AddVertexMap(type, name.c_str());
        log.LogDetail("   vertColor:%s count:%d indices:%d mapping:%s reference:%s", name.c_str(),
                      colors->GetDirectArray().GetCount(), colors->GetIndexArray().GetCount(),
                      MappingName(*colors), ReferenceName(*colors));
        // Has to stay last, as the move gives up `name`, and has to run once per element, or
        // names[j] in the second pass would belong to another set.
        names.push_back(std::move(name));
    }

    const MapTarget target{mesh, polygons, polygonCount, points, pointCount};
    for (int j = 0; j < count; ++j) {
        const FbxLayerElementVertexColor *colors = mesh->GetElementVertexColor(j);
        const auto mapping = colors->GetMappingMode();
        // The continues in this pass give up one set only; its map from the first pass stays in
        // the mesh without values written here.
        if (mapping != FbxLayerElement::eByControlPoint && mapping != FbxLayerElement::eByPolygonVertex) {
            log.LogWarning("Unsupported vertex color element mapping type, only per-vertex or per-polygon-vertex information is supported");
            continue;
        }
        const bool perPolygonVertex = mapping == FbxLayerElement::eByPolygonVertex;
        if (!KnownReference(*colors)) {
            if (perPolygonVertex)
                log.LogWarning("Unsupported vertex color referencing mode, only direct and indexed vertex array is supported (in per-polygon-vertex mapping)");
            else
                log.LogWarning("Unsupported vertex color referencing mode, only direct and indexed vertex arrays are supported (in per-vertex mapping)");
            continue;
        }
        if (!FiniteValues(*colors)) {
            log.LogWarning("Vertex color set %s has non-finite values, skipping it", names[static_cast<size_t>(j)].c_str());
            continue;
        }
        // Looked up by the name given in the first pass, not by the element's own, which may be
        // empty or belong to an earlier set.
        const ZrMapID map = MapIdByName(maps, type, names[static_cast<size_t>(j)].c_str());
        WriteValues(target, map, perPolygonVertex, [colors](int k) {
            const FbxColor c = colors->GetValueFor(k);
            return std::array<float, 4>{static_cast<float>(c.mRed), static_cast<float>(c.mGreen), static_cast<float>(c.mBlue),
                                        static_cast<float>(c.mAlpha)};
        });
    }
}

// Gathers both kinds of element by name first, then checks each pair and writes it. Unlike the
// colours, a pair gets its map only after passing every check, so a refused one adds no empty map.
void FbxLoader::LoadTangentLayers(FbxMesh *mesh, CZrUser_MeshMap &maps, int polygonCount, CZrUser_Polygon &polygons,
                                  int pointCount, CZrUser_Point &points)
{
    struct Basis {
        const FbxLayerElementTangent *tangent = nullptr;
        const FbxLayerElementBinormal *binormal = nullptr;
    };
    // Pairs by name, written in name order.
    std::map<std::string, Basis> bases;
    // `side` selects which pointer of the Basis is set, so one lambda serves both kinds. When two
    // elements of one kind share a name, the later replaces the earlier.
    auto collect = [&](int count, auto element, auto Basis::*side, const char *kind) {
        for (int i = 0; i < count; ++i) {
            const auto *e = element(i);
            if (!*e->GetName())
                log.LogWarning("%s mesh layer with empty name is not supported, skipping it.", kind);
            else
                bases[e->GetName()].*side = e;
        }
    };
    collect(mesh->GetElementTangentCount(), [mesh](int i) { return mesh->GetElementTangent(i); }, &Basis::tangent, "Tangent");
    collect(mesh->GetElementBinormalCount(), [mesh](int i) { return mesh->GetElementBinormal(i); }, &Basis::binormal,
            "Binormal");

    const uint32_t type = StringToID4("TBAS");
    const MapTarget target{mesh, polygons, polygonCount, points, pointCount};
    for (const auto &[name, basis] : bases) {
        // An entry is only created together with one of its sides, so at most one of the two
        // pointers is null here.
        if (!basis.tangent) {
            log.LogWarning("Matching tangent mesh layer not found for tangent basis \"%s\", skipping it.", name.c_str());
            continue;
        }
        if (!basis.binormal) {
            log.LogWarning("Matching binormal mesh layer not found for tangent basis \"%s\", skipping it.", name.c_str());
            continue;
        }
        const auto mapping = basis.tangent->GetMappingMode();
        // The mappings must agree because a single k reads both layers in the lambda below.
        if ((mapping != FbxLayerElement::eByControlPoint && mapping != FbxLayerElement::eByPolygonVertex) ||
            basis.binormal->GetMappingMode() != mapping) {
            log.LogWarning("Tangent and binormal layer \"%s\"have different vertex mapping modes!?, skipping them.", name.c_str());
            continue;
        }
        const bool perPolygonVertex = mapping == FbxLayerElement::eByPolygonVertex;
        const char *where = perPolygonVertex ? "per-polygon-vertex" : "per-vertex";
        // The reference modes are checked one by one and may differ: a direct tangent layer can go
        // with an indexed binormal layer.
        if (!KnownReference(*basis.tangent)) {
            log.LogWarning("Unsupported tangent layer referencing mode, only direct and indexed vertex arrays are supported (in %s mapping)", where);
            continue;
        }
        if (!KnownReference(*basis.binormal)) {
            log.LogWarning("Unsupported binormal layer referencing mode, only direct and indexed vertex arrays are supported (in %s mapping)", where);
            continue;
        }
        if (!FiniteValues(*basis.tangent) || !FiniteValues(*basis.binormal)) {
            log.LogWarning("Tangent basis \"%s\" has non-finite values, skipping it.", name.c_str());
            continue;
        }
        // Names need no renumbering here, since the keys of `bases` are unique and not empty. The
        // map must exist before the lookup on the next line.
        builder.AddVertexMap(type, name.c_str());
        const ZrMapID map = MapIdByName(maps, type, name.c_str());
        const FbxLayerElementTangent *tangent = basis.tangent;
        const FbxLayerElementBinormal *binormal = basis.binormal;
        // Six floats per value, tangent x, y, z and then binormal x, y, z; the fourth component of
        // each vector is dropped.
        WriteValues(target, map, perPolygonVertex, [tangent, binormal](int k) {
            const FbxVector4 t = tangent->GetValueFor(k), b = binormal->GetValueFor(k);
            return std::array<float, 6>{static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2]),
                                        static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])};
        });
    }
}
