// Geometry records of meshes: points, polygons, edges, layer elements and the layers that
// group them. Before blend-shape deformers existed, shapes were stored inside the geometry.
#include "export_context.hpp"
#include "export_shapes.hpp"

#include <fbx/scene/fbx_deformer.hpp>
#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_shape.hpp>

#include <array>

namespace fbx::exporting {

namespace {

using doc::Record;
using doc::Value;

// One row per element kind. The table drives both the element records and the layer entries, so a
// new kind also needs a case in addElementData, and one in indexArray if it can be indexed.
struct ElementFormat
{
    FbxLayerElement::EType type;
    const char *record;
    const char *data;  // null: the values are the index array itself
    const char *index; // null: never indexed
    // For normals, binormals and tangents this is the newer number; elementVersion lowers it for
    // older files.
    int version;
};

// Layer element kinds in the order other writers list them.
constexpr std::array<ElementFormat, 12> kFormats{{
    {FbxLayerElement::eNormal, "LayerElementNormal", "Normals", "NormalsIndex", 101},
    {FbxLayerElement::eBiNormal, "LayerElementBinormal", "Binormals", "BinormalsIndex", 101},
    {FbxLayerElement::eTangent, "LayerElementTangent", "Tangents", "TangentsIndex", 101},
    {FbxLayerElement::eVertexColor, "LayerElementColor", "Colors", "ColorIndex", 101},
    {FbxLayerElement::eUV, "LayerElementUV", "UV", "UVIndex", 101},
    {FbxLayerElement::eSmoothing, "LayerElementSmoothing", "Smoothing", nullptr, 102},
    {FbxLayerElement::eVertexCrease, "LayerElementVertexCrease", "VertexCrease", "VertexCreaseIndex", 101},
    {FbxLayerElement::eEdgeCrease, "LayerElementEdgeCrease", "EdgeCrease", nullptr, 101},
    {FbxLayerElement::eHole, "LayerElementHole", "Hole", nullptr, 101},
    {FbxLayerElement::eVisibility, "LayerElementVisibility", "Visibility", nullptr, 101},
    {FbxLayerElement::eMaterial, "LayerElementMaterial", nullptr, nullptr, 101},
    {FbxLayerElement::ePolygonGroup, "LayerElementPolygonGroup", "PolygonGroup", nullptr, 101},
}};

// The array is written as flat scalars, so an element of three-component vectors gives three
// numbers per entry.
template <class T> void addDirect(Record &rec, const char *name, const FbxLayerElementTemplate<T> &e)
{
    addArray(rec, name, e.GetDirectArray().Scalars());
}

// The casts are unchecked: f.type must be the kind of the element passed in. writeMesh ensures
// this by fetching each element with the type of the same row.
void addElementData(Record &rec, const ElementFormat &f, const FbxLayerElement &element)
{
    switch (f.type) {
    case FbxLayerElement::eNormal: return addDirect(rec, f.data, static_cast<const FbxLayerElementNormal &>(element));
    case FbxLayerElement::eBiNormal: return addDirect(rec, f.data, static_cast<const FbxLayerElementBinormal &>(element));
    case FbxLayerElement::eTangent: return addDirect(rec, f.data, static_cast<const FbxLayerElementTangent &>(element));
    case FbxLayerElement::eVertexColor: return addDirect(rec, f.data, static_cast<const FbxLayerElementVertexColor &>(element));
    case FbxLayerElement::eUV: return addDirect(rec, f.data, static_cast<const FbxLayerElementUV &>(element));
    case FbxLayerElement::eSmoothing: return addDirect(rec, f.data, static_cast<const FbxLayerElementSmoothing &>(element));
    // Both crease kinds share one class, so one cast serves them. They differ in the record names
    // taken from the table row.
    case FbxLayerElement::eVertexCrease:
    case FbxLayerElement::eEdgeCrease: return addDirect(rec, f.data, static_cast<const FbxLayerElementCrease &>(element));
    case FbxLayerElement::eHole: return addDirect(rec, f.data, static_cast<const FbxLayerElementHole &>(element));
    case FbxLayerElement::eVisibility: return addDirect(rec, f.data, static_cast<const FbxLayerElementVisibility &>(element));
    case FbxLayerElement::eMaterial: {
        const auto &m = static_cast<const FbxLayerElementMaterial &>(element);
        const auto &indices = m.GetIndexArray().Scalars();
        // The slots are copied because an empty list has to be replaced below without touching the
        // scene's element.
        std::vector<int> slots(indices.begin(), indices.end());
        // A mesh-wide material is still one slot number; readers expect it.
        if (slots.empty())
            slots.push_back(0);
        addArray(rec, "Materials", slots);
        return;
    }
    case FbxLayerElement::ePolygonGroup: {
        const auto &g = static_cast<const FbxLayerElementPolygonGroup &>(element);
        // Group numbers may sit in either array. The index array wins when it has entries,
        // otherwise the direct values are written.
        const auto &values = g.GetIndexArray().GetCount() ? g.GetIndexArray().Scalars() : g.GetDirectArray().Scalars();
        addArray(rec, f.data, values);
        return;
    }
    default: return;
    }
}

// Returns a view into the element's own index array, so it holds only as long as the element is
// left unchanged. The kinds listed here are the ones with an index name in kFormats; others give
// an empty span.
std::span<const int> indexArray(const FbxLayerElement &element)
{
    switch (element.GetType()) {
    case FbxLayerElement::eNormal: return static_cast<const FbxLayerElementNormal &>(element).GetIndexArray().Scalars();
    case FbxLayerElement::eBiNormal: return static_cast<const FbxLayerElementBinormal &>(element).GetIndexArray().Scalars();
    case FbxLayerElement::eTangent: return static_cast<const FbxLayerElementTangent &>(element).GetIndexArray().Scalars();
    case FbxLayerElement::eVertexColor: return static_cast<const FbxLayerElementVertexColor &>(element).GetIndexArray().Scalars();
    case FbxLayerElement::eUV: return static_cast<const FbxLayerElementUV &>(element).GetIndexArray().Scalars();
    case FbxLayerElement::eVertexCrease: return static_cast<const FbxLayerElementCrease &>(element).GetIndexArray().Scalars();
    default: return {};
    }
}

// Normals, binormals and tangents took element version 101 with 7.1.
int elementVersion(const ElementFormat &f, std::uint32_t fileVersion)
{
    const bool vectors = f.type == FbxLayerElement::eNormal || f.type == FbxLayerElement::eBiNormal ||
                         f.type == FbxLayerElement::eTangent;
    // The conditional binds last, so the whole && test picks the number. A normal element gets 100
    // below the limit and 101 from it on, while smoothing gets its 102 in either case.
    return vectors && fileVersion < kVectorElements101Version ? 100 : f.version;
}

void writeElement(Record &geometry, const ElementFormat &f, const FbxLayerElement &element, int typedIndex,
                  std::uint32_t fileVersion)
{
    Record &rec = geometry.add(f.record, {Value::int32(typedIndex)});
    rec.add("Version", {Value::int32(elementVersion(f, fileVersion))});
    rec.add("Name", {Value::string(element.GetName())});
    rec.add("MappingInformationType", {Value::string(FbxLayerElement::MappingModeName(element.GetMappingMode()))});
    // An element without indices is direct, whatever mode it was given.
    const std::span<const int> index = f.index ? indexArray(element) : std::span<const int>();
    // This one flag decides both the reference name and whether the index array is written, so the
    // two always agree. A UV element with indices and a non-direct mode gets "UVIndex"; with no
    // indices, or in direct mode, it is written as direct data alone.
    const bool indexed = !index.empty() && element.GetReferenceMode() != FbxLayerElement::eDirect;
    // Material slots and group numbers are indices themselves; groups keep the older name.
    const char *reference = f.type == FbxLayerElement::ePolygonGroup ? "Index"
                            : f.type == FbxLayerElement::eMaterial || indexed
                                ? FbxLayerElement::ReferenceModeName(FbxLayerElement::eIndexToDirect)
                                : FbxLayerElement::ReferenceModeName(FbxLayerElement::eDirect);
    rec.add("ReferenceInformationType", {Value::string(reference)});
    addElementData(rec, f, element);
    if (indexed)
        addArray(rec, f.index, index);
}

// Position of `element` among the mesh's elements of its kind.
int typedIndexOf(const FbxMesh &mesh, const FbxLayerElement *element)
{
    // Elements are matched by address, not by name or content. The position found here is the
    // number writeMesh passes to writeElement, as both count through GetElement for the same type.
    // That shared numbering is what ties a layer entry to its element record.
    const int n = mesh.GetElementCount(element->GetType());
    for (int i = 0; i < n; ++i)
        if (mesh.GetElement(element->GetType(), i) == element)
            return i;
    return -1;
}

// Layers hold no data, just references by type and typed index to the element records.
void writeLayers(Record &geometry, const FbxMesh &mesh)
{
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const FbxLayer *layer = mesh.GetLayer(l);
        // Built apart from the geometry so that a layer with no entries can be dropped. The number
        // is the layer's position in the mesh, so if layer 1 of three is empty, the file holds
        // layers 0 and 2.
        Record rec("Layer", {Value::int32(l)});
        rec.add("Version", {Value::int32(100)});
        auto entry = [&](const FbxLayerElement *e, const char *type) {
            if (!e)
                return;
            // An element that the mesh does not list has no record to point at, so it gets no
            // entry either.
            const int typed = typedIndexOf(mesh, e);
            if (typed < 0)
                return;
            Record &le = rec.add("LayerElement");
            le.add("Type", {Value::string(type)});
            le.add("TypedIndex", {Value::int32(typed)});
        };
        for (const ElementFormat &f : kFormats) {
            // UVs are looked up once per texture channel, as a layer can hold a set for each. All
            // of them are entered under the same type name, and the typed index tells them apart.
            if (f.type == FbxLayerElement::eUV) {
                for (int ch = FbxLayerElement::sTypeTextureStartIndex; ch <= FbxLayerElement::sTypeTextureEndIndex; ++ch)
                    entry(layer->GetUVs(static_cast<FbxLayerElement::EType>(ch)), f.record);
            } else {
                entry(layer->GetLayerElementOfType(f.type), f.record);
            }
        }
        if (rec.children().size() > 1) // more than its version: the layer holds elements
            geometry.add(std::move(rec));
    }
}

void writeMesh(ExportContext &ctx, const FbxMesh &mesh)
{
    const FbxObject *base = ctx.templateFor(mesh);
    Record &geo = ctx.addObject(mesh, "Geometry", "Geometry", "Mesh", "Geometry", base);
    const bool shapesInside = ctx.version() < kBlendShapeDeformerVersion;
    // For versions that have blend-shape deformers the list stays empty, which switches off the
    // warnings and the added weight properties below.
    const std::vector<InlineChannel> channels = shapesInside ? inlineChannels(mesh) : std::vector<InlineChannel>();
    // These are views of the names in channels, so channels must stay alive and unchanged while
    // they are in use.
    std::vector<std::string_view> weightNames;
    for (const InlineChannel &c : channels) {
        weightNames.push_back(c.name);
        if (c.inBetweens > 0)
            ctx.warn("mesh '" + mesh.Name() + "': blend-shape channel '" + c.channel->Name() + "' has " +
                     std::to_string(c.inBetweens) + " in-between target" + (c.inBetweens > 1 ? "s" : "") +
                     "; files of version " + std::to_string(ctx.version()) +
                     " hold only its full target '" + c.name + "', the in-betweens are left out");
    }
    // The target names are passed as properties to leave out. Each channel's weight is added by
    // hand below, and a mesh property of the same name would otherwise appear twice.
    ctx.addProperties(geo, mesh, base, weightNames);
    if (!channels.empty()) {
        // addProperties may have left no property block behind, so one is created before the
        // weights go in. An existing block is extended rather than doubled.
        if (!geo.child("Properties70"))
            geo.add("Properties70");
        Record &props = *geo.child("Properties70");
        for (const InlineChannel &c : channels)
            props.add("P", {Value::string(c.name), Value::string("Number"), Value::string(""), Value::string("A"),
                            Value::float64(c.channel->FindProperty("DeformPercent").Get<double>())});
    }

    const int points = mesh.GetControlPointsCount();
    {
        // Three components are stored per point and the fourth of FbxVector4 is dropped. Component
        // k of point i lands at i * 3 + k, so the y of point 2 is element 7.
        std::vector<double> xyz(static_cast<std::size_t>(points) * 3);
        const FbxVector4 *cp = mesh.GetControlPoints();
        for (int i = 0; i < points; ++i)
            for (int k = 0; k < 3; ++k)
                xyz[static_cast<std::size_t>(i) * 3 + k] = cp[i][k];
        addArray(geo, "Vertices", xyz);
    }
    {
        // The last corner of each polygon is stored as -(index) - 1. Corners of a polygon still
        // being built belong to no polygon yet and are left out.
        const int polygons = mesh.GetPolygonCount();
        // Start plus size of the last polygon is the number of corners in finished polygons. With
        // a quad and then a triangle, the last start is 4 and the size 3, so 7 corners are copied,
        // however many follow.
        const int closed = polygons > 0 ? mesh.GetPolygonVertexIndex(polygons - 1) + mesh.GetPolygonSize(polygons - 1) : 0;
        const int *corners = mesh.GetPolygonVertices();
        std::vector<int> encoded(corners, corners + closed);
        for (int p = 0; p < polygons; ++p) {
            // The negative value marks where a polygon ends, and the extra 1 lets index 0 be
            // marked too, as -1. A quad 0, 1, 2, 3 followed by a triangle 4, 5, 6 becomes 0, 1, 2,
            // -4, 4, 5, -7.
            const int last = mesh.GetPolygonVertexIndex(p) + mesh.GetPolygonSize(p) - 1;
            encoded[static_cast<std::size_t>(last)] = -encoded[static_cast<std::size_t>(last)] - 1;
        }
        addArray(geo, "PolygonVertexIndex", encoded);
    }
    if (!mesh.MeshEdges().empty())
        addArray(geo, "Edges", mesh.MeshEdges());
    geo.add("GeometryVersion", {Value::int32(124)});
    // The four subdivision records are written as a group, and a hull mesh with both division
    // levels at zero gets none of them.
    if (mesh.GetMeshSmoothness() != FbxMesh::eHull || mesh.GetMeshPreviewDivisionLevels() ||
        mesh.GetMeshRenderDivisionLevels()) {
        geo.add("Smoothness", {Value::int32(mesh.GetMeshSmoothness())});
        geo.add("PreviewDivisionLevels", {Value::int32(mesh.GetMeshPreviewDivisionLevels())});
        geo.add("RenderDivisionLevels", {Value::int32(mesh.GetMeshRenderDivisionLevels())});
        geo.add("DisplaySubdivisions", {Value::int32(mesh.GetDisplaySubdivisions() ? 1 : 0)});
    }

    for (const ElementFormat &f : kFormats) {
        const int n = mesh.GetElementCount(f.type);
        // A missing element is skipped without renumbering the ones after it, so i stays the typed
        // index that writeLayers will find.
        for (int i = 0; i < n; ++i)
            if (const FbxLayerElement *e = mesh.GetElement(f.type, i))
                writeElement(geo, f, *e, i, ctx.version());
    }
    writeLayers(geo, mesh);

    // Uses the list built at the top, so the Shape records and the weight properties cover the
    // same channels under the same names.
    if (shapesInside)
        writeInlineShapes(geo, mesh, channels);
}

} // namespace

// Handles meshes alone. Anything else returns false with nothing written; shapes also become
// Geometry records, but through writeDeformerObject.
bool writeGeometryObject(ExportContext &ctx, const FbxObject &object)
{
    const auto *mesh = object.As<FbxMesh>();
    if (mesh)
        writeMesh(ctx, *mesh);
    return mesh != nullptr;
}

} // namespace fbx::exporting
