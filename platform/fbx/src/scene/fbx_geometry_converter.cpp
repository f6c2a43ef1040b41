/*
 * Derives smoothing data for a mesh, first edge flags from normals, then polygon groups from edge
 * flags. Both methods flatten the mesh into plain arrays, pass a view of them to the evaluation
 * code and write to the smoothing element only if that succeeds. The second needs an element
 * mapped by edge, which the first produces.
 */
#include <fbx/scene/fbx_geometry_converter.hpp>

#include <fbx/eval/smoothing.hpp>
#include <fbx/scene/fbx_mesh.hpp>

namespace fbx {

namespace {

struct MeshArrays
{
    std::vector<int> sizes;
    std::vector<int> edges;
    FbxArray<FbxVector4> normals;

    // The result borrows from this object and from the mesh, so both must outlive it and stay
    // unchanged while it is used.
    FbxSmoothingMesh view(const FbxMesh &mesh) const
    {
        return {std::span<const int>(mesh.GetPolygonVertices(), static_cast<std::size_t>(mesh.GetPolygonVertexCount())),
                sizes, std::span<const FbxVector4>(normals.Items()), edges};
    }
};

MeshArrays arraysOf(FbxMesh &mesh)
{
    MeshArrays a;
    // Edges are built on demand, which means even a failed computation can leave the mesh with a
    // new edge array.
    if (mesh.GetMeshEdgeCount() == 0)
        mesh.BuildMeshEdgeArray();
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        a.sizes.push_back(mesh.GetPolygonSize(p));
    for (int e = 0; e < mesh.GetMeshEdgeCount(); ++e) {
        int s, t;
        mesh.GetMeshEdgeVertices(e, s, t);
        // Two entries per edge: edge e has its vertices at 2e and 2e + 1.
        a.edges.push_back(s);
        a.edges.push_back(t);
    }
    mesh.GetPolygonVertexNormals(a.normals);
    return a;
}

FbxLayerElementSmoothing *smoothingElement(FbxMesh &mesh, int index)
{
    FbxLayerElementSmoothing *e = mesh.GetElementSmoothing(index);
    // Reuses an existing element so that repeated calls do not pile up new ones.
    return e ? e : mesh.CreateElementSmoothing();
}

} // namespace

bool FbxGeometryConverter::ComputeEdgeSmoothingFromNormals(FbxMesh *mesh) const
{
    if (!mesh)
        return false;
    const MeshArrays a = arraysOf(*mesh);
    std::vector<int> smooth;
    if (!FbxComputeEdgeSmoothingFromNormals(a.view(*mesh), smooth))
        return false;
    FbxLayerElementSmoothing *e = smoothingElement(*mesh, 0);
    e->SetMappingMode(FbxLayerElement::eByEdge);
    e->SetReferenceMode(FbxLayerElement::eDirect);
    e->GetDirectArray().Scalars().assign(smooth.begin(), smooth.end());
    // Direct mode reads one value per edge, so old indices would have no meaning.
    e->GetIndexArray().Clear();
    return true;
}

bool FbxGeometryConverter::ComputePolygonSmoothingFromEdgeSmoothing(FbxMesh *mesh, int index) const
{
    FbxLayerElementSmoothing *e = mesh ? mesh->GetElementSmoothing(index) : nullptr;
    // Only edge flags can be converted. After a success the element is mapped by polygon, so a
    // second call returns false.
    if (!e || e->GetMappingMode() != FbxLayerElement::eByEdge)
        return false;
    const MeshArrays a = arraysOf(*mesh);
    // Groups are computed aside because they replace the edge flags in the same array that serves
    // as input.
    std::vector<int> groups;
    if (!FbxComputePolygonSmoothingFromEdgeSmoothing(a.view(*mesh), e->GetDirectArray().Scalars(), groups))
        return false;
    e->SetMappingMode(FbxLayerElement::eByPolygon);
    e->GetDirectArray().Scalars().assign(groups.begin(), groups.end());
    return true;
}

} // namespace fbx
