// Node transforms: pivot data kept in step with the transform properties, and evaluation
// through the transform chain.
#include <fbx/scene/fbx_anim_evaluator.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_scene.hpp>

namespace fbx {

namespace {

FbxVector4 staticVector(const FbxNode &node, const char *name)
{
    const FbxDouble3 v = node.FindProperty(name).Get<FbxDouble3>();
    return FbxVector4(v[0], v[1], v[2]);
}

void setVector(FbxNode &node, const char *name, const FbxVector4 &v)
{
    node.FindProperty(name).Set(FbxDouble3(v[0], v[1], v[2]));
}

} // namespace

FbxNodeTransformInputs FbxNode::GetTransformInputs(FbxTime time) const
{
    FbxAnimEvaluator *ev = GetScene() ? GetScene()->GetAnimationEvaluator() : nullptr;
    const bool animated = ev && time != FBXSDK_TIME_INFINITE && ev->GetContext();
    auto vec = [&](const char *name) {
        if (!animated)
            return staticVector(*this, name);
        const FbxProperty p = FindProperty(name);
        return FbxVector4(ev->GetPropertyValue(p, 0, time), ev->GetPropertyValue(p, 1, time),
                          ev->GetPropertyValue(p, 2, time));
    };
    FbxNodeTransformInputs in;
    in.translation = vec("Lcl Translation");
    in.rotation = vec("Lcl Rotation");
    in.scaling = vec("Lcl Scaling");
    in.rotationOffset = staticVector(*this, "RotationOffset");
    in.rotationPivot = staticVector(*this, "RotationPivot");
    in.preRotation = staticVector(*this, "PreRotation");
    in.postRotation = staticVector(*this, "PostRotation");
    in.scalingOffset = staticVector(*this, "ScalingOffset");
    in.scalingPivot = staticVector(*this, "ScalingPivot");
    const int order = FindProperty("RotationOrder").Get<int>();
    in.rotationOrder = order >= eEulerXYZ && order <= eSphericXYZ ? static_cast<EFbxRotationOrder>(order) : eEulerXYZ;
    in.rotationActive = FindProperty("RotationActive").Get<bool>();
    in.rotationSpaceForLimitOnly = FindProperty("RotationSpaceForLimitOnly").Get<bool>();
    in.inheritType = FbxInheritTypeFromInt(FindProperty("InheritType").Get<int>());
    in.geometricTranslation = staticVector(*this, "GeometricTranslation");
    in.geometricRotation = staticVector(*this, "GeometricRotation");
    in.geometricScaling = staticVector(*this, "GeometricScaling");
    return in;
}

void FbxNode::UpdatePivotsAndLimitsFromProperties()
{
    mPivots.FromInputs(eSourcePivot, GetTransformInputs());
}

void FbxNode::UpdatePropertiesFromPivotsAndLimits()
{
    FbxNodeTransformInputs in = GetTransformInputs();
    mPivots.ToInputs(eSourcePivot, in);
    setVector(*this, "RotationOffset", in.rotationOffset);
    setVector(*this, "RotationPivot", in.rotationPivot);
    setVector(*this, "PreRotation", in.preRotation);
    setVector(*this, "PostRotation", in.postRotation);
    setVector(*this, "ScalingOffset", in.scalingOffset);
    setVector(*this, "ScalingPivot", in.scalingPivot);
    FindProperty("RotationOrder").Set(static_cast<int>(in.rotationOrder));
    FindProperty("RotationSpaceForLimitOnly").Set(in.rotationSpaceForLimitOnly);
    FindProperty("QuaternionInterpolate").Set(mPivots.Get(eSourcePivot).quaternionInterpolation);
}

FbxAMatrix FbxNode::EvaluateLocalTransform(FbxTime time, EPivotSet, bool, bool)
{
    return FbxEvaluateLocalTransform(GetTransformInputs(time));
}

FbxAMatrix FbxNode::EvaluateGlobalTransform(FbxTime time, EPivotSet, bool, bool)
{
    // Walked as a loop: files may nest nodes deeper than the call stack would allow.
    const FbxNode *root = GetScene() ? GetScene()->GetRootNode() : nullptr;
    std::vector<const FbxNode *> chain;
    for (const FbxNode *n = this; n && !(n == root && !n->mParent); n = n->mParent)
        chain.push_back(n);
    FbxAMatrix global;
    FbxVector4 parentScaling(1, 1, 1);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const FbxNodeTransformInputs in = (*it)->GetTransformInputs(time);
        global = FbxEvaluateGlobalTransform(in, global, parentScaling);
        parentScaling = in.scaling;
    }
    return global;
}

FbxAMatrix FbxNode::GetGeometricTransform() const { return FbxEvaluateGeometricTransform(GetTransformInputs()); }

FbxAMatrix FbxAnimEvaluator::GetNodeLocalTransform(FbxNode *node, FbxTime time, FbxNode::EPivotSet set,
                                                   bool applyTarget, bool forceEval)
{
    if (!node)
        return FbxAMatrix();
    return node->EvaluateLocalTransform(time, set, applyTarget, forceEval);
}

FbxAMatrix FbxAnimEvaluator::GetNodeGlobalTransform(FbxNode *node, FbxTime time, FbxNode::EPivotSet set,
                                                    bool applyTarget, bool forceEval)
{
    return node ? node->EvaluateGlobalTransform(time, set, applyTarget, forceEval) : FbxAMatrix();
}

} // namespace fbx
