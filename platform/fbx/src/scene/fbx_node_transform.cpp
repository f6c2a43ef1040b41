// Node transforms: pivot data kept in step with the transform properties, and evaluation
// through the transform chain.
#include <fbx/scene/fbx_anim_evaluator.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_scene.hpp>

#include "scene/node_properties.hpp"

namespace fbx {

namespace {

FbxVector4 staticVector(const FbxNode &node, NodeProperty p)
{
    // Read in place: a node's transform takes a dozen of these.
    const FbxPropertyData *d = nodeValue(node, p);
    // A property without data reads as the zero vector.
    return d ? FbxVector4(d->number[0], d->number[1], d->number[2]) : FbxVector4(0, 0, 0);
}

// The inputs a pivot set mirrors.
void readPivotInputs(const FbxNode &node, FbxNodeTransformInputs &in)
{
    in.rotationOffset = staticVector(node, "RotationOffset");
    in.rotationPivot = staticVector(node, "RotationPivot");
    in.preRotation = staticVector(node, "PreRotation");
    in.postRotation = staticVector(node, "PostRotation");
    in.scalingOffset = staticVector(node, "ScalingOffset");
    in.scalingPivot = staticVector(node, "ScalingPivot");
    const int order = nodeProperty(node, "RotationOrder").Get<int>();
    // The property holds a plain int that may come from a file, so a number outside the enum's
    // range falls back to eEulerXYZ before the cast.
    in.rotationOrder = order >= eEulerXYZ && order <= eSphericXYZ ? static_cast<EFbxRotationOrder>(order) : eEulerXYZ;
    in.rotationSpaceForLimitOnly = nodeProperty(node, "RotationSpaceForLimitOnly").Get<bool>();
}

void setVector(FbxNode &node, NodeProperty p, const FbxVector4 &v)
{
    // The fourth component is dropped, as these properties hold three numbers.
    nodeProperty(node, p).Set(FbxDouble3(v[0], v[1], v[2]));
}

} // namespace

// Collects what the transform evaluation needs from the properties, not from the pivot sets.
// Translation, rotation and scaling can follow the animation; pivots, offsets and geometric values
// are read as stored, whatever the time.
FbxNodeTransformInputs FbxNode::GetTransformInputs(FbxTime time) const
{
    FbxAnimEvaluator *ev = GetScene() ? GetScene()->GetAnimationEvaluator() : nullptr;
    // Without a scene, an evaluator or a context, or with the infinite time, the stored values are
    // used.
    const bool animated = ev && time != FBXSDK_TIME_INFINITE && ev->GetContext();
    auto vec = [&](NodeProperty name) {
        if (!animated)
            return staticVector(*this, name);
        const FbxProperty p = nodeProperty(*this, name);
        return FbxVector4(ev->GetPropertyValue(p, 0, time), ev->GetPropertyValue(p, 1, time),
                          ev->GetPropertyValue(p, 2, time));
    };
    FbxNodeTransformInputs in;
    in.translation = vec("Lcl Translation");
    in.rotation = vec("Lcl Rotation");
    in.scaling = vec("Lcl Scaling");
    readPivotInputs(*this, in);
    in.rotationActive = nodeProperty(*this, "RotationActive").Get<bool>();
    in.inheritType = FbxInheritTypeFromInt(nodeProperty(*this, "InheritType").Get<int>());
    in.geometricTranslation = staticVector(*this, "GeometricTranslation");
    in.geometricRotation = staticVector(*this, "GeometricRotation");
    in.geometricScaling = staticVector(*this, "GeometricScaling");
    return in;
}

namespace {

// mPendingPivots has one low bit per pivot part, followed by these three flags. With six parts the
// flags are 64, 128 and 256, and they move up by themselves if a part is added.
constexpr unsigned kOrderPending = 1u << FbxPivotSet::ePartCount;
constexpr unsigned kLimitSpacePending = kOrderPending << 1;
constexpr unsigned kQuaternionPending = kOrderPending << 2;
// Indexed by EPart, so the names must stay in the order of that enum.
constexpr NodeProperty kPartProperties[FbxPivotSet::ePartCount] = {"RotationOffset", "RotationPivot", "PreRotation",
                                                                  "PostRotation", "ScalingOffset", "ScalingPivot"};

} // namespace

// Changes the pivot set at once but the property only later, when
// UpdatePropertiesFromPivotsAndLimits runs. Until then the transform evaluation, which reads the
// properties, still works with the old value.
void FbxNode::SetPart(EPivotSet set, FbxPivotSet::EPart part, const FbxVector4 &v)
{
    OwnPivots().Get(set).Set(part, v);
    // The properties mirror the source set alone, so a change to another set has nothing to write
    // back.
    if (set == eSourcePivot)
        mPendingPivots |= 1u << part;
}

void FbxNode::SetRotationOrder(EPivotSet set, EFbxRotationOrder order)
{
    OwnPivots().Get(set).rotationOrder = order;
    if (set == eSourcePivot)
        mPendingPivots |= kOrderPending;
}

void FbxNode::SetUseRotationSpaceForLimitOnly(EPivotSet set, bool value)
{
    OwnPivots().Get(set).useRotationSpaceForLimitOnly = value;
    if (set == eSourcePivot)
        mPendingPivots |= kLimitSpacePending;
}

void FbxNode::SetQuaternionInterpolation(EPivotSet set, int mode)
{
    OwnPivots().Get(set).quaternionInterpolation = mode;
    if (set == eSourcePivot)
        mPendingPivots |= kQuaternionPending;
}

const FbxNodePivots &FbxNode::NoPivots()
{
    // Built on the first call and shared by the nodes, hence const: a change has to go through
    // OwnPivots.
    static const FbxNodePivots none;
    return none;
}

FbxNodePivots &FbxNode::OwnPivots()
{
    // Pivots are allocated on the first write, which spares the memory for nodes that leave them
    // at their defaults.
    if (!mPivots)
        mPivots = std::make_unique<FbxNodePivots>();
    return *mPivots;
}

void FbxNode::UpdatePivotsAndLimitsFromProperties()
{
    FbxNodeTransformInputs in;
    readPivotInputs(*this, in);
    const int quaternion = nodeProperty(*this, "QuaternionInterpolate").Get<int>();
    // The properties win in this direction: pivot changes not yet written back are given up, and
    // their bits must not write anything later.
    mPendingPivots = 0;
    // A node whose properties hold the defaults keeps no pivots of its own.
    if (!mPivots && quaternion == 0 && !FbxNodePivots::ChangesNewSet(in))
        return;
    // Has to come before mPivots is used on the next line, because OwnPivots allocates it if
    // needed.
    FbxPivotSet &source = OwnPivots().Get(eSourcePivot);
    mPivots->FromInputs(eSourcePivot, in);
    // The quaternion mode is not part of the transform inputs, so it is copied separately.
    source.quaternionInterpolation = quaternion;
}

// Writes back just the values whose bits are set, leaving the other properties as they are. A
// change to part 2 sets mask 4, and PreRotation is then the one property written.
void FbxNode::UpdatePropertiesFromPivotsAndLimits()
{
    const FbxPivotSet &src = Pivots().Get(eSourcePivot);
    for (int part = 0; part < FbxPivotSet::ePartCount; ++part)
        if (mPendingPivots & (1u << part))
            setVector(*this, kPartProperties[part], src.Get(static_cast<FbxPivotSet::EPart>(part)));
    if (mPendingPivots & kOrderPending)
        nodeProperty(*this, "RotationOrder").Set(static_cast<int>(src.rotationOrder));
    if (mPendingPivots & kLimitSpacePending)
        nodeProperty(*this, "RotationSpaceForLimitOnly").Set(src.useRotationSpaceForLimitOnly);
    if (mPendingPivots & kQuaternionPending)
        nodeProperty(*this, "QuaternionInterpolate").Set(src.quaternionInterpolation);
    // Cleared once the values are written, so a second call without new changes writes nothing.
    mPendingPivots = 0;
}

FbxAMatrix FbxNode::EvaluateLocalTransform(FbxTime time, EPivotSet, bool, bool)
{
    // The pivot set and both flags are accepted but have no effect on the result.
    return FbxEvaluateLocalTransform(GetTransformInputs(time));
}

// Gathers the nodes from this one upwards, then combines them from the top down, as each step
// needs its parent's result. For a node C below B below the scene root, the chain is C, B and is
// evaluated as B, then C.
FbxAMatrix FbxNode::EvaluateGlobalTransform(FbxTime time, EPivotSet, bool, bool)
{
    // Walked as a loop: files may nest nodes deeper than the call stack would allow.
    const FbxNode *root = GetScene() ? GetScene()->GetRootNode() : nullptr;
    std::vector<const FbxNode *> chain;
    // The scene root is left out while it has no parent, so its own transform does not reach its
    // children. Called on that root, the chain is empty and the starting matrix is returned.
    for (const FbxNode *n = this; n && !(n == root && !n->mParent); n = n->mParent)
        chain.push_back(n);
    FbxAMatrix global;
    // The topmost node has no parent in the chain and starts from a scaling of one.
    FbxVector4 parentScaling(1, 1, 1);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const FbxNodeTransformInputs in = (*it)->GetTransformInputs(time);
        global = FbxEvaluateGlobalTransform(in, global, parentScaling);
        // Each child receives its parent's own local scaling beside the global matrix, not a
        // product over the whole chain.
        parentScaling = in.scaling;
    }
    return global;
}

FbxAMatrix FbxNode::GetGeometricTransform() const { return FbxEvaluateGeometricTransform(GetTransformInputs()); }
// These read the stored properties directly, so the set passed in makes no difference.
FbxVector4 FbxNode::GetGeometricTranslation(EPivotSet) const { return staticVector(*this, "GeometricTranslation"); }
FbxVector4 FbxNode::GetGeometricRotation(EPivotSet) const { return staticVector(*this, "GeometricRotation"); }
FbxVector4 FbxNode::GetGeometricScaling(EPivotSet) const { return staticVector(*this, "GeometricScaling"); }

FbxAMatrix FbxAnimEvaluator::GetNodeLocalTransform(FbxNode *node, FbxTime time, FbxNode::EPivotSet set,
                                                   bool applyTarget, bool forceEval)
{
    // A missing node gives a default matrix instead of a failure, here and in
    // GetNodeGlobalTransform.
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
