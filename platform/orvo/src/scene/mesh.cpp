/*
 * Stores a polygon mesh and answers questions about its edges, normals, tags and vertex maps.
 * Polygons are runs of point indices in one shared array, and each refers by number to a tag set
 * it can share with others. Tag texts and map names are interned in a text pool, so equal tag
 * texts can be compared by pointer. Edges and point-to-polygon lists are derived data, built under
 * a mutex when first asked for and marked stale by dropCaches.
 */
#include "orvo/scene/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

namespace {

// The smaller index takes the high half, so both directions of an edge give one key: (5, 2) and
// (2, 5) both become 2 << 32 | 5.
std::uint64_t edgeKey(std::uint32_t a, std::uint32_t b)
{
    return (std::uint64_t(std::min(a, b)) << 32) | std::max(a, b);
}

// A vector of length zero comes back unchanged, which is how a degenerate polygon or a point
// without polygons gets a zero normal.
Vec3 normalized(Vec3 v)
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0)
        for (double &c : v)
            c /= len;
    return v;
}

} // namespace

Mesh::Mesh(std::shared_ptr<TextPool> texts) : texts_(std::move(texts)) {}

Mesh::Mesh(const Mesh &other)
    : ValueObject(other), texts_(other.texts_), positions_(other.positions_), polygons_(other.polygons_),
      vertices_(other.vertices_), tagSets_(other.tagSets_), tagSetIndex_(other.tagSetIndex_),
      lastTagChange_(other.lastTagChange_), lastTagText_(other.lastTagText_), subdivisionLevel_(other.subdivisionLevel_)
{
    maps_.reserve(other.maps_.size());
    for (const auto &map : other.maps_) {
        maps_.push_back(std::make_unique<VertexMap>(*map));
        // The copied map has to count its storage moves in this mesh, not in the one it was copied
        // from.
        maps_.back()->countMovesIn(&mapStorageMoves_);
    }
    mapIndex_ = other.mapIndex_;   // the names are in the shared text pool
}

void Mesh::copyFrom(const Mesh &other)
{
    if (&other == this)
        return;
    // Copying into a local first means that an exception while copying leaves this mesh as it was.
    Mesh copy(other);
    texts_ = std::move(copy.texts_);
    positions_ = std::move(copy.positions_);
    polygons_ = std::move(copy.polygons_);
    vertices_ = std::move(copy.vertices_);
    maps_ = std::move(copy.maps_);
    // The moved maps still point at the counter of the local copy, which is gone when this call
    // returns.
    for (const auto &map : maps_)
        map->countMovesIn(&mapStorageMoves_);
    // Tells a PolygonAccessor that the map storage it remembered is no longer to be used.
    ++mapStorageMoves_;
    mapIndex_ = std::move(copy.mapIndex_);
    tagSets_ = std::move(copy.tagSets_);
    tagSetIndex_ = std::move(copy.tagSetIndex_);
    lastTagChange_ = copy.lastTagChange_;
    lastTagText_ = copy.lastTagText_;
    subdivisionLevel_ = copy.subdivisionLevel_;
    ++clearCount_;
    caches_ = std::make_unique<Caches>();
}

void Mesh::dropCaches()
{
    std::lock_guard lock(caches_->mutex);
    caches_->edgesReady = false;
    caches_->adjacencyReady = false;
}

std::uint32_t Mesh::addPointGrowing(const Vec3 &p)
{
    reserveMore(positions_, 1);
    positions_.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    invalidate();
    return pointCount() - 1;
}

std::uint32_t Mesh::addPolygon(FourCC type, std::span<const std::uint32_t> points)
{
    if (points.empty() || type == 0)
        fail(ZR_E_INVALID);
    std::uint32_t polygon = 0;
    if (!addPolygonOf(type, static_cast<std::uint32_t>(points.size()), [points](std::uint32_t k) { return std::size_t{points[k]}; },
                      polygon))
        fail(ZR_E_OUTOFRANGE);
    return polygon;
}

std::span<const std::uint32_t> Mesh::polygonPoints(std::uint32_t polygon) const
{
    const Polygon &p = polygons_.at(polygon);
    return {vertices_.data() + p.first, p.count};
}

// Hashes the address of each text, not its characters. That works because the texts are interned:
// the same text has the same address.
std::size_t Mesh::TagSetHash::operator()(const TagList &tags) const noexcept
{
    std::size_t h = tags.size();
    for (const auto &[type, text] : tags)
        h = h * 1000003u ^ (std::hash<const char *>{}(text) + type);
    return h;
}

const char *Mesh::internTag(std::string_view text)
{
    // The null test matters for an empty text: it compares equal to a default view, and without
    // the test the caller would get a null pointer instead of an interned one.
    if (!lastTagText_.data() || text != lastTagText_)
        lastTagText_ = texts_->intern(text);
    return lastTagText_.data();
}

void Mesh::setPolygonTag(std::uint32_t polygon, FourCC type, std::string_view text)
{
    Polygon &p = polygons_.at(polygon);
    setInternedTag(p, type, internTag(text));
}

void Mesh::setPolygonTag(std::uint32_t polygon, FourCC type, const char *text)
{
    Polygon &p = polygons_.at(polygon);
    // Polygons are mostly tagged alike one after another: the change the last one had is
    // recognised without measuring the new text, and with no call but the comparison.
    const TagChange &last = lastTagChange_;
    if (last.text && last.type == type && last.from == p.tagSet && std::strcmp(text, last.text) == 0) {
        p.tagSet = last.to;
        return;
    }
    setOtherPolygonTag(p, type, text);
}

void Mesh::setOtherPolygonTag(Polygon &p, FourCC type, const char *text)
{
    setInternedTag(p, type, internTag(text));
}

void Mesh::setInternedTag(Polygon &p, FourCC type, const char *interned)
{
    TagChange &last = lastTagChange_;
    // The same shortcut as in setPolygonTag, here by pointer, for texts that came in as a view.
    // Say many polygons in set 0 get the same tag: the first records a change from 0 to 1, and the
    // rest take 1 without building a tag list.
    if (last.text == interned && last.type == type && last.from == p.tagSet) {
        p.tagSet = last.to;
        return;
    }
    // Works on a copy, because other polygons may share the set. The changed list is then looked
    // up, so equal lists end up as one set.
    TagList tags = tagSets_[p.tagSet];
    setTag(tags, type, interned);
    auto [it, added] = tagSetIndex_.try_emplace(tags, static_cast<std::uint32_t>(tagSets_.size()));
    if (added)
        tagSets_.push_back(std::move(tags));
    // Recorded before the polygon changes, since its old set is the starting point of the change.
    last = {p.tagSet, type, interned, it->second};
    p.tagSet = it->second;
}

const char *Mesh::polygonTag(std::uint32_t polygon, FourCC type) const
{
    return findTag(tagSets_[polygons_.at(polygon).tagSet], type);
}

const TagList &Mesh::polygonTags(std::uint32_t polygon) const { return tagSets_[polygons_.at(polygon).tagSet]; }

std::vector<const char *> Mesh::polygonTagTexts(FourCC type) const
{
    std::vector<const char *> texts;
    // Set 0 is the empty one, so polygons still in it are skipped from the start. Runs of polygons
    // with the same set are looked at once.
    std::uint32_t previous = 0;
    for (const auto &polygon : polygons_) {
        if (polygon.tagSet == previous)
            continue;
        previous = polygon.tagSet;
        for (const auto &tag : tagSets_[polygon.tagSet])
            if (tag.first == type && std::find(texts.begin(), texts.end(), tag.second) == texts.end())
                texts.push_back(tag.second);
    }
    return texts;
}

// Numbers the edges in the order the polygons first meet them, and a shared side counts once.
// Triangles (0, 1, 2) and (2, 1, 3) give 0-1, 1-2, 2-0, 1-3 and 3-2: five edges, not six. An edge
// keeps the direction in which it was first met.
const Mesh::Caches &Mesh::edgesReady() const
{
    std::lock_guard lock(caches_->mutex);
    Caches &c = *caches_;
    if (!c.edgesReady) {
        c.edges.clear();
        c.edgeIndex.clear();
        c.edgeIndex.reserve(vertices_.size());
        for (const auto &polygon : polygons_) {
            // A polygon of two points has one side, not two.
            const std::uint32_t sides = polygon.count > 2 ? polygon.count : polygon.count - 1;
            for (std::uint32_t i = 0; i < sides; ++i) {
                const std::uint32_t a = vertices_[polygon.first + i];
                const std::uint32_t b = vertices_[polygon.first + (i + 1) % polygon.count];
                // A point repeated in a row makes a side of no length, which is no edge.
                if (a == b)
                    continue;
                if (c.edgeIndex.try_emplace(edgeKey(a, b), static_cast<std::uint32_t>(c.edges.size())).second)
                    c.edges.emplace_back(a, b);
            }
        }
        c.edgesReady = true;
    }
    return c;
}

std::uint32_t Mesh::edgeCount() const { return static_cast<std::uint32_t>(edgesReady().edges.size()); }

std::pair<std::uint32_t, std::uint32_t> Mesh::edge(std::uint32_t index) const { return edgesReady().edges.at(index); }

bool Mesh::findEdge(std::uint32_t a, std::uint32_t b, std::uint32_t &index) const
{
    const Caches &c = edgesReady();
    auto it = c.edgeIndex.find(edgeKey(a, b));
    if (it == c.edgeIndex.end())
        return false;
    index = it->second;
    return true;
}

VertexMap &Mesh::addMap(FourCC type, std::string_view name)
{
    const int dimension = mapDimension(type);
    std::uint32_t existing = 0;
    if (dimension < 0 || findMap(type, name, existing))
        fail(ZR_E_INVALID);
    maps_.push_back(std::make_unique<VertexMap>(type, texts_->intern(name), static_cast<std::uint32_t>(dimension)));
    maps_.back()->countMovesIn(&mapStorageMoves_);
    ++mapStorageMoves_;
    // The key views the map's interned name and not the caller's text, which may not outlive this
    // call.
    mapIndex_.emplace(std::pair{type, std::string_view(maps_.back()->name())}, static_cast<std::uint32_t>(maps_.size() - 1));
    return *maps_.back();
}

bool Mesh::findMap(FourCC type, std::string_view name, std::uint32_t &index) const
{
    const auto found = mapIndex_.find(std::pair{type, name});
    if (found == mapIndex_.end())
        return false;
    index = found->second;
    return true;
}

// Sums a term for each side (Newell's method), so no corner is singled out and the polygon need
// not be flat. For the unit square (0,0), (1,0), (1,1), (0,1) at z = 0 only the third side adds to
// z, with (1 - 0) * (1 + 1) = 2, which normalizes to (0, 0, 1). With one or two points the terms
// cancel to zero.
Vec3 Mesh::polygonNormal(std::uint32_t polygon) const
{
    const auto points = polygonPoints(polygon);
    Vec3 n{0, 0, 0};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto &a = positions_[points[i]];
        const auto &b = positions_[points[(i + 1) % points.size()]];
        n[0] += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
        n[1] += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
        n[2] += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
    }
    return normalized(n);
}

const Mesh::Caches &Mesh::adjacencyReady() const
{
    std::lock_guard lock(caches_->mutex);
    Caches &c = *caches_;
    if (!c.adjacencyReady) {
        // A counting sort: count the uses of each point one place up, then add up, so that point
        // v's polygons lie from start[v] to start[v + 1]. Triangles (0, 1, 2) and (2, 1, 3) give
        // the starts 0, 1, 3, 5, 6, and point 1 owns entries 1 and 2.
        c.adjacencyStart.assign(positions_.size() + 1, 0);
        for (std::uint32_t v : vertices_)
            ++c.adjacencyStart[v + 1];
        for (std::size_t i = 1; i < c.adjacencyStart.size(); ++i)
            c.adjacencyStart[i] += c.adjacencyStart[i - 1];
        c.adjacency.assign(vertices_.size(), 0);
        // Write positions are kept apart, because the starts themselves must survive the filling.
        std::vector<std::uint32_t> fill(c.adjacencyStart.begin(), c.adjacencyStart.end() - 1);
        for (std::uint32_t p = 0; p < polygons_.size(); ++p)
            for (std::uint32_t v : polygonPoints(p))
                c.adjacency[fill[v]++] = p;
        c.adjacencyReady = true;
    }
    return c;
}

// Adds up unit normals, so a large polygon weighs no more than a small one.
Vec3 Mesh::pointNormal(std::uint32_t point) const
{
    if (point >= pointCount())
        fail(ZR_E_OUTOFRANGE);
    const Caches &c = adjacencyReady();
    Vec3 sum{0, 0, 0};
    for (std::uint32_t i = c.adjacencyStart[point]; i < c.adjacencyStart[point + 1]; ++i) {
        const Vec3 n = polygonNormal(c.adjacency[i]);
        for (int k = 0; k < 3; ++k)
            sum[k] += n[k];
    }
    return normalized(sum);
}

Vec3 Mesh::pointNormal(std::uint32_t point, std::uint32_t polygon) const
{
    // The first normal map decides. Its value for the corner is taken when the polygon uses the
    // point, else its value for the point; without either, the normal is computed from the
    // surrounding polygons.
    for (const auto &map : maps_)
        if (map->type() == kMapNormal) {
            std::uint32_t corner = 0;
            const float *n = findCorner(polygon, point, corner) ? map->evaluate(corner, point) : map->point(point);
            if (n)
                return {n[0], n[1], n[2]};
            break;
        }
    return pointNormal(point);
}

std::vector<std::array<std::uint32_t, 3>> Mesh::triangles(std::uint32_t polygon) const
{
    const auto points = polygonPoints(polygon);
    std::vector<std::array<std::uint32_t, 3>> out;
    // Makes a fan around the first point: corners 0 to 3 give (0, 1, 2) and (0, 2, 3). Fewer than
    // three points give no triangle.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        out.push_back({points[0], points[i], points[i + 1]});
    return out;
}

void Mesh::clear()
{
    positions_.clear();
    polygons_.clear();
    vertices_.clear();
    maps_.clear();
    mapIndex_.clear();
    // Set 0 has to exist again before polygons are added or tagged.
    tagSets_.assign(1, TagList{});
    tagSetIndex_.clear();
    // The remembered change holds numbers of sets that are now gone. Kept, it could give a new
    // polygon a set that does not exist.
    lastTagChange_ = {};
    lastTagText_ = {};
    subdivisionLevel_ = 0;
    ++clearCount_;
    ++mapStorageMoves_;
    invalidate();
}

} // namespace orvo::scene
