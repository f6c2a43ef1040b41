// Walker operations on geometry: counts and enumerations for the two passes, the point, edge
// and polygon accessors, vertex maps, triangle surfaces and evaluated meshes.
#include "first_map.hpp"
#include "instance_source.hpp"
#include "scene_saver_data.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/visitor.hpp>

#include <map>

using zr_detail::Receive;

namespace {

// The vertex map type EnumPoints searches for in each triangle surface. The index found there is
// the one ReadPosition reads coordinates from.
constexpr uint32_t kPositionMap = ZR_ID4('O', 'P', 'O', 'S');
// The tag type whose text address is the sort key when EnumPolygons walks sorted.
constexpr uint32_t kMaterialTag = ZR_ID4('M', 'A', 'T', 'R');

// Steps the monitor for the visited element, then calls the saver's callback.
template <void (CZrSceneSaver::*Callback)()>
class CElementVisitor : public CZrImpl_AbstractVisitor {
public:
    explicit CElementVisitor(CZrSceneSaver &saver) : m_saver(saver) {}
    ZrResult Evaluate() override
    {
        // The step comes first, so the element is already counted when its callback runs.
        SceneWalkerAccess::Walk(m_saver).Step(1);
        (m_saver.*Callback)();
        return ZR_OK;   // a refused step ends nothing: every element is visited
    }

private:
    CZrSceneSaver &m_saver;
};

using CPointVisitor = CElementVisitor<&CZrSceneSaver::OnPoint>;
using CEdgeVisitor = CElementVisitor<&CZrSceneSaver::OnEdge>;

// Delivers polygons of one type (0: all) in the host's order, or collects them by the address
// of their material tag text for a sorted walk.
class CPolyVisitor : public CZrImpl_AbstractVisitor {
public:
    using Collection = std::multimap<uint64_t, ZrPolygonID>;

    // A null sorted selects direct delivery. With a collection the visitor only gathers ids, and
    // type is not looked at.
    CPolyVisitor(CZrSceneSaver &saver, uint32_t type, Collection *sorted)
        : m_saver(saver), m_type(type), m_sorted(sorted)
    {
    }
    ZrResult Evaluate() override
    {
        SceneSaverData &w = SceneWalkerAccess::Walk(m_saver);
        // Collecting neither steps nor calls the saver; EnumPolygons delivers the polygons once
        // the enumeration is over.
        if (m_sorted) {
            // The key is the pointer, not the characters: polygons share a group when the host
            // returns the same address for their tags, and groups follow address order, not the
            // alphabet. Polygons whose lookup fails share the null key.
            const char *tag = nullptr;
            if (ZR_FAILED(w.polyTags.Get(kMaterialTag, &tag)))
                tag = nullptr;
            // Equal keys keep the enumeration order: a multimap inserts after them.
            m_sorted->emplace(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(tag)), w.polygon.ID());
            return ZR_OK;
        }
        // Pass 0 counted every polygon whatever its type, so the step must come before the type
        // test. With 10 polygons of which 4 match, this gives 10 steps and 4 callbacks.
        w.Step(1);
        if (m_type) {
            // A type that can't be read becomes 0, which never equals the non-zero m_type, so that
            // polygon is skipped.
            uint32_t type = 0;
            if (ZR_FAILED(w.polygon.Type(&type)))
                type = 0;
            if (type != m_type)
                return ZR_OK;
        }
        m_saver.OnPolygon();
        return ZR_OK;
    }

private:
    CZrSceneSaver &m_saver;
    uint32_t m_type;
    Collection *m_sorted;
};

} // namespace

// Meshes and mesh instances are both read through the mesh accessors. m_walk is used untested here
// and in IsTriangleItem, so callers check it first.
bool CZrSceneSaver::IsMeshItem() const
{
    const SceneSaverData &w = *m_walk;
    return w.item.IsSet() && (w.item.IsA(w.typeMesh) || w.item.IsA(w.typeMeshInst));
}

bool CZrSceneSaver::IsTriangleItem() const
{
    const SceneSaverData &w = *m_walk;
    return w.item.IsSet() && w.item.IsA(w.typeTriSurf);
}

// Loads the surfaces of the group into w.triSurface one after the other and calls visit for each.
// The visitor takes no argument and reads the current surface from the walker.
template <class Visit>
void CZrSceneSaver::ForEachSurface(Visit &&visit)
{
    SceneSaverData &w = *m_walk;
    if (!w.triGroup.IsSet())
        return;
    // No surface count is asked for: the first index that fails or yields no surface ends the
    // walk.
    for (int32_t i = 0;; ++i) {
        void *raw = nullptr;
        if (ZR_FAILED(w.triGroup.CZrLoc_TriangleGroup::GetSurface(i, &raw)) || !w.triSurface.TakeFrom(raw))
            return;
        visit();
    }
}

// Hands out the walker's current mesh, which after a successful EvaluateMesh is the generated one.
// Without a walk the caller's wrapper is not touched.
bool CZrSceneSaver::GetMesh(CZrLocalizedObject &mesh) const
{
    return m_walk && mesh.SetFrom(m_walk->mesh.RawPointer());
}

// Returns -1 for a mesh item whose mesh is not available, and 0 without a walk or for an item that
// is neither mesh nor triangle surface. Triangle items give the sum over their surfaces: two
// surfaces of 100 and 50 points give 150.
int32_t CZrSceneSaver::PointCount()
{
    if (!m_walk)
        return 0;
    SceneSaverData &w = *m_walk;
    if (IsMeshItem())
        return w.mesh.IsSet() ? w.mesh.NPoints() : -1;
    if (!IsTriangleItem())
        return 0;
    int32_t total = 0;
    ForEachSurface([&] {
        int32_t points = 0, triangles = 0;
        if (ZR_SUCCEEDED(w.triSurface.GetSize(&points, &triangles)) && points > 0)
            total += points;
    });
    return total;
}

// Here too -1 means a mesh item whose edges can't be counted, while 0 means an item of another
// kind or no walk.
int32_t CZrSceneSaver::EdgeCount()
{
    if (!m_walk || !IsMeshItem())
        return 0;
    int32_t count = 0;
    return m_walk->mesh.IsSet() && ZR_SUCCEEDED(m_walk->mesh.EdgeCount(&count)) ? count : -1;
}

// Depends on the mesh alone, not on the item type, and reports a missing mesh as 0 where
// PointCount and EdgeCount give -1.
int32_t CZrSceneSaver::PolygonCount()
{
    if (!m_walk || !m_walk->mesh.IsSet())
        return 0;
    return m_walk->mesh.NPolygons();
}

// In pass 0 this only adds to w.total; in the other pass it visits the points and steps the
// monitor. Both passes need the same Enum calls, or the total and the number of steps drift apart.
void CZrSceneSaver::EnumPoints()
{
    if (!m_walk)
        return;
    SceneSaverData &w = *m_walk;
    if (w.pass == 0) {
        const int32_t count = PointCount();
        // This also drops the -1 of PointCount, which as an unsigned number would add 4294967295
        // to the total.
        if (count > 0)
            w.total += static_cast<uint32_t>(count);
        return;
    }
    if (IsMeshItem()) {
        if (!w.point.IsSet())
            return;
        // OnPoint gets no argument: the saver reads the visited point through w.point, with
        // PointID, PointPosition and the other accessors.
        CPointVisitor visitor(*this);
        VisitWith(visitor, [&](void *v) { return w.point.Enumerate(0, v, nullptr); });
        return;
    }
    if (!IsTriangleItem())
        return;
    ForEachSurface([&] {
        int32_t points = 0, triangles = 0;
        w.triSurface.GetSize(&points, &triangles);
        // Points of a surface without positions are counted but not visited.
        bool found = false;
        // Map indexes are tried upwards until the host reports a failure, and the first map of the
        // position type wins.
        for (int32_t index = 0;; ++index) {
            uint32_t type = 0;
            const char *name = nullptr;
            int32_t dimension = 0;
            if (ZR_FAILED(w.triSurface.VertexMapInfo(index, &type, &name, &dimension)))
                break;
            if (type == kPositionMap) {
                // Kept in the walker because ReadPosition needs it when the saver asks for a
                // position from inside OnPoint.
                w.posMapIndex = static_cast<uint32_t>(index);
                found = true;
                break;
            }
        }
        if (!found)
            return;
        // The loop counts in the walker's own surfPoint, not in a local, so that ReadPosition
        // knows which vertex is being visited. It starts again at 0 for each surface.
        for (w.surfPoint = 0; static_cast<int32_t>(w.surfPoint) < points; ++w.surfPoint) {
            w.Step(1);
            OnPoint();
        }
    });
}

// Works in the same two passes as EnumPoints. Triangle items add no edges in pass 0 and visit none
// afterwards, so the passes agree.
void CZrSceneSaver::EnumEdges()
{
    if (!m_walk)
        return;
    SceneSaverData &w = *m_walk;
    if (w.pass == 0) {
        const int32_t count = EdgeCount();
        if (count > 0)
            w.total += static_cast<uint32_t>(count);
        return;
    }
    if (!IsMeshItem() || !w.edge.IsSet())
        return;
    CEdgeVisitor visitor(*this);
    VisitWith(visitor, [&](void *v) { return w.edge.Enumerate(0, v, nullptr); });
}

// Unsorted, polygons are delivered during the host's enumeration, filtered by polygonType. Sorted,
// they are first collected and then delivered grouped by material tag.
void CZrSceneSaver::EnumPolygons(uint32_t polygonType, bool sorted)
{
    if (!m_walk)
        return;
    SceneSaverData &w = *m_walk;
    if (w.pass == 0) {
        const int32_t count = PolygonCount();
        if (count > 0)
            w.total += static_cast<uint32_t>(count);
        return;
    }
    if (!w.polygon.IsSet())
        return;
    if (!sorted) {
        CPolyVisitor visitor(*this, polygonType, nullptr);
        VisitWith(visitor, [&](void *v) { return w.polygon.Enumerate(0, v, nullptr); });
        return;
    }
    // The callbacks run after the enumeration has ended, so each polygon must be selected again by
    // its id before OnPolygon can read it. The collector gets type 0 and gathers polygons of every
    // type.
    CPolyVisitor::Collection collection;
    CPolyVisitor collector(*this, 0, &collection);
    VisitWith(collector, [&](void *v) { return w.polygon.Enumerate(0, v, nullptr); });
    for (const auto &entry : collection) {
        w.StoreFailure(w.polygon.Select(entry.second));
        OnPolygon();
    }
}

// Replaces the walker's mesh with one generated at the given time: it reads the evaluated
// channels, takes the mesh filter from the item's mesh channel, generates the mesh and takes the
// accessors again. Triangle items are refused. A false return before the filter is received leaves
// w.mesh as it was.
bool CZrSceneSaver::EvaluateMesh(double time)
{
    if (!m_walk || !m_walk->item.IsSet() || !m_walk->scene.IsSet() || IsTriangleItem())
        return false;
    SceneSaverData &w = *m_walk;
    CZrUser_ChannelRead evaluated;
    if (!w.scene.GetChannels(evaluated, nullptr, time))
        return false;
    bool taken = false;
    // An instance gets its geometry from its source item, so both the channel index and the value
    // come from the source. Instances of triangle surfaces are refused like triangle items
    // themselves.
    if (w.item.IsA(w.typeMeshInst)) {
        CInstanceSource source(w.sceneService, w.item.RawPointer());
        int32_t channel = -1;
        taken = source.Found() && !source.IsTriangleSurface() && source.MeshChannel(channel) &&
                Receive(w.meshFilter, [&](void **raw) { return evaluated.ValueObject(source.Item(), channel, raw); });
    } else if (w.item.IsA(w.typeMesh)) {
        int32_t channel = -1;
        // The index starts at -1 and is tested as well as the result, so a lookup that succeeds
        // without a valid index does not reach ValueObject.
        taken = ZR_SUCCEEDED(w.item.ChannelLookup("mesh", &channel)) && channel >= 0 &&
                Receive(w.meshFilter, [&](void **raw) { return evaluated.ValueObject(w.item.RawPointer(), channel, raw); });
    }
    if (!taken)
        return false;
    // From here on the previous mesh is gone: if Generate fails, the walker is left without a
    // mesh, not with an outdated one. TakeAccessors runs only when a new mesh has been received.
    w.mesh.Clear();
    return Receive(w.mesh, [&](void **raw) { return w.meshFilter.Generate(raw); }) && TakeAccessors();
}

// Moves the shared point accessor, so PointID and the position, normal and map reads that follow
// refer to this point. A host failure is both stored and returned; a missing accessor is only
// returned.
ZrResult CZrSceneSaver::SelectPoint(ZrPointID point)
{
    if (!m_walk || !m_walk->point.IsSet())
        return ZR_E_NOOBJECT;
    const ZrResult rc = m_walk->point.Select(point);
    m_walk->StoreFailure(rc);
    return rc;
}

// 0 stands for no point, the same meaning PolygonVector gives to a point argument of 0.
ZrPointID CZrSceneSaver::PointID() const
{
    return m_walk && m_walk->point.IsSet() ? m_walk->point.ID() : 0;
}

namespace {

// The visited point's position; false (nothing written) for items without positions.
bool ReadPosition(const SceneSaverData &w, float *xyz)
{
    if (!w.item.IsSet())
        return false;
    if (w.item.IsA(w.typeMesh) || w.item.IsA(w.typeMeshInst))
        return w.point.IsSet() && ZR_SUCCEEDED(w.point.Pos(xyz));
    if (!w.item.IsA(w.typeTriSurf) || !w.triSurface.IsSet())
        return false;
    // Reads surfPoint and posMapIndex as EnumPoints left them, and checks surfPoint against the
    // size of the current surface before using it as an index.
    int32_t points = 0, triangles = 0;
    if (ZR_FAILED(w.triSurface.GetSize(&points, &triangles)) || static_cast<int32_t>(w.surfPoint) >= points)
        return false;
    const float *data = w.triSurface.VertexMapData(static_cast<int32_t>(w.posMapIndex));
    if (!data)
        return false;
    // Positions are packed as three floats per vertex: surfPoint 4 is read from data[12] to
    // data[14].
    for (int i = 0; i < 3; ++i)
        xyz[i] = data[3 * w.surfPoint + i];
    return true;
}

} // namespace

// No success flag comes back, so a caller that must notice a missing position should preset xyz.
void CZrSceneSaver::PointPositionFloat(float *xyz) const
{
    if (m_walk)
        ReadPosition(*m_walk, xyz);
}

void CZrSceneSaver::PointPosition(double *xyz) const
{
    // Reading into a local keeps xyz unchanged when there is no position. The values have float
    // precision even though they are returned as doubles.
    float narrow[3];
    if (m_walk && ReadPosition(*m_walk, narrow))
        for (int i = 0; i < 3; ++i)
            xyz[i] = narrow[i];
}

bool CZrSceneSaver::PointVector(double *out, ZrPolygonID polygon) const
{
    return m_walk && m_walk->point.IsSet() && ZR_SUCCEEDED(m_walk->point.Normal(polygon, out));
}

// Reads the map that SelectMap last selected, at the current point; without a selected point or
// map accessor it returns false.
bool CZrSceneSaver::PointMapValue(float *values) const
{
    if (!m_walk || !m_walk->point.IsSet() || !m_walk->meshMap.IsSet())
        return false;
    // ZR_NO is not a failure code, so it needs its own test to keep it from counting as a value.
    const ZrResult rc = m_walk->point.MapEvaluate(m_walk->meshMap.ID(), values);
    return ZR_SUCCEEDED(rc) && rc != ZR_NO;
}

ZrEdgeID CZrSceneSaver::EdgeID() const { return m_walk && m_walk->edge.IsSet() ? m_walk->edge.ID() : 0; }

// Fetches both end points of the current edge. False means there is no edge accessor, the call
// failed or the host answered ZR_NO; a and b should then not be used.
bool CZrSceneSaver::EdgeCheck(ZrPointID *a, ZrPointID *b) const
{
    if (!m_walk || !m_walk->edge.IsSet())
        return false;
    const ZrResult rc = m_walk->edge.Endpoints(a, b);
    return ZR_SUCCEEDED(rc) && rc != ZR_NO;
}

bool CZrSceneSaver::EdgeMapValue(float *values) const
{
    if (!m_walk || !m_walk->edge.IsSet() || !m_walk->meshMap.IsSet())
        return false;
    const ZrResult rc = m_walk->edge.MapTest(m_walk->meshMap.ID(), values);
    return ZR_SUCCEEDED(rc) && rc != ZR_NO;
}

// Moves the shared polygon accessor that all the Polygon methods below read from. Errors are
// handled as in SelectPoint.
ZrResult CZrSceneSaver::SelectPolygon(ZrPolygonID polygon)
{
    if (!m_walk || !m_walk->polygon.IsSet())
        return ZR_E_NOOBJECT;
    const ZrResult rc = m_walk->polygon.Select(polygon);
    m_walk->StoreFailure(rc);
    return rc;
}

ZrPolygonID CZrSceneSaver::PolygonID() const
{
    return m_walk && m_walk->polygon.IsSet() ? m_walk->polygon.ID() : 0;
}

// 0 means no polygon or a failed query. EnumPolygons reads 0 as all types, so test the result
// before passing it on.
uint32_t CZrSceneSaver::PolygonType() const
{
    uint32_t type = 0;
    if (!m_walk || !m_walk->polygon.IsSet() || ZR_FAILED(m_walk->polygon.Type(&type)))
        return 0;
    return type;
}

int32_t CZrSceneSaver::PolygonVertexCount() const
{
    int32_t count = 0;
    if (!m_walk || !m_walk->polygon.IsSet() || ZR_FAILED(m_walk->polygon.VertexCount(&count)))
        return 0;
    return count;
}

// The index is checked by the host alone; a refused index comes back as point 0.
ZrPointID CZrSceneSaver::PolygonVertex(int32_t index) const
{
    ZrPointID point = 0;
    if (!m_walk || !m_walk->polygon.IsSet() || ZR_FAILED(m_walk->polygon.VertexByIndex(index, &point)))
        return 0;
    return point;
}

// The text is the host's own pointer, not a copy, so copy it if it must outlive the current
// polygon. Null means no tag could be read.
const char *CZrSceneSaver::PolygonTag(uint32_t tagType) const
{
    const char *text = nullptr;
    if (!m_walk || !m_walk->polyTags.IsSet() || ZR_FAILED(m_walk->polyTags.Get(tagType, &text)))
        return nullptr;
    return text;
}

bool CZrSceneSaver::GetPolygon(CZrLocalizedObject &polygon) const
{
    return m_walk && polygon.SetFrom(m_walk->polygon.RawPointer());
}

// Point 0 asks for the vector of the polygon itself, another id for the normal of that point on
// this polygon. The second case moves the shared point accessor although the method is const, so
// PointID afterwards returns this point.
bool CZrSceneSaver::PolygonVector(double *out, ZrPointID point) const
{
    if (!m_walk || !m_walk->polygon.IsSet())
        return false;
    const SceneSaverData &w = *m_walk;
    if (!point)
        return ZR_SUCCEEDED(w.polygon.Entry16(out));
    if (!w.point.IsSet())
        return false;
    w.point.Select(point);
    return ZR_SUCCEEDED(w.point.Normal(w.polygon.ID(), out));
}

bool CZrSceneSaver::PolygonMapValue(float *values, ZrPointID point) const
{
    if (!m_walk || !m_walk->polygon.IsSet() || !m_walk->meshMap.IsSet())
        return false;
    const ZrMapID map = m_walk->meshMap.ID();
    // Only ZR_OK counts as a value; other success codes are treated as none. A map id of 0 means
    // that no map is selected.
    return map && m_walk->polygon.MapEvaluate(map, point, values) == ZR_OK;
}

// With a name, only that map will do. With a null name the first map of the type is taken. The
// choice stays in force for the point, edge and polygon map reads.
bool CZrSceneSaver::SelectMap(uint32_t mapType, const char *name)
{
    if (!m_walk || !m_walk->meshMap.IsSet())
        return false;
    if (name)
        return m_walk->meshMap.SelectByName(mapType, name) == ZR_YES;
    return SelectFirstMap(m_walk->meshMap, mapType);
}

bool CZrSceneSaver::SelectSelectedMap(uint32_t mapType)
{
    auto **sel = GetGlobalService<vt_IZrSelectionService>();
    if (!m_walk || !m_walk->meshMap.IsSet() || !sel)
        return false;
    const uint32_t type = (*sel)->LookupType(sel, "vmap");
    // Selection packets are opaque; their type and name can be read only through this translation.
    CZrUser_VMapPacketTranslation translation;
    if (!Receive(translation, [&](void **raw) { return (*sel)->AllocatePacketTranslation(sel, "vmap", raw); }))
        return false;
    // The most recently selected map of the type comes last.
    for (int32_t index = (*sel)->Count(sel, type) - 1; index >= 0; --index) {
        void *packet = (*sel)->ByIndex(sel, type, index);
        uint32_t packetType = 0;
        if (!packet || ZR_FAILED(translation.Type(packet, &packetType)) || packetType != mapType)
            continue;
        const char *name = nullptr;
        // Without a readable name SelectMap gets null and falls back to the first map of the type.
        if (ZR_FAILED(translation.Name(packet, &name)))
            name = nullptr;
        // The latest packet of the wanted type decides. If SelectMap can't find its map in this
        // mesh, the result is false and older packets are not tried.
        return SelectMap(mapType, name);
    }
    return false;
}

// A failure is not returned but stored in the walk, where failed selections go too.
void CZrSceneSaver::MeshSet(void *value)
{
    if (m_walk && m_walk->mesh.IsSet())
        m_walk->StoreFailure(m_walk->mesh.Entry7(0, value));
}
