// The animation side of properties: curve nodes and curves that drive them.
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_property.hpp>

namespace fbx {

// Without a layer, the first curve node found will do; with one, the node must also be a source of
// that layer. Creating needs a layer and a valid property, so a null layer never creates.
FbxAnimCurveNode *FbxProperty::GetCurveNode(FbxAnimLayer *layer, bool create)
{
    const int n = GetSrcObjectCount<FbxAnimCurveNode>();
    for (int i = 0; i < n; ++i) {
        FbxAnimCurveNode *node = GetSrcObject<FbxAnimCurveNode>(i);
        if (!layer || layer->IsConnectedSrcObject(node))
            return node;
    }
    if (!create || !layer || !IsValid())
        return nullptr;
    return FbxAnimCurveNode::CreateTypedCurveNode(*this, layer);
}

FbxAnimCurve *FbxProperty::GetCurve(FbxAnimLayer *layer, bool create) { return GetCurve(layer, nullptr, create); }

// A null channel means channel 0, and an unknown name gives null even when create is set. A curve
// already on the channel is preferred to a new one.
FbxAnimCurve *FbxProperty::GetCurve(FbxAnimLayer *layer, const char *channel, bool create)
{
    FbxAnimCurveNode *node = GetCurveNode(layer, create);
    if (!node)
        return nullptr;
    const int index = channel ? node->GetChannelIndex(channel) : 0;
    if (index < 0)
        return nullptr;
    if (FbxAnimCurve *curve = node->GetCurve(static_cast<unsigned>(index)))
        return curve;
    return create ? node->CreateCurve(node->GetName(), static_cast<unsigned>(index)) : nullptr;
}

// A curve node alone isn't enough: at least one channel must have a curve.
bool FbxProperty::IsAnimated(FbxAnimLayer *layer) const
{
    FbxProperty self = *this;
    FbxAnimCurveNode *node = self.GetCurveNode(layer);
    if (!node)
        return false;
    for (unsigned c = 0; c < node->GetChannelsCount(); ++c)
        if (node->GetCurveCount(c) > 0)
            return true;
    return false;
}

} // namespace fbx
