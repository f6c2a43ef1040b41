// Selection sets and their selection nodes, with vertex, edge and polygon index lists.
#include "export_context.hpp"

#include <fbx/scene/fbx_selection.hpp>

namespace fbx::exporting {

namespace {

using doc::Record;
using doc::Value;

// Members outside the export are dropped before anything is written about them, and the rest keep
// their order in the set. They are listed by name rather than by id, with the class that
// objectName is given depending on whether the member is a selection node.
void writeSet(ExportContext &ctx, const FbxSelectionSet &set)
{
    const FbxObject *base = ctx.templateFor(set);
    Record &rec = ctx.addObject(set, "Collection", "SelectionSet", "SelectionSet", "Collection", base);
    ctx.addProperties(rec, set, base);
    rec.add("Version", {Value::int32(100)});
    // Filtering comes first because NbMembers precedes the Member records and has to match them:
    // three members with one not exported give a count of 2 and two Member records.
    std::vector<const FbxObject *> members;
    for (int i = 0; i < set.GetMemberCount(); ++i)
        if (ctx.isExported(set.GetMember(i)))
            members.push_back(set.GetMember(i));
    rec.add("NbMembers", {Value::int32(static_cast<std::int32_t>(members.size()))});
    for (const FbxObject *m : members)
        rec.add("Member", {Value::string(objectName(*m, m->Is<FbxSelectionNode>() ? "SelectionNode" : "Model"))});
}

// Selection lists are plain value lists, as other writers keep them.
void addIndexList(Record &rec, const char *name, const FbxArray<int> &indices)
{
    // An empty list leaves no record at all rather than an empty one, so a node that selects only
    // vertices gets no EdgeIndexArray or PolygonIndexArray.
    if (indices.GetCount() == 0)
        return;
    Record list(name);
    list.values().reserve(static_cast<std::size_t>(indices.GetCount()));
    for (int i = 0; i < indices.GetCount(); ++i)
        list.values().push_back(Value::int32(indices[i]));
    rec.add(std::move(list));
}

void writeSelectionNode(ExportContext &ctx, const FbxSelectionNode &sel)
{
    Record &rec = ctx.addObject(sel, "SelectionNode", "SelectionNode", "");
    ctx.addProperties(rec, sel, nullptr);
    rec.add("SelectionNode", {Value::int32(100)});
    // Without a target, or with one that is not exported, Node is left out but the flag and the
    // index lists are still written.
    if (const FbxObject *target = sel.GetSelectionObject(); target && ctx.isExported(target))
        rec.add("Node", {Value::string(objectName(*target, "Model"))});
    rec.add("IsTheNodeInSet", {Value::int32(sel.mIsTheNodeInSet ? 1 : 0)});
    addIndexList(rec, "VertexIndexArray", sel.mSubTypeSelectArray[FbxSelectionNode::eVertexLevel]);
    addIndexList(rec, "EdgeIndexArray", sel.mSubTypeSelectArray[FbxSelectionNode::eEdgeLevel]);
    addIndexList(rec, "PolygonIndexArray", sel.mSubTypeSelectArray[FbxSelectionNode::eFaceLevel]);
}

} // namespace

// Tries both selection types in turn; false means the object is neither and nothing was written
// for it.
bool writeSelectionObject(ExportContext &ctx, const FbxObject &o)
{
    if (const auto *set = o.As<FbxSelectionSet>())
        writeSet(ctx, *set);
    else if (const auto *sel = o.As<FbxSelectionNode>())
        writeSelectionNode(ctx, *sel);
    else
        return false;
    return true;
}

} // namespace fbx::exporting
