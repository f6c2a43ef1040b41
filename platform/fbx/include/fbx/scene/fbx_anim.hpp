// Animation objects: stacks (takes) hold layers, layers hold curve nodes, and a curve node
// drives one property of an object through a curve per channel ("d|X", "d|Y", "d|Z"...).
//
//   auto *stack = scene->GetSrcObject<fbx::FbxAnimStack>(0);
//   stack->GetLocalTimeSpan();
//   auto *layer = stack->GetMember<fbx::FbxAnimLayer>(0);
//   auto *cn = layer->GetMember<fbx::FbxAnimCurveNode>(i);
//   cn->GetDstProperty(0);            // the animated property
//   cn->GetChannelsCount();  cn->GetCurve(0, 0);
#pragma once

#include <fbx/eval/layer_baking.hpp>
#include <fbx/math/fbx_time.hpp>
#include <fbx/scene/fbx_anim_curve.hpp>
#include <fbx/scene/fbx_object.hpp>

namespace fbx {

class FbxAnimEvaluator;

// Members of stacks and layers are their sources.
class FbxCollection : public FbxObject
{
    FBX_OBJECT_CLASS(FbxCollection, FbxObject)
public:
    bool AddMember(FbxObject *member) { return ConnectSrcObject(member); }
    bool RemoveMember(FbxObject *member) { return DisconnectSrcObject(member); }
    int GetMemberCount() const { return GetSrcObjectCount(); }
    FbxObject *GetMember(int index = 0) const { return GetSrcObject(index); }
    template <class T> int GetMemberCount() const { return GetSrcObjectCount<T>(); }
    template <class T> T *GetMember(int index = 0) const { return GetSrcObject<T>(index); }

protected:
    FbxCollection() = default;
};

class FbxAnimStack : public FbxCollection
{
    FBX_OBJECT_CLASS(FbxAnimStack, FbxCollection)
public:
    FbxTimeSpan GetLocalTimeSpan() const;
    void SetLocalTimeSpan(const FbxTimeSpan &span);
    FbxTimeSpan GetReferenceTimeSpan() const;
    void SetReferenceTimeSpan(const FbxTimeSpan &span);

    // Merges every layer into the first, sampling at `period` over [start, stop].
    bool BakeLayers(FbxAnimEvaluator *evaluator, FbxTime start, FbxTime stop, FbxTime period);

private:
    FbxAnimStack();
};

class FbxAnimLayer : public FbxCollection
{
    FBX_OBJECT_CLASS(FbxAnimLayer, FbxCollection)
public:
    using EBlendMode = EFbxBlendMode;
    using enum EFbxBlendMode;
    enum ERotationAccumulationMode { eRotationByLayer, eRotationByChannel };
    enum EScaleAccumulationMode { eScaleMultiply, eScaleAdditive };

private:
    FbxAnimLayer();
};

class FbxAnimCurveNode : public FbxObject
{
    FBX_OBJECT_CLASS(FbxAnimCurveNode, FbxObject)
public:
    // Channels are the node's "d|..." properties, in order ("d|X" is channel 0 of a vector).
    unsigned GetChannelsCount() const;
    FbxProperty GetChannel(unsigned channel) const;
    const char *GetChannelName(int channel) const;
    int GetChannelIndex(const char *name) const;
    bool AddChannel(const char *name, double value);
    double GetChannelValue(unsigned channel, double fallback = 0.0) const;
    int GetCurveCount(unsigned channel) const;
    FbxAnimCurve *GetCurve(unsigned channel, unsigned index = 0) const;
    bool ConnectToChannel(FbxAnimCurve *curve, unsigned channel);
    bool ConnectToChannel(FbxAnimCurve *curve, const char *channel);
    FbxAnimCurve *CreateCurve(const char *nodeName, unsigned channel = 0);

    // Curve node animating `property` on `layer`, made with one channel per component.
    static FbxAnimCurveNode *CreateTypedCurveNode(FbxProperty &property, FbxAnimLayer *layer);

private:
    FbxAnimCurveNode() = default;
};

} // namespace fbx
