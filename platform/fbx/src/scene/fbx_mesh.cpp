/*
 * Stores polygons as one flat list of corners, mPolygonVertices, cut up by mPolygonStarts, and
 * answers queries for normals, UVs, edges and creases from it. Polygon p covers the corners from
 * mPolygonStarts[p] up to, but not including, mPolygonStarts[p + 1]. An edge is stored as the
 * index of the corner it starts from, so the edge list must be rebuilt after the polygons change.
 * Edge lookups by vertex pair scan that list unless BeginGetMeshEdgeIndexForPolygon has filled a
 * hash table first.
 */
#include <fbx/scene/fbx_mesh.hpp>

#include "util/count_where.hpp"

#include <algorithm>
#include <cstring>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxMesh, FbxGeometry)

namespace {

// Gives both directions of an edge the same key: (7, 3) and (3, 7) both become 7 in the high half
// and 3 in the low half. The casts to 32 bits stop a negative index from spreading its sign into
// the other half.
std::uint64_t edgeKey(int a, int b)
{
    const auto lo = static_cast<std::uint32_t>(std::min(a, b));
    const auto hi = static_cast<std::uint32_t>(std::max(a, b));
    return (static_cast<std::uint64_t>(hi) << 32) | lo;
}

// The element index that holds one polygon corner's value, or -1 where the mode maps no corner.
int cornerElementIndex(FbxLayerElement::EMappingMode mode, int polygon, int corner, int vertex)
{
    // The corner here counts through the whole mesh, not within the polygon. With starts {0, 3,
    // 6}, position 1 of polygon 1 is corner 4.
    switch (mode) {
    case FbxLayerElement::eByPolygonVertex: return corner;
    case FbxLayerElement::eByControlPoint: return vertex;
    case FbxLayerElement::eByPolygon: return polygon;
    case FbxLayerElement::eAllSame: return 0;
    default: return -1;
    }
}

} // namespace

FbxMesh::FbxMesh() = default;

int FbxMesh::GetPolygonSize(int polygon) const
{
    // Returns -1 for a bad polygon rather than 0, and GetPolygonVertex relies on that as its range
    // check.
    if (polygon < 0 || polygon >= GetPolygonCount())
        return -1;
    return mPolygonStarts[polygon + 1] - mPolygonStarts[polygon];
}

int FbxMesh::GetPolygonVertex(int polygon, int position) const
{
    const int size = GetPolygonSize(polygon);
    if (size < 0 || position < 0 || position >= size)
        return -1;
    return mPolygonVertices[mPolygonStarts[polygon] + position];
}

int FbxMesh::GetPolygonVertexIndex(int polygon) const
{
    return polygon >= 0 && polygon < GetPolygonCount() ? mPolygonStarts[polygon] : -1;
}

void FbxMesh::BeginPolygon(int, int, int, bool)
{
    // A polygon left open is closed first, so its corners do not run into those of the new one.
    if (mPolygonOpen)
        EndPolygon();
    mPolygonOpen = true;
}

void FbxMesh::AddPolygon(int index, int)
{
    if (!mPolygonOpen)
        BeginPolygon();
    mPolygonVertices.push_back(index);
}

void FbxMesh::EndPolygon()
{
    if (!mPolygonOpen)
        return;
    mPolygonOpen = false;
    // A polygon without corners adds no start and so leaves no trace. With starts {0, 3} and four
    // corners added, the starts become {0, 3, 7}.
    if (static_cast<int>(mPolygonVertices.size()) > mPolygonStarts.back())
        mPolygonStarts.push_back(static_cast<int>(mPolygonVertices.size()));
}

// Takes over a list in which the last corner of each polygon is stored as its bitwise complement.
// {0, 1, -3, 2, 1, -4} becomes vertices 0, 1, 2, 2, 1, 3 with starts {0, 3, 6}. Earlier polygons
// are replaced, and an empty list leaves the single start 0.
void FbxMesh::SetPolygonVertexIndexArray(FbxBuffer<int> encoded)
{
    const int n = static_cast<int>(encoded.size());
    const std::size_t polygons = util::countWhere(std::span<const int>(encoded), [](int i) { return i < 0; });
    // One extra slot is for the leading 0 and one for a last polygon that has no closing corner.
    mPolygonStarts.resize(polygons + 2);
    mPolygonStarts[0] = 0;
    // Without a branch, as meshes that mix polygon sizes defeat prediction: every corner writes
    // the slot of the next start, which only a closing corner keeps. `at` stays below
    // polygons + 2, so the write is always inside.
    std::size_t at = 1;
    for (int i = 0; i < n; ++i) {
        const int e = encoded[i];
        // The shift gives -1 for a negative value and 0 otherwise, so the XOR complements closing
        // corners (-3 becomes 2) and leaves the others alone.
        encoded[i] = e ^ (e >> 31);
        mPolygonStarts[at] = i + 1;
        at += e < 0;
    }
    // Corners after the last closing one form a polygon of their own: {0, 1, -3, 4, 5} gives
    // starts {0, 3, 5}.
    if (mPolygonStarts[at - 1] != n)
        mPolygonStarts[at++] = n;
    mPolygonStarts.resize(at);
    mPolygonVertices = std::move(encoded);
    mPolygonOpen = false;
}

bool FbxMesh::GetPolygonVertexNormal(int polygon, int position, FbxVector4 &normal) const
{
    const FbxLayerElementNormal *e = GetElementNormal(0);
    const int vertex = GetPolygonVertex(polygon, position);
    // Must come before mPolygonStarts[polygon] is read below, because a negative vertex is also
    // how a bad polygon or position shows up.
    if (!e || vertex < 0)
        return false;
    const int k = cornerElementIndex(e->GetMappingMode(), polygon, mPolygonStarts[polygon] + position, vertex);
    if (k < 0)
        return false;
    normal = e->GetValueFor(k);
    return true;
}

bool FbxMesh::HasPolygonVertexNormals() const
{
    const FbxLayerElementNormal *e = GetElementNormal(0);
    // Whether a corner can be mapped depends on the mode alone, so zeros serve for the other
    // arguments.
    return e && cornerElementIndex(e->GetMappingMode(), 0, 0, 0) >= 0;
}

bool FbxMesh::GetPolygonVertexNormals(FbxArray<FbxVector4> &normals) const
{
    normals.Clear();
    if (!HasPolygonVertexNormals())
        return false;
    const FbxLayerElementNormal *e = GetElementNormal(0);
    const auto mode = e->GetMappingMode();
    auto &out = normals.Items();
    // Sized by corners, so the result runs parallel to mPolygonVertices. Corners of a polygon
    // still open get a slot, but the loop below does not fill it.
    out.resize(mPolygonVertices.size());
    for (int p = 0; p < GetPolygonCount(); ++p)
        for (int c = mPolygonStarts[p]; c < mPolygonStarts[p + 1]; ++c) {
            out[c] = e->GetValueFor(cornerElementIndex(mode, p, c, mPolygonVertices[c]));
        }
    return true;
}

void FbxMesh::GetUVSetNames(FbxStringList &names) const
{
    names.Clear();
    for (int i = 0; i < GetElementUVCount(); ++i)
        names.Add(GetElementUV(i)->GetName());
}

bool FbxMesh::GetPolygonVertexUV(int polygon, int position, const char *uvSet, FbxVector2 &uv, bool &unmapped) const
{
    // Set first so that each early return reports the corner as unmapped; uv is left untouched on
    // those paths.
    unmapped = true;
    // A null set name selects the first UV element.
    const FbxLayerElementUV *e = uvSet ? GetElementUV(uvSet) : GetElementUV(0);
    const int vertex = GetPolygonVertex(polygon, position);
    if (!e || vertex < 0)
        return false;
    const int k = cornerElementIndex(e->GetMappingMode(), polygon, mPolygonStarts[polygon] + position, vertex);
    if (k < 0)
        return false;
    uv = e->GetValueFor(k);
    unmapped = false;
    return true;
}

// For triangles 0, 1, 2 and 2, 1, 3, corner 3 joins 2 and 1 again after corner 1 has done so, and
// the result is corners {0, 1, 2, 4, 5}. The lists that are built along the way are the successor
// of each corner, the group bounds and the grouped corners.
void FbxMesh::BuildMeshEdgeArray()
{
    // An edge is the first corner that joins its two vertices. Corners are grouped by their lower
    // vertex (a counting sort, in corner order), and within a group the first corner of each upper
    // vertex is marked: linear in the corners, with no allocation per edge.
    const int corners = mPolygonStarts.back();   // a polygon still open has no edges yet
    mEdges.clear();
    int highest = -1;
    for (int c = 0; c < corners; ++c) {
        // The arrays below are indexed by vertex, which a negative index would break, so such
        // meshes take the route by hash key.
        if (mPolygonVertices[c] < 0)
            return BuildMeshEdgeArrayByKey();
        highest = std::max(highest, mPolygonVertices[c]);
    }
    std::vector<int> next(static_cast<std::size_t>(corners));   // the corner after each, in its polygon
    for (int p = 0; p < GetPolygonCount(); ++p)
        for (int c = mPolygonStarts[p], end = mPolygonStarts[p + 1]; c < end; ++c)
            next[static_cast<std::size_t>(c)] = c + 1 < end ? c + 1 : mPolygonStarts[p];
    const auto low = [&](int c) { return std::min(mPolygonVertices[c], mPolygonVertices[next[c]]); };
    const auto high = [&](int c) { return std::max(mPolygonVertices[c], mPolygonVertices[next[c]]); };
    // Counts go one slot above their vertex, so the running sum turns slot v into the start of
    // group v and slot v + 1 into its end. The two triangles above give {0, 2, 5, 6, 6}.
    std::vector<int> starts(static_cast<std::size_t>(highest) + 2, 0);
    for (int c = 0; c < corners; ++c)
        ++starts[static_cast<std::size_t>(low(c)) + 1];
    for (std::size_t v = 1; v < starts.size(); ++v)
        starts[v] += starts[v - 1];
    std::vector<int> grouped(static_cast<std::size_t>(corners));
    {
        // A copy serves as the write positions, since starts is still needed unchanged as the
        // group bounds.
        std::vector<int> at(starts.begin(), starts.end() - 1);
        for (int c = 0; c < corners; ++c)
            grouped[static_cast<std::size_t>(at[static_cast<std::size_t>(low(c))]++)] = c;
    }
    // Remembers for each upper vertex the last lower vertex that was paired with it. A mark from
    // an earlier group differs from v, so nothing has to be cleared between groups.
    std::vector<int> markedFor(static_cast<std::size_t>(highest) + 1, -1);
    std::vector<char> first(static_cast<std::size_t>(corners), 0);
    for (int v = 0; v <= highest; ++v)
        for (int i = starts[static_cast<std::size_t>(v)]; i < starts[static_cast<std::size_t>(v) + 1]; ++i) {
            const int c = grouped[static_cast<std::size_t>(i)];
            int &mark = markedFor[static_cast<std::size_t>(high(c))];
            if (mark != v) {
                mark = v;
                first[static_cast<std::size_t>(c)] = 1;
            }
        }
    // Collecting in corner order, not group order, gives edges the same numbers as
    // BuildMeshEdgeArrayByKey would.
    for (int c = 0; c < corners; ++c)
        if (first[static_cast<std::size_t>(c)])
            mEdges.push_back(c);
}

// The same edges for meshes whose vertex indices are not all valid.
void FbxMesh::BuildMeshEdgeArrayByKey()
{
    std::unordered_map<std::uint64_t, int> seen;
    seen.reserve(mPolygonVertices.size());
    mEdges.clear();
    for (int p = 0; p < GetPolygonCount(); ++p) {
        const int begin = mPolygonStarts[p], end = mPolygonStarts[p + 1];
        for (int c = begin; c < end; ++c) {
            const int next = c + 1 < end ? c + 1 : begin;
            // The insert fails when either direction of the edge has been seen, so the first
            // corner wins.
            if (seen.emplace(edgeKey(mPolygonVertices[c], mPolygonVertices[next]), GetMeshEdgeCount()).second)
                mEdges.push_back(c);
        }
    }
}

// Added entries refer to corner 0 until they are set, and a negative count empties the list.
void FbxMesh::SetMeshEdgeCount(int count) { mEdges.resize(count > 0 ? count : 0, 0); }

// Both vertices stay -1 when the edge or its stored corner is out of range, and callers test for
// that.
void FbxMesh::GetMeshEdgeVertices(int edge, int &startVertex, int &endVertex) const
{
    startVertex = endVertex = -1;
    if (edge < 0 || edge >= GetMeshEdgeCount())
        return;
    const int corner = mEdges[edge];
    if (corner < 0 || corner >= GetPolygonVertexCount())
        return;
    // The polygon holding the corner: the last start not after it.
    const auto it = std::upper_bound(mPolygonStarts.begin(), mPolygonStarts.end(), corner);
    const int begin = *(it - 1);
    const int end = *it;
    startVertex = mPolygonVertices[corner];
    // The last corner of a polygon joins back to its first. With starts {0, 3, 6}, corner 5 lies
    // in the polygon from 3 to 6, so its edge ends at the vertex of corner 3.
    endVertex = mPolygonVertices[corner + 1 < end ? corner + 1 : begin];
}

// Takes a snapshot of the edges, so it has to be called again after they change. Where two edges
// join the same vertices the first is kept, which agrees with the linear search in
// GetMeshEdgeIndex.
void FbxMesh::BeginGetMeshEdgeIndexForPolygon()
{
    mEdgeLookup.clear();
    mEdgeLookup.reserve(mEdges.size());
    for (int e = 0; e < GetMeshEdgeCount(); ++e) {
        int a, b;
        GetMeshEdgeVertices(e, a, b);
        if (a >= 0)
            mEdgeLookup.emplace(edgeKey(a, b), e);
    }
}

void FbxMesh::EndGetMeshEdgeIndexForPolygon() { mEdgeLookup = {}; }

int FbxMesh::GetMeshEdgeIndex(int startVertex, int endVertex, bool &reversed, int) const
{
    reversed = false;
    if (startVertex < 0 || endVertex < 0)
        return -1;
    int found = -1;
    // An empty table means no lookup was prepared, and the search then costs one pass over the
    // edges per call.
    if (!mEdgeLookup.empty()) {
        auto it = mEdgeLookup.find(edgeKey(startVertex, endVertex));
        found = it == mEdgeLookup.end() ? -1 : it->second;
    } else {
        for (int e = 0; e < GetMeshEdgeCount() && found < 0; ++e) {
            int a, b;
            GetMeshEdgeVertices(e, a, b);
            if ((a == startVertex && b == endVertex) || (a == endVertex && b == startVertex))
                found = e;
        }
    }
    // The key holds no direction, so the edge is read again. If it runs from 1 to 2, asking for
    // (2, 1) finds it with reversed set to true.
    if (found >= 0) {
        int a, b;
        GetMeshEdgeVertices(found, a, b);
        reversed = a != startVertex;
    }
    return found;
}

int FbxMesh::GetMeshEdgeIndexForPolygon(int polygon, int position) const
{
    const int size = GetPolygonSize(polygon);
    if (size <= 0 || position < 0 || position >= size)
        return -1;
    bool reversed;
    // The remainder wraps the last position to 0; the size check above keeps it from dividing by
    // zero.
    return GetMeshEdgeIndex(GetPolygonVertex(polygon, position), GetPolygonVertex(polygon, (position + 1) % size),
                            reversed);
}

double FbxMesh::GetEdgeCreaseInfo(int edge) const
{
    const FbxLayerElementCrease *e = GetElementEdgeCrease(0);
    return e ? e->GetValueFor(edge) : 0.0;
}

double FbxMesh::GetVertexCreaseInfo(int vertex) const
{
    const FbxLayerElementCrease *e = GetElementVertexCrease(0);
    return e ? e->GetValueFor(vertex) : 0.0;
}

namespace {

// Creases are kept one per edge or per point; the array grows to the mesh as weights are set.
bool setCrease(FbxLayerElementCrease *e, FbxLayerElement::EMappingMode mode, int index, int count, double weight)
{
    // A missing crease element makes the call fail; none is created here.
    if (!e || index < 0 || index >= count)
        return false;
    e->SetMappingMode(mode);
    // The array is only lengthened, since SetAt needs the slot to exist; a longer one keeps its
    // extra entries.
    if (e->GetDirectArray().GetCount() < count)
        e->GetDirectArray().SetCount(count);
    return e->GetDirectArray().SetAt(index, weight);
}

} // namespace

bool FbxMesh::SetEdgeCreaseInfo(int edge, double weight)
{
    // The edge count is the upper limit, so edges must be built or counted before a crease can be
    // set.
    return setCrease(GetElementEdgeCrease(0), FbxLayerElement::eByEdge, edge, GetMeshEdgeCount(), weight);
}

bool FbxMesh::SetVertexCreaseInfo(int vertex, double weight)
{
    return setCrease(GetElementVertexCrease(0), FbxLayerElement::eByControlPoint, vertex, GetControlPointsCount(), weight);
}

} // namespace fbx
