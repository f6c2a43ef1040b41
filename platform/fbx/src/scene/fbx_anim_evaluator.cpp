/*
 * Gives one component of a property at a time, using only the first layer of the evaluator's stack
 * and falling back to the property's stored value where no animation applies.
 */
#include <fbx/scene/fbx_anim_evaluator.hpp>

#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_scene.hpp>

namespace fbx {

double FbxAnimEvaluator::GetPropertyValue(const FbxProperty &property, int component, FbxTime time)
{
    const FbxDouble4 still = property.Get<FbxDouble4>();
    const double value = component >= 0 && component < 4 ? still[component] : 0.0;
    // Infinite time asks for the unanimated value.
    if (time == FBXSDK_TIME_INFINITE || !mStack)
        return value;
    FbxAnimLayer *layer = mStack->GetMember<FbxAnimLayer>(0);
    FbxProperty p = property;
    FbxAnimCurveNode *node = layer ? p.GetCurveNode(layer) : nullptr;
    if (!node || component < 0 || static_cast<unsigned>(component) >= node->GetChannelsCount())
        return value;
    const FbxAnimCurve *curve = node->GetCurve(static_cast<unsigned>(component));
    // A channel without a curve still overrides the property with its own stored value.
    return curve ? curve->Evaluate(time) : node->GetChannelValue(static_cast<unsigned>(component), value);
}

} // namespace fbx
