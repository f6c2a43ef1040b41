// Model records for nodes and NodeAttribute records for nulls, skeletons, markers, cameras and
// lights.
#include "export_context.hpp"

#include <fbx/scene/fbx_camera.hpp>
#include <fbx/scene/fbx_light.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_node_attribute.hpp>
#include <fbx/scene/fbx_scene.hpp>

namespace fbx::exporting {

namespace {

using doc::Record;
using doc::Value;

// Used for the Model record as well as the NodeAttribute record, so a bone has the same sub-class
// in both. Types without a case become "LimbNode".
const char *skeletonClass(const FbxSkeleton &skeleton)
{
    switch (skeleton.GetSkeletonType()) {
    case FbxSkeleton::eRoot: return "Root";
    case FbxSkeleton::eLimb: return "Limb";
    case FbxSkeleton::eEffector: return "Effector";
    default: return "LimbNode";
    }
}

// Shared by model and attribute records like skeletonClass, with "Marker" for every type not
// listed.
const char *markerClass(const FbxMarker &marker)
{
    switch (marker.GetType()) {
    case FbxMarker::eOptical: return "OpticalMarker";
    case FbxMarker::eEffectorFK: return "FKEffector";
    case FbxMarker::eEffectorIK: return "IKEffector";
    default: return "Marker";
    }
}

// Sub-class of a Model, named after what its default attribute is.
const char *modelClass(const FbxNode &node)
{
    const FbxNodeAttribute *a = node.GetNodeAttribute();
    // A node with no attribute is written like one that carries a null, so it still gets a valid
    // sub-class.
    if (!a)
        return "Null";
    // Skeletons and markers come first because their sub-class depends on a further type inside
    // the attribute. For the rest the attribute type is enough, and kinds without a case fall back
    // to "Null".
    if (const auto *s = a->As<FbxSkeleton>())
        return skeletonClass(*s);
    if (const auto *m = a->As<FbxMarker>())
        return markerClass(*m);
    switch (a->GetAttributeType()) {
    case FbxNodeAttribute::eMesh: return "Mesh";
    case FbxNodeAttribute::eCamera: return "Camera";
    case FbxNodeAttribute::eLight: return "Light";
    default: return "Null";
    }
}

void writeModel(ExportContext &ctx, const FbxNode &node)
{
    const FbxObject *base = ctx.templateFor(node);
    Record &model = ctx.addObject(node, "Model", "Model", modelClass(node), "Model", base);
    model.add("Version", {Value::int32(232)});
    ctx.addProperties(model, node, base);
    // A single character value, not a one-letter string; the two are different value types in the
    // file.
    model.add("Shading", {Value::character('T')});
    model.add("Culling", {Value::string("CullingOff")});
}

void addVector(Record &parent, const char *name, const FbxDouble3 &v)
{
    parent.add(name, {Value::float64(v[0]), Value::float64(v[1]), Value::float64(v[2])});
}

void writeAttribute(ExportContext &ctx, const FbxNodeAttribute &attribute)
{
    // These starting values are the result for a plain null, which none of the branches below
    // matches.
    const char *subClass = "Null";
    const char *typeFlags = "Null";
    // The sub-class names the variant and the type flags name the family: a skeleton of type eLimb
    // gets "Limb" and "Skeleton". For cameras and lights both are the same word.
    if (const auto *s = attribute.As<FbxSkeleton>())
        subClass = skeletonClass(*s), typeFlags = "Skeleton";
    else if (const auto *m = attribute.As<FbxMarker>())
        subClass = markerClass(*m), typeFlags = "Marker";
    else if (attribute.Is<FbxCamera>())
        subClass = typeFlags = "Camera";
    else if (attribute.Is<FbxLight>())
        subClass = typeFlags = "Light";

    const FbxObject *base = ctx.templateFor(attribute);
    Record &rec = ctx.addObject(attribute, "NodeAttribute", "NodeAttribute", subClass, "NodeAttribute", base);
    ctx.addProperties(rec, attribute, base);
    rec.add("TypeFlags", {Value::string(typeFlags)});
    // Some camera properties are repeated as plain records under other names: UpVector becomes Up,
    // InterestPosition becomes LookAt and OrthoZoom becomes CameraOrthoZoom. The values come from
    // the properties, so both forms agree when the property is written too.
    if (attribute.Is<FbxCamera>()) {
        rec.add("GeometryVersion", {Value::int32(124)});
        addVector(rec, "Position", attribute.FindProperty("Position").Get<FbxDouble3>());
        addVector(rec, "Up", attribute.FindProperty("UpVector").Get<FbxDouble3>());
        addVector(rec, "LookAt", attribute.FindProperty("InterestPosition").Get<FbxDouble3>());
        // This and the next two records are constants, the same for every camera.
        rec.add("ShowInfoOnMoving", {Value::int32(1)});
        rec.add("ShowAudio", {Value::int32(0)});
        rec.add("AudioColor", {Value::float64(0), Value::float64(1), Value::float64(0)});
        rec.add("CameraOrthoZoom", {Value::float64(attribute.FindProperty("OrthoZoom").Get<double>())});
    } else if (attribute.Is<FbxLight>()) {
        rec.add("GeometryVersion", {Value::int32(124)});
    }
}

} // namespace

// Nodes become Model records and five kinds of attribute become NodeAttribute records.
bool writeNodeObject(ExportContext &ctx, const FbxObject &object)
{
    if (const auto *node = object.As<FbxNode>()) {
        writeModel(ctx, *node);
        return true;
    }
    const auto *a = object.As<FbxNodeAttribute>();
    // Attributes outside these five kinds are refused rather than written as "Null", which is what
    // writeAttribute would make of them. A mesh is one such case: writeGeometryObject writes it as
    // a Geometry record.
    if (!a || !(a->Is<FbxNull>() || a->Is<FbxSkeleton>() || a->Is<FbxMarker>() || a->Is<FbxCamera>() || a->Is<FbxLight>()))
        return false;
    writeAttribute(ctx, *a);
    return true;
}

} // namespace fbx::exporting
