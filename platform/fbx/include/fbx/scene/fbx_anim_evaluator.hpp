// Evaluates node transforms and animated property values of one scene at a time.
//
//   fbx::FbxAnimEvaluator *ev = scene->GetAnimationEvaluator();
//   fbx::FbxAMatrix world = ev->GetNodeGlobalTransform(node, fbx::FBXSDK_TIME_INFINITE);
//   ev->SetContext(stack);                   // which stack's first layer drives the values
//
// At infinite time the result comes from the static property values only.
#pragma once

#include <fbx/math/fbx_matrix.hpp>
#include <fbx/math/fbx_time.hpp>
#include <fbx/scene/fbx_node.hpp>

namespace fbx {

class FbxScene;
class FbxAnimStack;

class FbxAnimEvaluator
{
public:
    explicit FbxAnimEvaluator(FbxScene *scene) : mScene(scene) {}

    void SetContext(FbxAnimStack *stack) { mStack = stack; }
    FbxAnimStack *GetContext() const { return mStack; }

    FbxAMatrix GetNodeGlobalTransform(FbxNode *node, FbxTime time = FBXSDK_TIME_INFINITE,
                                      FbxNode::EPivotSet pivotSet = FbxNode::eSourcePivot,
                                      bool applyTarget = false, bool forceEval = false);
    FbxAMatrix GetNodeLocalTransform(FbxNode *node, FbxTime time = FBXSDK_TIME_INFINITE,
                                     FbxNode::EPivotSet pivotSet = FbxNode::eSourcePivot,
                                     bool applyTarget = false, bool forceEval = false);
    // Value of component `component` of `property` at `time` on the context stack.
    double GetPropertyValue(const FbxProperty &property, int component, FbxTime time);

private:
    FbxScene *mScene;
    FbxAnimStack *mStack = nullptr;
};

} // namespace fbx
