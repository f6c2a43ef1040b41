// Merging a stack's layers into its first one, sampled over a span.
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_scene.hpp>

#include <cstring>
#include <map>

namespace fbx {

namespace {

// A layer's settings, read once before baking. Its position in the vector is also the slot number
// in animatedProperties.
struct LayerInfo
{
    FbxAnimLayer *layer;
    EFbxBlendMode mode;
    double weight;
};

// Every property some layer animates, each with its curve node per layer.
std::map<std::pair<FbxObject *, int>, std::vector<FbxAnimCurveNode *>> animatedProperties(const std::vector<LayerInfo> &layers)
{
    // The key is the owning object and the property's index, so nodes from different layers that
    // drive one property meet in the same entry.
    std::map<std::pair<FbxObject *, int>, std::vector<FbxAnimCurveNode *>> out;
    for (std::size_t l = 0; l < layers.size(); ++l)
        for (int n = 0; n < layers[l].layer->GetMemberCount<FbxAnimCurveNode>(); ++n) {
            FbxAnimCurveNode *cn = layers[l].layer->GetMember<FbxAnimCurveNode>(n);
            for (int d = 0; d < cn->GetDstPropertyCount(); ++d) {
                const FbxProperty p = cn->GetDstProperty(d);
                auto &slots = out[{p.GetFbxObject(), p.GetIndex()}];
                // Gives one slot per layer, null where that layer does not animate the property;
                // after the first visit the resize changes nothing. If a layer has two nodes on
                // one property, the later one takes the slot.
                slots.resize(layers.size(), nullptr);
                slots[l] = cn;
            }
        }
    return out;
}

} // namespace

// Works property by property and component by component, and writes the merged keys to the first
// layer's curves. Layers are removed only after everything has been sampled, so a false return
// leaves them all in the stack, while curves finished earlier already hold their new keys.
bool FbxAnimStack::BakeLayers(FbxAnimEvaluator *, FbxTime start, FbxTime stop, FbxTime period)
{
    const int layerCount = GetMemberCount<FbxAnimLayer>();
    if (layerCount < 2)
        return true;
    std::vector<LayerInfo> layers;
    for (int i = 0; i < layerCount; ++i) {
        FbxAnimLayer *layer = GetMember<FbxAnimLayer>(i);
        const int mode = layer->FindProperty("BlendMode").Get<int>();
        // An unknown mode number falls back to additive. A muted layer gets weight 0 instead of
        // being left out, which keeps layer and slot numbers aligned.
        layers.push_back({layer, mode >= eBlendAdditive && mode <= eBlendOverridePassthrough ? static_cast<EFbxBlendMode>(mode) : eBlendAdditive,
                          layer->FindProperty("Mute").Get<bool>() ? 0.0 : layer->FindProperty("Weight").Get<double>()});
    }
    FbxAnimLayer *base = layers.front().layer;
    for (auto &[key, nodes] : animatedProperties(layers)) {
        FbxProperty property(key.first, key.second);
        const bool scale = std::strcmp(property.GetName(), "Lcl Scaling") == 0;
        // When the first layer has no node for this property, one is requested on it to receive
        // the result.
        FbxAnimCurveNode *target = nodes.front() ? nodes.front() : property.GetCurveNode(base, true);
        if (!target)
            continue;
        // Holds four components, hence the limit of four in the channel loop.
        const FbxDouble4 still = property.Get<FbxDouble4>();
        for (unsigned c = 0; c < target->GetChannelsCount() && c < 4; ++c) {
            FbxBakeChannel channel;
            channel.staticValue = still[static_cast<int>(c)];
            channel.accumulation = scale ? eAccumulateMultiply : eAccumulateAdd;
            for (std::size_t l = 0; l < layers.size(); ++l) {
                FbxBakeLayer bl;
                bl.mode = layers[l].mode;
                bl.weight = layers[l].weight;
                // A layer without a curve here still adds an entry, with evaluate left unset, so
                // each channel describes the layers in stack order.
                const FbxAnimCurve *curve = nodes[l] ? nodes[l]->GetCurve(c) : nullptr;
                if (curve)
                    bl.evaluate = [curve](FbxTime t) { return static_cast<double>(curve->Evaluate(t)); };
                channel.layers.push_back(std::move(bl));
            }
            // Keys collect in a separate vector because the target curve may itself be one of the
            // curves being sampled; it is overwritten only once sampling is done.
            std::vector<FbxAnimCurveKey> keys;
            if (!FbxBakeChannelKeys(channel, start, stop, period, keys))
                return false;
            FbxAnimCurve *curve = target->GetCurve(c);
            if (!curve)
                curve = target->CreateCurve(target->GetName(), c);
            if (curve)
                curve->Keys() = std::move(keys);
        }
    }
    // The other layers are merged now.
    for (std::size_t l = layers.size(); l-- > 1;)
        RemoveMember(layers[l].layer);
    return true;
}

} // namespace fbx
