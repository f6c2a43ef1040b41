// Definitions (object counts and property templates), Connections and Takes.
#include "export_context.hpp"
#include "export_shapes.hpp"

#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_deformer.hpp>
#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_scene.hpp>

#include <algorithm>

namespace fbx::exporting {

namespace {

using doc::Record;
using doc::Value;

// Writes the connections that end at this object, by walking its sources only; those it feeds
// itself are written when their destination is visited. Sources without a record in the file are
// skipped, as their id would point at nothing. The destination is not checked here, so callers
// pass the root or an exported object.
void addConnectionsOf(ExportContext &ctx, const FbxObject &object)
{
    Record &section = ctx.connectionsSection();
    const Value dst = Value::int64(ctx.idOf(&object));
    for (const FbxObject *src : object.SrcObjects())
        if (ctx.isExported(src))
            section.add("C", {Value::string("OO"), Value::int64(ctx.idOf(src)), dst});
    // "OP" links end at a property and carry its name as a fourth value. The name goes through
    // propertyFileName just as in Properties70, so both agree: below 7300 a light's "InnerAngle"
    // is "HotSpot" in either place.
    for (FbxProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p))
        for (const FbxObject *src : p.View()->SrcObjects())
            if (ctx.isExported(src))
                section.add("C", {Value::string("OP"), Value::int64(ctx.idOf(src)), dst,
                                  Value::string(std::string(ctx.propertyFileName(object, p.GetName())))});
}

std::string takeFileName(std::string name)
{
    // For example, "Take 001" gives "Take_001.tak". The name is taken by value, so the stack keeps
    // its spaces.
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + ".tak";
}

} // namespace

void writeDefinitions(ExportContext &ctx, Record &definitions)
{
    const auto &types = ctx.definitions();
    // Global settings are not counted through addObject, so they add their one here. With three
    // models and two geometries the total is 6, or 5 without global settings. The counts grow with
    // each addObject call, so they are complete only after the object records have been added.
    int total = ctx.options().globalSettings ? 1 : 0;
    for (const auto &d : types)
        total += d.count;
    definitions.add("Version", {Value::int32(100)});
    definitions.add("Count", {Value::int32(total)});
    if (ctx.options().globalSettings) {
        Record &gs = definitions.add("ObjectType", {Value::string("GlobalSettings")});
        gs.add("Count", {Value::int32(1)});
    }
    for (const auto &d : types) {
        Record &type = definitions.add("ObjectType", {Value::string(d.type)});
        type.add("Count", {Value::int32(d.count)});
        for (const FbxObject *t : d.templates) {
            Record &tmpl = type.add("PropertyTemplate", {Value::string(t->GetClassId().GetName())});
            // With no base to compare to, the template lists its default values in full, which is
            // what lets object records leave them out.
            ctx.addProperties(tmpl, *t, nullptr);
            tmpl.setBlock(true);
        }
    }
}

// Animation of a shape weight stored inside its geometry drives the geometry's property.
void addInlineChannelConnections(ExportContext &ctx, const FbxMesh &mesh)
{
    // Below 7200 a blend shape channel has no record and no id, so a link to it could not be
    // resolved. The destination is the mesh instead, and the channel's name stands as the property
    // name.
    for (const InlineChannel &c : inlineChannels(mesh))
        for (const FbxObject *src : c.channel->FindProperty("DeformPercent").View()->SrcObjects())
            if (ctx.isExported(src))
                ctx.connectionsSection().add("C", {Value::string("OP"), Value::int64(ctx.idOf(src)),
                                                   Value::int64(ctx.idOf(&mesh)), Value::string(c.name)});
}

void writeConnections(ExportContext &ctx)
{
    // The root has id 0 but is not in objects(), so it needs its own call; without it the
    // top-level nodes would lose their link to the scene.
    addConnectionsOf(ctx, *ctx.scene().GetRootNode());
    for (const FbxObject *o : ctx.objects()) {
        if (!ctx.isExported(o))
            continue;
        addConnectionsOf(ctx, *o);
        if (const auto *mesh = o->As<FbxMesh>(); mesh && ctx.version() < kBlendShapeDeformerVersion)
            addInlineChannelConnections(ctx, *mesh);
    }
}

void writeTakes(ExportContext &ctx)
{
    const FbxScene &scene = ctx.scene();
    const FbxAnimStack *current = scene.GetCurrentAnimationStack();
    // With no current stack the first one in the scene is named; with no stacks at all, Current is
    // an empty string and the section is still written.
    if (!current)
        current = scene.GetSrcObject<FbxAnimStack>(0);
    Record &takes = ctx.document().root().add("Takes");
    takes.add("Current", {Value::string(current ? current->Name() : std::string())});
    for (int i = 0; i < scene.GetSrcObjectCount<FbxAnimStack>(); ++i) {
        const FbxAnimStack *stack = scene.GetSrcObject<FbxAnimStack>(i);
        if (!ctx.isExported(stack))
            continue;
        const FbxTimeSpan local = stack->GetLocalTimeSpan();
        const FbxTimeSpan reference = stack->GetReferenceTimeSpan();
        Record &take = takes.add("Take", {Value::string(stack->Name())});
        take.add("FileName", {Value::string(takeFileName(stack->Name()))});
        // Both spans are stored as start and stop in raw 64-bit time units, not in seconds or
        // frames.
        take.add("LocalTime", {Value::int64(local.GetStart().Get()), Value::int64(local.GetStop().Get())});
        take.add("ReferenceTime",
                 {Value::int64(reference.GetStart().Get()), Value::int64(reference.GetStop().Get())});
    }
}

} // namespace fbx::exporting
