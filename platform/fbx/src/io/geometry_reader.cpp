// Mesh and shape records: control points, polygons, edges and layer elements.
#include "io/scene_reader.hpp"
#include "util/count_where.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace fbx::io {

namespace {

// A missing child, a child without a value and a value that is not text all give empty text, so
// callers cannot tell them apart.
std::string_view childText(const doc::Record &r, const char *name)
{
    const doc::Record *c = r.child(name);
    const doc::Value *v = c ? c->valueAt(0) : nullptr;
    return v ? v->asString().value_or(std::string_view()) : std::string_view();
}

// The fallback covers a missing child, a missing value and one that is no integer.
std::int64_t childInt(const doc::Record &r, const char *name, std::int64_t fallback)
{
    const doc::Record *c = r.child(name);
    const doc::Value *v = c ? c->valueAt(0) : nullptr;
    const auto i = v ? v->asInt() : std::nullopt;
    return i.value_or(fallback);
}

// The child's integer within [lo, hi]: one outside is brought in, with a warning.
std::int64_t childIntWithin(SceneReader &reader, const doc::Record &r, const char *name, std::int64_t lo, std::int64_t hi)
{
    // A missing value reads as lo, which is within the range, so the warning is reached only when
    // the child exists and can be dereferenced. For 0 to 3, a 7 in the file becomes 3.
    const std::int64_t v = childInt(r, name, lo);
    const std::int64_t kept = std::clamp(v, lo, hi);
    if (kept != v)
        reader.Warn(*r.child(name), "\"" + std::string(name) + "\" " + std::to_string(v) + " is outside " +
                                        std::to_string(lo) + " to " + std::to_string(hi) + "; " + std::to_string(kept) +
                                        " used");
    return kept;
}

// Packed x y z triples, spread in place into 4-wide points once decoded: a big mesh needs no
// second array. False when the array is not of packed doubles, for the general path to convert.
bool readPackedPoints(SceneReader &reader, FbxBuffer<FbxVector4> &points, const doc::Record &array, ArrayBatch &batch)
{
    // Relies on the array record having a first value.
    const doc::Value &v = *array.valueAt(0);
    // Refused before any memory is taken or the points are touched, so the caller can go on to the
    // general path with nothing to undo.
    if (v.type() != doc::ValueType::Float64Array || v.count() % 3 != 0)
        return false;
    static_assert(sizeof(FbxVector4) == 4 * sizeof(double));
    const std::size_t n = v.count() / 3;
    // Claimed before the resize, so that a refusal comes ahead of the allocation.
    reader.TakeMemory(array, std::uint64_t{n} * sizeof(FbxVector4));
    points.resize(n);
    // The triples take the last 24 of every 32 bytes; point i is written only after its own
    // triple is read, and never reaches a later one.
    auto *bytes = reinterpret_cast<std::byte *>(points.data());
    const std::size_t tripleBytes = 3 * sizeof(double);
    // With n = 2 the buffer has 64 bytes and the triples start at 2 * 8 = 16. Point 0 reads bytes
    // 16 to 39 and writes 0 to 31; point 1 reads 40 to 63 and writes 32 to 63.
    std::byte *packed = bytes + n * (sizeof(FbxVector4) - tripleBytes);
    batch.Add(
        array, std::span<std::byte>(packed, n * tripleBytes),
        [&points](bool ok) {
            // The points already have their full size before decoding, so after a failure they are
            // cleared rather than left with unfinished values.
            if (!ok)
                points.clear();
        },
        [to = points.data(), packed, n] {
            // Has to count upwards: with n = 2, writing point 1 first would overwrite bytes 32 to
            // 39, the end of triple 0.
            for (std::size_t i = 0; i < n; ++i) {
                double xyz[3];
                std::memcpy(xyz, packed + i * tripleBytes, tripleBytes);
                to[i] = FbxVector4(xyz[0], xyz[1], xyz[2], 0.0);
            }
        });
    return true;
}

// Packed doubles are only queued on the batch, while other arrays are read and converted at once.
// Either way the points have their expected count on return, which ReadMesh uses to check polygon
// corners during decoding.
void readPoints(SceneReader &reader, FbxGeometryBase &geometry, const doc::Record &record, ArrayBatch &batch)
{
    const doc::Record *array = reader.ArrayRecord(record, "Vertices");
    if (!array)
        return;
    auto &points = geometry.ControlPoints();
    if (readPackedPoints(reader, points, *array, batch))
        return;
    FbxBuffer<double> xyz;
    if (!reader.ReadArray(record, "Vertices", xyz))
        return;
    // The division below leaves out the partial triple: 10 numbers give 3 points.
    if (xyz.size() % 3 != 0)
        reader.Warn(*array, "vertex array length is not a multiple of 3; the rest is dropped");
    reader.TakeMemory(*array, std::uint64_t{xyz.size() / 3} * sizeof(FbxVector4));
    points.resize(xyz.size() / 3);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = FbxVector4(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 0.0);
}

struct ElementKind
{
    const char *record;
    const char *data;
    const char *index;
};

// Fills an element's direct and index arrays from its record when the batch runs; the data
// width must divide.
template <class E>
void fillElement(SceneReader &reader, E &element, const doc::Record &record, const char *dataName, const char *indexName,
                 ArrayBatch &batch)
{
    auto mappingText = childText(record, "MappingInformationType");
    FbxLayerElement::EMappingMode mapping = FbxLayerElement::eNone;
    if (!FbxLayerElement::MappingModeFromName(mappingText, mapping))
        reader.Warn(record, "unknown mapping \"" + std::string(mappingText) + "\"");
    element.SetMappingMode(mapping);
    auto referenceText = childText(record, "ReferenceInformationType");
    // A missing reference type counts as direct without a warning, whereas a missing mapping goes
    // through the same name test as any other text.
    FbxLayerElement::EReferenceMode reference = FbxLayerElement::eDirect;
    if (!referenceText.empty() && !FbxLayerElement::ReferenceModeFromName(referenceText, reference))
        reader.Warn(record, "unknown reference \"" + std::string(referenceText) + "\"");
    element.SetReferenceMode(reference);
    element.SetName(std::string(childText(record, "Name")).c_str());

    auto &direct = element.GetDirectArray();
    using Direct = std::remove_reference_t<decltype(direct)>;
    // Scalars per value. The array is read as a flat row of scalars, so its length should be a
    // multiple of this.
    constexpr int width = Direct::kWidth;
    // Whether the values are all finite is checked on the decoding threads, while they are in
    // cache; a partial last value is left out, as it is dropped.
    ArrayCheck checkFinite;
    if constexpr (std::is_floating_point_v<typename Direct::Scalar>)
        checkFinite = {[&direct](std::size_t first, std::size_t count) {
                           const auto &scalars = std::as_const(direct).Scalars();
                           // Rounds down to whole values: with width 3 and 10 scalars only the
                           // first 9 are tested. A range that starts in the dropped tail has
                           // nothing to test and passes.
                           const std::size_t end = std::min(first + count, scalars.size() / width * width);
                           return first >= end ||
                                  util::countWhere(std::span(scalars.data() + first, end - first),
                                                   [](auto v) { return !std::isfinite(v); }) == 0;
                       },
                       [&direct](bool all) { direct.NoteAllFinite(all); }};
    // These functions run with the batch, after this one may have returned. They refer to the
    // reader, the record and the element's array, which all have to stay in place until then.
    if (dataName)
        reader.ReadArray(
            record, dataName, direct.Scalars(), batch,
            [&reader, &direct, &record, dataName] {
                if (std::as_const(direct).Scalars().size() % width != 0) {
                    reader.Warn(*record.child(dataName), "array length is not a multiple of " + std::to_string(width));
                    // SetCount cuts the array to whole values. The finite check covered just
                    // those, so its result still holds and is noted again after the change.
                    const auto finite = direct.KnownAllFinite();
                    direct.SetCount(direct.GetCount());
                    if (finite)
                        direct.NoteAllFinite(*finite);
                }
            },
            {}, std::move(checkFinite));
    // Read whatever the reference mode says. For elements without a data name this is the only
    // array.
    if (indexName)
        reader.ReadArray(record, indexName, element.GetIndexArray().Scalars(), batch);
}

// Element types by record name, with their data and index arrays.
template <class E>
std::unique_ptr<E> readElement(SceneReader &reader, const doc::Record &r, const char *data, const char *index, ArrayBatch &batch)
{
    // Made on the heap because the batch refers to its arrays; the owner may be moved around, the
    // element itself stays where it is.
    auto e = std::make_unique<E>();
    fillElement(reader, *e, r, data, index, batch);
    return e;
}

// An element waiting for its layer. Layer records name it by recordName and typedIndex together.
// The pointer becomes null once the element is placed, which marks it as done.
struct ReadElement
{
    std::unique_ptr<FbxLayerElement> element;
    std::string_view recordName;
    std::int64_t typedIndex;
};

// Chooses the element class by exact record name. A null array name means that the kind has no
// such array, and a null result that the record is of a kind not read; ReadMesh skips those
// silently.
std::unique_ptr<FbxLayerElement> makeElement(SceneReader &reader, const doc::Record &r, ArrayBatch &batch)
{
    const std::string_view n = r.name();
    if (n == "LayerElementNormal")
        return readElement<FbxLayerElementNormal>(reader, r, "Normals", "NormalsIndex", batch);
    if (n == "LayerElementBinormal")
        return readElement<FbxLayerElementBinormal>(reader, r, "Binormals", "BinormalsIndex", batch);
    if (n == "LayerElementTangent")
        return readElement<FbxLayerElementTangent>(reader, r, "Tangents", "TangentsIndex", batch);
    if (n == "LayerElementUV")
        return readElement<FbxLayerElementUV>(reader, r, "UV", "UVIndex", batch);
    if (n == "LayerElementColor")
        return readElement<FbxLayerElementVertexColor>(reader, r, "Colors", "ColorIndex", batch);
    if (n == "LayerElementMaterial")
        return readElement<FbxLayerElementMaterial>(reader, r, nullptr, "Materials", batch);
    if (n == "LayerElementSmoothing")
        return readElement<FbxLayerElementSmoothing>(reader, r, "Smoothing", nullptr, batch);
    // Group numbers, like material slots, are the element's index array.
    if (n == "LayerElementPolygonGroup")
        return readElement<FbxLayerElementPolygonGroup>(reader, r, nullptr, "PolygonGroup", batch);
    if (n == "LayerElementHole")
        return readElement<FbxLayerElementHole>(reader, r, "Hole", nullptr, batch);
    if (n == "LayerElementVisibility")
        return readElement<FbxLayerElementVisibility>(reader, r, "Visibility", nullptr, batch);
    if (n == "LayerElementEdgeCrease") {
        // Edge and vertex creases share one class and differ by the constructor argument, so
        // readElement, which passes none, cannot make them.
        auto e = std::make_unique<FbxLayerElementCrease>(FbxLayerElement::eEdgeCrease);
        fillElement(reader, *e, r, "EdgeCrease", nullptr, batch);
        return e;
    }
    if (n == "LayerElementVertexCrease") {
        auto e = std::make_unique<FbxLayerElementCrease>(FbxLayerElement::eVertexCrease);
        fillElement(reader, *e, r, "VertexCrease", "VertexCreaseIndex", batch);
        return e;
    }
    return nullptr;
}

// Places elements as the file's "Layer" records say, others by their own index.
void placeElements(SceneReader &reader, FbxGeometryBase &geometry, const doc::Record &record, std::vector<ReadElement> &elements)
{
    // Holds pointers into elements, so that vector must not grow or shrink until placing is done.
    std::vector<std::pair<ReadElement *, int>> placement;
    for (const doc::Record &layer : record.childrenNamed("Layer")) {
        const doc::Value *v = layer.valueAt(0);
        const auto layerIndex = v ? v->asInt() : std::nullopt;
        // Index 1024 is accepted, 1025 is not. Ignoring a layer loses no elements: those it names
        // are placed by their own index further down.
        if (!layerIndex || *layerIndex < 0 || *layerIndex > 1024) {
            reader.Warn(layer, "layer without a valid index; ignored");
            continue;
        }
        for (const doc::Record &entry : layer.childrenNamed("LayerElement")) {
            const std::string_view type = childText(entry, "Type");
            // An entry without an index gets -1 and so matches only an element that carries this
            // very index.
            const std::int64_t typed = childInt(entry, "TypedIndex", -1);
            auto it = std::find_if(elements.begin(), elements.end(), [&](const ReadElement &e) {
                return e.element && e.recordName == type && e.typedIndex == typed;
            });
            if (it == elements.end())
                continue; // elements of kinds not read (user data, ...) or missing
            placement.emplace_back(&*it, static_cast<int>(*layerIndex));
        }
    }
    auto place = [&](ReadElement &e, int layerIndex) {
        FbxLayer *layer = geometry.GetLayer(layerIndex);
        // UV elements are looked up under the diffuse texture slot, so that is the type to ask for
        // when testing whether a layer is free.
        const auto type = e.element->GetType() == FbxLayerElement::eUV ? FbxLayerElement::eTextureDiffuse : e.element->GetType();
        if (layer && layer->GetLayerElementOfType(type))
            layerIndex = -1; // slot taken: first free layer
        if (layerIndex < 0) {
            // The search takes the first layer that lacks this type, or the first index with no
            // layer at all. If layers 0 and 1 both have normals and there is no layer 2, a third
            // set goes to 2.
            layerIndex = 0;
            while (geometry.GetLayer(layerIndex) && geometry.GetLayer(layerIndex)->GetLayerElementOfType(type))
                ++layerIndex;
        }
        geometry.AddElementToLayer(std::move(e.element), layerIndex);
    };
    // An element named by several layers goes to the first; for the later ones its pointer is
    // already empty.
    for (auto &[e, layerIndex] : placement)
        if (e->element)
            place(*e, layerIndex);
    for (ReadElement &e : elements) {
        if (!e.element)
            continue;
        if (e.typedIndex < 0 || e.typedIndex > 1024)
            reader.Warn(record, std::string(e.recordName) + " index " + std::to_string(e.typedIndex) +
                                    " is outside 0 to 1024; placed in the nearest layer");
        // Clamping first keeps the cast within int. An index of -5 goes to layer 0, or to the
        // first free layer if that slot is taken.
        place(e, static_cast<int>(std::clamp<std::int64_t>(e.typedIndex, 0, 1024)));
    }
}

// Entries of an array that fail a test against a size (`outside(size)` makes the test),
// counted on the thread that decoded the array while it is in cache; counted again when the
// size changed meanwhile, as an array it depends on failed.
template <class Outside> struct SizedCount
{
    Outside outside;
    // The size expected when the batch is set up, before it is known whether the array it comes
    // from can be decoded.
    int size;
    std::size_t count = 0;

    void Count(std::span<const int> values) { count = util::countWhere(values, outside(size)); }
    std::size_t CountAgainst(std::span<const int> values, int now) const
    {
        // If 8 points were expected but their array failed, now is 0, and the stored count, made
        // against 8, would miss bad entries.
        return now == size ? count : util::countWhere(values, outside(now));
    }
};
// Spelled out for compilers without deduction from aggregate initialisation.
template <class Outside> SizedCount(Outside, int) -> SizedCount<Outside>;

} // namespace

// Queues points, corners, edges and layer elements on one batch, then Run decodes them and calls
// the checks. Queued data must not be used before Run returns, so the subdivision settings, the
// placing of elements and the inline shapes come after it.
void ReadMesh(SceneReader &reader, FbxMesh &mesh, const doc::Record &record)
{
    // Every array of the mesh is decoded at once; each check below runs after the arrays it
    // reads, in this order.
    ArrayBatch batch(reader);
    readPoints(reader, mesh, record, batch);
    // A negative entry closes a polygon and names point ~i; i ^ (i >> 31) is that point.
    auto cornerOutside = [](int points) { return [points](int i) { return (i ^ (i >> 31)) >= points; }; };
    // The points may still be waiting to be decoded here, so this count is a forecast. If decoding
    // fails they are cleared, and the check below sees the real count.
    SizedCount corners{cornerOutside, mesh.GetControlPointsCount()};
    FbxBuffer<int> pvi;
    reader.ReadArray(
        record, "PolygonVertexIndex", pvi, batch,
        [&] {
            const int points = mesh.GetControlPointsCount();
            if (const std::size_t bad = corners.CountAgainst(pvi, points)) {
                // A repaired corner keeps its sign, so polygons keep their number and size. With 4
                // points, the triangle 0, 1, -10 names point 9 and becomes 0, 1, -1, still closed
                // by its last entry.
                for (int &i : pvi)
                    if (cornerOutside(points)(i))
                        i = i < 0 ? ~0 : 0;
                reader.Warn(*record.child("PolygonVertexIndex"),
                            std::to_string(bad) + " polygon corners name no control point; set to point 0");
            }
            mesh.SetPolygonVertexIndexArray(std::move(pvi));
        },
        [&] { corners.Count(pvi); });
    // An edge is given as a position in the list of polygon corners, not as a point, so it is
    // tested against the number of corners.
    auto edgeOutside = [](int corners) { return [corners](int e) { return e < 0 || e >= corners; }; };
    // Takes the size pvi has at this moment; if the mesh ends up with another number of corners,
    // the edges are counted again.
    SizedCount badEdges{edgeOutside, static_cast<int>(pvi.size())};
    FbxBuffer<int> edges;
    reader.ReadArray(
        record, "Edges", edges, batch,
        [&] {
            // Asked from the mesh, not from pvi, which the corner check has by then moved into it.
            // That check therefore has to run first.
            const int corners = mesh.GetPolygonVertexCount();
            if (badEdges.CountAgainst(edges, corners)) {
                std::erase_if(edges, edgeOutside(corners));
                reader.Warn(*record.child("Edges"), "edges naming no polygon corner dropped");
            }
            mesh.MeshEdges() = std::move(edges);
        },
        [&] { badEdges.Count(edges); });
    std::vector<ReadElement> elements;
    for (const doc::Record &child : record.children()) {
        if (!child.name().starts_with("LayerElement"))
            continue;
        if (auto e = makeElement(reader, child, batch)) {
            const doc::Value *v = child.valueAt(0);
            // The first value is the index that Layer records use, 0 when missing. Growing this
            // vector while the batch waits is fine, because only the pointers move, not the
            // elements.
            elements.push_back({std::move(e), child.name(), v && v->asInt() ? *v->asInt() : 0});
        }
    }
    // The callbacks refer to pvi, edges, both counters and the elements, so these have to stay
    // alive until this returns.
    batch.Run();

    // Brought into range before the cast, so a stray number in the file does not become an enum
    // value outside 0 to 3.
    mesh.SetMeshSmoothness(static_cast<FbxMesh::ESmoothness>(childIntWithin(reader, record, "Smoothness", 0, 3)));
    mesh.SetMeshPreviewDivisionLevels(static_cast<int>(childIntWithin(reader, record, "PreviewDivisionLevels", 0, 64)));
    mesh.SetMeshRenderDivisionLevels(static_cast<int>(childIntWithin(reader, record, "RenderDivisionLevels", 0, 64)));
    mesh.SetDisplaySubdivisions(childInt(record, "DisplaySubdivisions", 0) != 0);
    placeElements(reader, mesh, record, elements);
    ReadInlineShapes(reader, mesh, record);
}

// Reads shapes stored inside the mesh record itself. The first one creates a blend shape deformer
// that all share, and each gets its own channel with a single target. A mesh without such records
// gets no deformer.
void ReadInlineShapes(SceneReader &reader, FbxMesh &mesh, const doc::Record &record)
{
    FbxBlendShape *blend = nullptr;
    for (const doc::Record &child : record.childrenNamed("Shape")) {
        const doc::Value *nameValue = child.valueAt(0);
        const std::string name(nameValue ? nameValue->asString().value_or(std::string_view()) : std::string_view());
        if (!blend) {
            blend = FbxBlendShape::Create(&mesh, (mesh.Name() + "_blendShape").c_str());
            mesh.AddDeformer(blend);
        }
        auto *channel = FbxBlendShapeChannel::Create(&mesh, name.c_str());
        blend->AddBlendShapeChannel(channel);
        auto *shape = FbxShape::Create(&mesh, name.c_str());
        channel->AddTargetShape(shape);
        ReadShape(reader, *shape, child);
        // A mesh property with the shape's name gives the channel's weight, so the mesh's
        // properties have to be set before this call to have an effect.
        if (const FbxProperty weight = mesh.FindProperty(name.c_str()); weight.IsValid())
            channel->FindProperty("DeformPercent").Set(weight.Get<double>());
        reader.AddInlineChannel(mesh, name, *channel);
    }
}

// Stores the indexes in the shape but sets the offsets aside, since they can become positions only
// once the base geometry is known. ResolveShapes does that later, and the record has to live until
// then because its address is kept.
void ReadShape(SceneReader &reader, FbxShape &shape, const doc::Record &record)
{
    std::vector<int> indices;
    reader.ReadArray(record, "Indexes", indices);
    std::vector<double> offsets;
    reader.ReadArray(record, "Vertices", offsets);
    if (offsets.size() != indices.size() * 3) {
        reader.Warn(record, "shape has " + std::to_string(indices.size()) + " indexes but " +
                                std::to_string(offsets.size() / 3) + " offsets; the extra entries are dropped");
        // Keeps only complete pairs of an index and three numbers: 5 indexes with 12 numbers give
        // n = 4, so the fifth index goes and all 12 numbers stay.
        const std::size_t n = std::min(indices.size(), offsets.size() / 3);
        indices.resize(n);
        offsets.resize(n * 3);
    }
    shape.ControlPointIndices() = std::move(indices);
    reader.PendingShapes().push_back({&shape, std::move(offsets), &record});
}

// Shapes store offsets from their base geometry; callers see absolute positions.
void ResolveShapes(SceneReader &reader)
{
    // Run this once base geometries have their points and shapes are attached to them, because a
    // shape whose base is not found takes the branch without one.
    for (auto &pending : reader.PendingShapes()) {
        FbxShape *shape = pending.shape;
        const std::vector<double> &offsets = pending.offsets;
        const doc::Record *record = pending.record;
        const FbxGeometry *base = shape->GetBaseGeometry();
        const int count = base ? base->GetControlPointsCount() : 0;
        auto &indices = shape->ControlPointIndices();
        if (base) {
            // Each shape gets a full copy of the base points even if it moves only a few, so the
            // memory is claimed for every shape.
            reader.TakeMemory(*record, std::uint64_t(count) * sizeof(FbxVector4));
            shape->ControlPoints().assign(base->GetControlPoints(), base->GetControlPoints() + count);
        } else {
            // Without a base the indexes size the shape; a hostile index must not size memory.
            int highest = -1;
            for (int i : indices)
                highest = std::max(highest, i);
            // Ten indexes allow up to 10 * 4 + 65536 = 65576 points. If the highest index needs
            // more, the shape gets no points and all its indexes count as bad below. Without any
            // indexes highest stays -1, which also gives 0 points.
            const std::size_t cap = indices.size() * 4 + 65536;
            const std::size_t points = static_cast<std::size_t>(highest + 1) <= cap ? highest + 1 : 0;
            reader.TakeMemory(*record, std::uint64_t{points} * sizeof(FbxVector4));
            shape->InitControlPoints(points);
        }
        std::size_t bad = 0;
        // Bad entries are only counted here and erased after the loop, as removing one midway
        // would break the pairing of index k with offsets 3k to 3k + 2.
        for (std::size_t k = 0; k < indices.size(); ++k) {
            const int v = indices[k];
            if (v < 0 || v >= shape->GetControlPointsCount()) {
                ++bad;
                continue;
            }
            FbxVector4 &p = shape->GetControlPoints()[v];
            // Added, not assigned, so the base position is kept underneath and an index listed
            // twice receives both offsets.
            p[0] += offsets[3 * k], p[1] += offsets[3 * k + 1], p[2] += offsets[3 * k + 2];
        }
        if (bad || !base) {
            std::string msg = "shape \"" + shape->Name() + "\"";
            msg += base ? ": " + std::to_string(bad) + " indexes outside the base geometry ignored"
                        : " has no base geometry; offsets kept as positions";
            reader.Warn(*record, msg);
        }
        if (bad)
            std::erase_if(indices, [points = shape->GetControlPointsCount()](int v) { return v < 0 || v >= points; });
    }
    // Emptied so that another call does not add the same offsets again.
    reader.PendingShapes().clear();
}

} // namespace fbx::io
