// One record per object, by family: models, attributes, meshes, shapes, deformers, poses,
// materials, textures, animation and selections.
#include "io/scene_writer.hpp"

#include <fbx/document/object_name.hpp>
#include <fbx/eval/anim_curve_attributes.hpp>
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_camera.hpp>
#include <fbx/scene/fbx_light.hpp>
#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_pose.hpp>
#include <fbx/scene/fbx_selection.hpp>
#include <fbx/scene/fbx_shape.hpp>
#include <fbx/scene/fbx_surface_material.hpp>
#include <fbx/scene/fbx_texture.hpp>

#include <bit>

namespace fbx::io {

namespace {

using doc::Record;
using doc::Value;

// The properties are gathered in a detached record first, so an object for which AddProperties
// adds nothing, given its template, gets no empty Properties70 child.
void addProperties(const SceneWriter &w, Record &r, const FbxObject &o)
{
    Record props("Properties70");
    w.AddProperties(props, o, w.TemplateOf(o));
    if (!props.children().empty())
        r.add(std::move(props));
}

// Writes the whole container as one array value, and its element type picks the array's type. The
// container must be contiguous, with data() and size(), which rules out std::vector<bool>. An
// empty container still gives a record.
template <class C> void addArray(Record &r, const char *name, const C &v)
{
    using T = typename C::value_type;
    r.add(name, {Value::array<T>(std::span<const T>(v.data(), v.size()))});
}

// Flattens the matrix to sixteen doubles with the first index changing slowest: i = 7 reads Get(1,
// 3).
void addMatrix(Record &r, const char *name, const FbxAMatrix &m)
{
    std::vector<double> v(16);
    for (int i = 0; i < 16; ++i)
        v[i] = m.Get(i / 4, i % 4);
    addArray(r, name, v);
}

// Picks the text that models and attributes share as their subclass, so a node and the attribute
// it carries get the same word. No attribute, or a kind not listed here, gives "Null"; a skeleton
// that is neither root nor limb gives "LimbNode".
const char *attributeSubclass(const FbxNodeAttribute *a)
{
    if (!a)
        return "Null";
    if (const auto *s = a->As<FbxSkeleton>())
        return s->GetSkeletonType() == FbxSkeleton::eRoot ? "Root" : s->GetSkeletonType() == FbxSkeleton::eLimb ? "Limb" : "LimbNode";
    if (a->Is<FbxMesh>())
        return "Mesh";
    if (a->Is<FbxCamera>())
        return "Camera";
    if (a->Is<FbxLight>())
        return "Light";
    if (a->Is<FbxMarker>())
        return "Marker";
    if (a->Is<FbxShape>())
        return "Shape";
    return "Null";
}

// WriteObjectRecord has already put the id and the name in the record, so the subclass pushed here
// becomes its third value. It comes from the node's attribute, not from the node itself.
void writeModel(const SceneWriter &w, Record &r, FbxNode &node)
{
    r.values().push_back(Value::string(attributeSubclass(node.GetNodeAttribute())));
    r.add("Version", {Value::int32(232)});
    // Pivot data that callers set after the last refresh still reaches the file.
    node.UpdatePropertiesFromPivotsAndLimits();
    addProperties(w, r, node);
    r.add("Shading", {Value::character('T')});
    r.add("Culling", {Value::string("CullingOff")});
}

// Handles the attributes left over once WriteObjectRecord has sent meshes and shapes to their own
// writers.
void writeAttribute(const SceneWriter &w, Record &r, FbxNodeAttribute &a)
{
    const char *sub = attributeSubclass(&a);
    r.values().push_back(Value::string(sub));
    addProperties(w, r, a);
    // Skeletons share one flag whatever their type: a root has "Root" as the record's third value
    // but "Skeleton" here. Other attributes repeat their subclass.
    const char *flags = a.Is<FbxSkeleton>() ? "Skeleton" : sub;
    r.add("TypeFlags", {Value::string(flags)});
    if (a.Is<FbxLight>() || a.Is<FbxCamera>())
        r.add("GeometryVersion", {Value::int32(124)});
}

// Writes an element's values and, where it has them, the indices into those values. A null name
// leaves that array out. Direct elements get no index array, since their values are already in
// mapping order.
template <class E> void writeElementArrays(Record &e, const E &element, const char *data, const char *index)
{
    if (data)
        addArray(e, data, element.GetDirectArray().Scalars());
    if (index && element.GetReferenceMode() != FbxLayerElement::eDirect)
        addArray(e, index, element.GetIndexArray().Scalars());
}

// Ties an element type to the record name used both for the element itself and for the layer
// entries that point to it.
struct ElementName
{
    FbxLayerElement::EType type;
    const char *record;
};
// The order here is the order of the element records in a mesh and of the entries in each layer. A
// type missing from this table is not written at all, and a new one also needs a case in
// writeElement to get its arrays.
constexpr ElementName kElementNames[] = {
    {FbxLayerElement::eNormal, "LayerElementNormal"},     {FbxLayerElement::eBiNormal, "LayerElementBinormal"},
    {FbxLayerElement::eTangent, "LayerElementTangent"},   {FbxLayerElement::eUV, "LayerElementUV"},
    {FbxLayerElement::eVertexColor, "LayerElementColor"}, {FbxLayerElement::eMaterial, "LayerElementMaterial"},
    {FbxLayerElement::eSmoothing, "LayerElementSmoothing"}, {FbxLayerElement::ePolygonGroup, "LayerElementPolygonGroup"},
    {FbxLayerElement::eEdgeCrease, "LayerElementEdgeCrease"}, {FbxLayerElement::eVertexCrease, "LayerElementVertexCrease"},
    {FbxLayerElement::eHole, "LayerElementHole"},         {FbxLayerElement::eVisibility, "LayerElementVisibility"},
};

// `typedIndex` is the element's position among the mesh's elements of the same type, counted from
// 0. Layer records find the element again by this number together with the record name, so both
// must be numbered the same way.
void writeElement(Record &mesh, const FbxLayerElement &el, const char *recordName, int typedIndex)
{
    Record &e = mesh.add(recordName, {Value::int32(typedIndex)});
    const FbxLayerElement::EType t = el.GetType();
    e.add("Version", {Value::int32(t == FbxLayerElement::eSmoothing ? 102 : 101)});
    e.add("Name", {Value::string(el.GetName())});
    e.add("MappingInformationType", {Value::string(FbxLayerElement::MappingModeName(el.GetMappingMode()))});
    e.add("ReferenceInformationType", {Value::string(FbxLayerElement::ReferenceModeName(el.GetReferenceMode()))});
    // The type tag decides the cast, so each case must name the class that really carries that
    // tag. Edge and vertex creases are two tags on one class, told apart only by their record
    // names.
    switch (t) {
    case FbxLayerElement::eNormal: writeElementArrays(e, static_cast<const FbxLayerElementNormal &>(el), "Normals", "NormalsIndex"); break;
    case FbxLayerElement::eBiNormal: writeElementArrays(e, static_cast<const FbxLayerElementBinormal &>(el), "Binormals", "BinormalsIndex"); break;
    case FbxLayerElement::eTangent: writeElementArrays(e, static_cast<const FbxLayerElementTangent &>(el), "Tangents", "TangentsIndex"); break;
    case FbxLayerElement::eUV: writeElementArrays(e, static_cast<const FbxLayerElementUV &>(el), "UV", "UVIndex"); break;
    case FbxLayerElement::eVertexColor: writeElementArrays(e, static_cast<const FbxLayerElementVertexColor &>(el), "Colors", "ColorIndex"); break;
    // Materials are objects with records of their own, so the element stores only indices. They go
    // under "Materials", where other elements put their values, whatever the reference mode is.
    case FbxLayerElement::eMaterial: addArray(e, "Materials", static_cast<const FbxLayerElementMaterial &>(el).GetIndexArray().Scalars()); break;
    case FbxLayerElement::eSmoothing: writeElementArrays(e, static_cast<const FbxLayerElementSmoothing &>(el), "Smoothing", nullptr); break;
    case FbxLayerElement::ePolygonGroup: writeElementArrays(e, static_cast<const FbxLayerElementPolygonGroup &>(el), "PolygonGroup", nullptr); break;
    case FbxLayerElement::eEdgeCrease: writeElementArrays(e, static_cast<const FbxLayerElementCrease &>(el), "EdgeCrease", nullptr); break;
    case FbxLayerElement::eVertexCrease: writeElementArrays(e, static_cast<const FbxLayerElementCrease &>(el), "VertexCrease", "VertexCreaseIndex"); break;
    case FbxLayerElement::eHole: writeElementArrays(e, static_cast<const FbxLayerElementHole &>(el), "Hole", nullptr); break;
    case FbxLayerElement::eVisibility: writeElementArrays(e, static_cast<const FbxLayerElementVisibility &>(el), "Visibility", nullptr); break;
    default: break;
    }
}

// Keeps three of each point's components and drops the fourth, so n control points give 3n
// doubles.
void writePoints(Record &r, const FbxGeometryBase &g)
{
    std::vector<double> xyz;
    xyz.reserve(static_cast<std::size_t>(g.GetControlPointsCount()) * 3);
    for (int i = 0; i < g.GetControlPointsCount(); ++i) {
        const FbxVector4 &p = g.GetControlPoints()[i];
        xyz.insert(xyz.end(), {p[0], p[1], p[2]});
    }
    addArray(r, "Vertices", xyz);
}

// Writes the points and polygons first, then each element once, then the layers, which only refer
// to those elements.
void writeMesh(const SceneWriter &w, Record &r, FbxMesh &mesh)
{
    r.values().push_back(Value::string("Mesh"));
    addProperties(w, r, mesh);
    r.add("GeometryVersion", {Value::int32(124)});
    writePoints(r, mesh);
    // A copy, because the loop below changes entries and the mesh must keep its plain indices.
    std::vector<int> pvi(mesh.GetPolygonVertices(), mesh.GetPolygonVertices() + mesh.GetPolygonVertexCount());
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        // Start plus size minus one: a triangle whose corners begin at 4 ends at 6.
        const int last = mesh.GetPolygonVertexIndex(p) + mesh.GetPolygonSize(p) - 1;
        // This is the bitwise complement, not a minus sign, so that index 0 can be marked too: it
        // becomes -1, where -0 would still be 0. A quad 0 1 2 3 is stored as 0 1 2 -4, and
        // applying ~ again gives the index back.
        pvi[last] = ~pvi[last]; // the last corner of each polygon is stored negated
    }
    addArray(r, "PolygonVertexIndex", pvi);
    if (mesh.GetMeshEdgeCount() > 0)
        addArray(r, "Edges", mesh.MeshEdges());
    // These four records go together or not at all. A smoothness other than eHull, or a nonzero
    // preview or render level, brings in all of them.
    if (mesh.GetMeshSmoothness() != FbxMesh::eHull || mesh.GetMeshPreviewDivisionLevels() || mesh.GetMeshRenderDivisionLevels()) {
        r.add("Smoothness", {Value::int32(mesh.GetMeshSmoothness())});
        r.add("PreviewDivisionLevels", {Value::int32(mesh.GetMeshPreviewDivisionLevels())});
        r.add("RenderDivisionLevels", {Value::int32(mesh.GetMeshRenderDivisionLevels())});
        r.add("DisplaySubdivisions", {Value::int32(mesh.GetDisplaySubdivisions() ? 1 : 0)});
    }
    // The running number i restarts for each type, so the first normal and the first UV element
    // are both 0.
    for (const ElementName &n : kElementNames)
        for (int i = 0; i < mesh.GetElementCount(n.type); ++i)
            writeElement(r, *mesh.GetElement(n.type, i), n.record, i);
    // A layer holds no element data, only pairs of record name and typed index that point to the
    // element records written above.
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        Record layer("Layer", {Value::int32(l)});
        layer.add("Version", {Value::int32(100)});
        const FbxLayer *lay = mesh.GetLayer(l);
        for (const ElementName &n : kElementNames) {
            const FbxLayerElement *el = n.type == FbxLayerElement::eUV ? lay->GetUVs() : lay->GetLayerElementOfType(n.type);
            if (!el)
                continue;
            // The element is found by address, not by name, so two UV elements with the same name
            // still get their own numbers: the second one gives 1.
            int typed = 0;
            while (typed < mesh.GetElementCount(n.type) && mesh.GetElement(n.type, typed) != el)
                ++typed;
            Record &entry = layer.add("LayerElement");
            entry.add("Type", {Value::string(n.record)});
            entry.add("TypedIndex", {Value::int32(typed)});
        }
        r.add(std::move(layer));
    }
}

// Writes a shape as a sparse difference from its base geometry: the indices of the points and, in
// the same order, their offsets.
void writeShape(Record &r, FbxShape &shape)
{
    r.values().push_back(Value::string("Shape"));
    r.add("Version", {Value::int32(100)});
    // Without a base, the points are measured from the origin, so the offsets are then the
    // positions themselves.
    const FbxGeometry *base = shape.GetBaseGeometry();
    // Files hold offsets from the base for the points the shape moves.
    std::vector<int> indices = shape.ControlPointIndices();
    // Only a shape without its own index list is searched for moved points; without a base, all
    // its points count as moved. A list the shape already has is used as it stands, so it may name
    // points whose offset is zero.
    if (indices.empty())
        for (int v = 0; v < shape.GetControlPointsCount(); ++v)
            if (!base || !(shape.GetControlPoints()[v] == base->GetControlPointAt(v)))
                indices.push_back(v);
    // Base point (1, 2, 3) and shape point (1, 5, 3) give the offset (0, 3, 0). Each index adds
    // three doubles, so "Vertices" is three times as long as "Indexes".
    std::vector<double> offsets;
    for (int v : indices) {
        const FbxVector4 p = shape.GetControlPointAt(v);
        const FbxVector4 b = base ? base->GetControlPointAt(v) : FbxVector4(0, 0, 0);
        offsets.insert(offsets.end(), {p[0] - b[0], p[1] - b[1], p[2] - b[2]});
    }
    addArray(r, "Indexes", indices);
    addArray(r, "Vertices", offsets);
}

// Writes the keys as parallel arrays rather than one record per key: entry i of "KeyTime" and
// entry i of "KeyValueFloat" belong to the same key. The tangent and interpolation data comes from
// a separate encoding of the same keys.
void writeCurve(const SceneWriter &w, Record &r, FbxAnimCurve &curve)
{
    r.values().push_back(Value::string(""));
    r.add("Default", {Value::float64(curve.GetDefaultValue())});
    // The key version follows the file version being written, with 7200 as the first to get the
    // higher number.
    r.add("KeyVer", {Value::int32(w.Settings().version >= 7200 ? 4009 : 4007)});
    std::vector<std::int64_t> times;
    std::vector<float> values;
    for (const FbxAnimCurveKey &k : curve.Keys()) {
        times.push_back(k.GetTime().Get());
        values.push_back(k.GetValue());
    }
    addArray(r, "KeyTime", times);
    addArray(r, "KeyValueFloat", values);
    // Flags, data and reference counts all come from this one call and describe the same keys, so
    // they must be written as a set.
    const FbxKeyAttributeArrays attrs = FbxEncodeKeyAttributes(curve.Keys());
    addArray(r, "KeyAttrFlags", attrs.flags);
    // The bits are kept, not the value rounded: 1.0f is written as 1065353216. Binary files, and
    // text files before 7200, get the floats themselves under the same record name.
    if (w.Settings().ascii && w.Settings().version >= 7200) {
        // From 7.2 on, text files carry these floats as their integer bit patterns.
        std::vector<std::int32_t> bits;
        for (float f : attrs.data)
            bits.push_back(std::bit_cast<std::int32_t>(f));
        addArray(r, "KeyAttrDataFloat", bits);
    } else {
        addArray(r, "KeyAttrDataFloat", attrs.data);
    }
    addArray(r, "KeyAttrRefCount", attrs.refCounts);
    // Constant extrapolation with a count of -1 is left out of the file. Any other type, or a
    // constant one with another count, is written with both its type code and its count.
    auto extrapolation = [&](const char *name, EFbxExtrapolationType type, int count) {
        if (type == eExtrapolationConstant && count == -1)
            return;
        Record &e = r.add(name);
        e.add("Type", {Value::character(FbxExtrapolationToFileCode(type))});
        e.add("Repetition", {Value::int32(count)});
    };
    extrapolation("Pre-Extrapolation", curve.GetPreExtrapolation(), curve.GetPreExtrapolationCount());
    extrapolation("Post-Extrapolation", curve.GetPostExtrapolation(), curve.GetPostExtrapolationCount());
}

// Texture and media names are written in the joined form of name and class that WriteObjectRecord
// also uses for the object itself.
void writeTexture(const SceneWriter &w, Record &r, FbxFileTexture &t)
{
    r.values().push_back(Value::string(""));
    r.add("Type", {Value::string("TextureVideoClip")});
    r.add("Version", {Value::int32(202)});
    r.add("TextureName", {Value::string(doc::joinObjectName(t.Name(), "Texture"))});
    addProperties(w, r, t);
    // A texture without a video gets no "Media" record rather than an empty one.
    if (const FbxVideo *video = t.GetVideo())
        r.add("Media", {Value::string(doc::joinObjectName(video->Name(), "Video"))});
    r.add("FileName", {Value::string(t.GetFileName())});
    r.add("RelativeFilename", {Value::string(t.GetRelativeFileName())});
    r.add("ModelUVTranslation", {Value::float64(0), Value::float64(0)});
    r.add("ModelUVScaling", {Value::float64(1), Value::float64(1)});
    // The first two spellings must match what ReadFileTexture compares against. Every other alpha
    // source is written as "None".
    const char *alpha = t.GetAlphaSource() == FbxTexture::eRGBIntensity ? "RGB_Intensity"
                        : t.GetAlphaSource() == FbxTexture::eBlack   ? "Alpha_Black"
                                                                      : "None";
    r.add("Texture_Alpha_Source", {Value::string(alpha)});
    r.add("Cropping", {Value::int32(0), Value::int32(0), Value::int32(0), Value::int32(0)});
}

// The target is recorded by name only; with no target, "Node" is still written, holding an empty
// string.
void writeSelectionNode(const SceneWriter &w, Record &r, FbxSelectionNode &s)
{
    r.values().push_back(Value::string(""));
    r.add("Version", {Value::int32(100)});
    const FbxObject *target = s.GetSelectionObject();
    r.add("Node", {Value::string(target ? doc::joinObjectName(target->Name(), "Model") : std::string())});
    r.add("IsTheNodeInSet", {Value::int32(s.mIsTheNodeInSet ? 1 : 0)});
    // Same names in the same order as ReadSelectionNode, since the position picks the slot in
    // mSubTypeSelectArray on both sides.
    const char *names[3] = {"VertexIndexArray", "EdgeIndexArray", "PolygonIndexArray"};
    // An empty level is left out, and the reader skips a level whose record is missing, so its
    // list stays as it was.
    for (int level = 0; level < 3; ++level)
        if (s.mSubTypeSelectArray[level].GetCount() > 0)
            addArray(r, names[level], s.mSubTypeSelectArray[level].Items());
    (void)w;
}

// Any type without a case of its own is written as "Rigid".
const char *skinningName(FbxSkin::EType t)
{
    switch (t) {
    case FbxSkin::eLinear: return "Linear";
    case FbxSkin::eDualQuaternion: return "DualQuaternion";
    case FbxSkin::eBlend: return "Blend";
    default: return "Rigid";
    }
}

} // namespace

// Builds the record for one object. It starts with the id and the joined name; the branch for the
// object's class then adds exactly one more value, the subclass, which may be empty, and the child
// records. The order of the tests matters: meshes and shapes are node attributes too, so testing
// FbxNodeAttribute before them would send them to writeAttribute and lose their geometry.
doc::Record WriteObjectRecord(const SceneWriter &w, FbxObject &o, const char *recordName, const char *className, std::int64_t id)
{
    Record r(recordName, {Value::int64(id), Value::string(doc::joinObjectName(o.Name(), className))});
    if (auto *mesh = o.As<FbxMesh>()) {
        writeMesh(w, r, *mesh);
    } else if (auto *shape = o.As<FbxShape>()) {
        writeShape(r, *shape);
    } else if (auto *attr = o.As<FbxNodeAttribute>()) {
        writeAttribute(w, r, *attr);
    } else if (auto *node = o.As<FbxNode>()) {
        writeModel(w, r, *node);
    } else if (auto *mat = o.As<FbxSurfaceMaterial>()) {
        r.values().push_back(Value::string(""));
        r.add("Version", {Value::int32(102)});
        // ReadMaterial looks up this record and "MultiLayer" by the same names, and takes a
        // nonzero number as true.
        r.add("ShadingModel", {Value::string(mat->GetShadingModel())});
        r.add("MultiLayer", {Value::int32(mat->GetMultiLayer() ? 1 : 0)});
        addProperties(w, r, *mat);
    } else if (auto *file = o.As<FbxFileTexture>()) {
        writeTexture(w, r, *file);
    } else if (auto *layered = o.As<FbxLayeredTexture>()) {
        r.values().push_back(Value::string(""));
        r.add("LayeredTexture", {Value::int32(100)});
        addProperties(w, r, *layered);
        // ReadLayeredTexture reads both arrays back under these names.
        addArray(r, "BlendModes", layered->BlendModes());
        addArray(r, "Alphas", layered->Alphas());
    } else if (auto *video = o.As<FbxVideo>()) {
        r.values().push_back(Value::string("Clip"));
        r.add("Type", {Value::string("Clip")});
        addProperties(w, r, *video);
        r.add("Filename", {Value::string(video->GetFileName())});
        r.add("RelativeFilename", {Value::string(video->GetRelativeFileName())});
        // Without embedded bytes the record is left out, which ReadVideo takes as nothing to load.
        if (!video->GetContent().empty())
            r.add("Content", {Value::raw(video->GetContent())});
    } else if (auto *skin = o.As<FbxSkin>()) {
        r.values().push_back(Value::string("Skin"));
        r.add("Version", {Value::int32(101)});
        r.add("Link_DeformAcuracy", {Value::float64(skin->GetDeformAccuracy())});
        r.add("SkinningType", {Value::string(skinningName(skin->GetSkinningType()))});
        // Only blended skinning has weights to store; the other types write no arrays.
        if (skin->GetSkinningType() == FbxSkin::eBlend) {
            addArray(r, "Indexes", skin->BlendIndices());
            addArray(r, "BlendWeights", skin->BlendWeights());
        }
    } else if (auto *cluster = o.As<FbxCluster>()) {
        r.values().push_back(Value::string("Cluster"));
        r.add("Version", {Value::int32(100)});
        r.add("UserData", {Value::string(""), Value::string("")});
        const int n = cluster->GetControlPointIndicesCount();
        // The cluster hands out plain pointers, so both are copied as ranges of the same length n,
        // which keeps index i and weight i together.
        addArray(r, "Indexes", std::vector<int>(cluster->GetControlPointIndices(), cluster->GetControlPointIndices() + n));
        addArray(r, "Weights", std::vector<double>(cluster->GetControlPointWeights(), cluster->GetControlPointWeights() + n));
        // One matrix serves as the output for each call below. This works because addMatrix copies
        // its sixteen numbers before the next call overwrites it.
        FbxAMatrix m;
        addMatrix(r, "Transform", cluster->GetTransformMatrix(m));
        addMatrix(r, "TransformLink", cluster->GetTransformLinkMatrix(m));
        // Normalize is the mode that goes unwritten. The other modes add the associate matrix and
        // a mode name, where everything but eAdditive becomes "Total1".
        if (cluster->GetLinkMode() != FbxCluster::eNormalize) {
            addMatrix(r, "TransformAssociateModel", cluster->GetTransformAssociateModelMatrix(m));
            r.add("Mode", {Value::string(cluster->GetLinkMode() == FbxCluster::eAdditive ? "Additive" : "Total1")});
        }
    } else if (o.Is<FbxBlendShape>()) {
        r.values().push_back(Value::string("BlendShape"));
        r.add("Version", {Value::int32(100)});
    } else if (auto *channel = o.As<FbxBlendShapeChannel>()) {
        r.values().push_back(Value::string("BlendShapeChannel"));
        r.add("Version", {Value::int32(100)});
        // The percentage lives in a property but is written as a plain child, and this branch
        // writes no Properties70.
        r.add("DeformPercent", {Value::float64(channel->FindProperty("DeformPercent").Get<double>())});
        addArray(r, "FullWeights", channel->FullWeights());
    } else if (auto *pose = o.As<FbxPose>()) {
        r.values().push_back(Value::string(pose->IsBindPose() ? "BindPose" : "RestPose"));
        r.add("Type", {Value::string(pose->IsBindPose() ? "BindPose" : "RestPose")});
        r.add("Version", {Value::int32(100)});
        // Counts the entries really written, which can be fewer than the pose holds.
        int written = 0;
        for (int i = 0; i < pose->GetCount(); ++i) {
            const std::int64_t nodeId = w.IdOf(pose->GetNode(i));
            // Id 0 names the scene itself, so an entry is written only when its node has a
            // positive id.
            if (nodeId <= 0)
                continue;
            Record entry("PoseNode");
            entry.add("Node", {Value::int64(nodeId)});
            // Same layout as addMatrix: the first index changes slowest.
            std::vector<double> v(16);
            for (int k = 0; k < 16; ++k)
                v[k] = pose->GetMatrix(i).Get(k / 4, k % 4);
            addArray(entry, "Matrix", v);
            // The record appears only for local matrices, so its absence marks the others.
            if (pose->IsLocalMatrix(i))
                entry.add("Local", {Value::int32(1)});
            r.add(std::move(entry));
            ++written;
        }
        // The count is known only after the loop, yet it belongs ahead of the entries. Offset 2
        // puts it right after "Type" and "Version"; another child added before the loop would mean
        // changing it. A pose of 5 nodes with 2 skipped gives 3.
        r.children().insert(r.children().begin() + 2, Record("NbPoseNodes", {Value::int32(written)}));
    } else if (auto *curve = o.As<FbxAnimCurve>()) {
        writeCurve(w, r, *curve);
    } else if (auto *sel = o.As<FbxSelectionNode>()) {
        writeSelectionNode(w, r, *sel);
    } else if (auto *set = o.As<FbxSelectionSet>()) {
        r.values().push_back(Value::string("SelectionSet"));
        r.add("Version", {Value::int32(100)});
        addProperties(w, r, *set);
    } else {
        // Stacks, layers and curve nodes are their properties.
        r.values().push_back(Value::string(""));
        addProperties(w, r, o);
        // Set whether or not addProperties added a child, since an object with nothing to write
        // leaves the record without any.
        r.setBlock(true);
    }
    return r;
}

} // namespace fbx::io
