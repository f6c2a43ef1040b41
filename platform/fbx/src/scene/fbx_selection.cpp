/*
 * Lets a selection node hold one chosen object, replacing earlier ones, and gives selection sets
 * an empty annotation.
 */
#include <fbx/scene/fbx_selection.hpp>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxSelectionNode, FbxObject)
FBX_OBJECT_CLASS_IMPL(FbxSelectionSet, FbxObject)

bool FbxSelectionNode::SetSelectionObject(FbxObject *object)
{
    // Asking for index 0 each time empties the list, as each disconnect shortens it.
    while (FbxObject *old = GetSrcObject(0))
        DisconnectSrcObject(old);
    return !object || ConnectSrcObject(object);
}

FbxSelectionSet::FbxSelectionSet()
{
    AddTextProperty("SelectionSetAnnotation", "");
}

} // namespace fbx
