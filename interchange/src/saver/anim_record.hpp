// What one take animates: a record per host channel driving one FBX property (or one of its
// components), or per node whose translation, rotation and scaling are sampled.
//
//   AnimRecord r;                        // mode -1: not yet either kind
//   r.SetTransformFlags(true, true, false);
//   AnimSet set;  set.AddSampled(r);     // merges with the item's transform record
#pragma once

#include "../value_converters.hpp"

#include <zrsdk/wrappers.hpp>

#include <fbx/fbx.hpp>

#include <cstdint>
#include <map>
#include <vector>

struct TransformTrack {
    fbx::FbxAnimCurve *curves[3] = {nullptr, nullptr, nullptr};
    fbx::FbxVector4 recent[3];   // the last three samples, slot = key index modulo 3
    fbx::FbxTime lastTime;
    int32_t lastKey = -1;
    int32_t pending[3] = {-1, -1, -1};   // the curves' sample buffers (AnimSet::pending)
};

// What sampling a transform record reads once, before its first sample: the item's and its
// parent's locator faces and the node's offsets, pivots and extra rotations as the transform
// export set them.
struct SampledNode {
    bool ready = false;
    bool local = false;   // the node's parent is exported: keys are relative to the parent's world
    CZrUser_Locator locator, parent;
    bool areaLight = false;
    double width = 1.0, height = 1.0;
    fbx::FbxVector4 rotationOffset, rotationPivot, scalingOffset, scalingPivot;
    bool hasPre = false, hasPost = false;
    fbx::FbxAMatrix preInverse, post;
    int order = 0;
};

struct AnimRecord {
    enum Mode : int32_t { kNew = -1, kChannel = 0, kTransform = 1 };

    TransformTrack translation, rotation, scaling;
    bool sampleTranslation = false, sampleRotation = false, sampleScaling = false;
    uint32_t channel = 0;
    const char *component = nullptr;   // "X", "Y" or "Z"; null for a one-value property
    KeyValueConverter convert = KeepValue;
    double factor = 1.0;
    fbx::FbxAnimCurve *curve = nullptr;
    int32_t pending = -1;   // sampled channel records: the curve's sample buffer
    fbx::FbxProperty property;
    fbx::FbxObject *fbxObject = nullptr;
    void *item = nullptr;
    int32_t mode = kNew;
    SampledNode sampled;   // transform records, filled at their first sample

    // Makes the record a transform record first when it is not one.
    void SetTransformFlags(bool t, bool r, bool s);
    void ResetTransform();
    void MakeTransform();
    fbx::FbxObject *GetFbxObject() const { return fbxObject; }
};

// The records of one take: those converted from envelopes, and those sampled over time.
struct AnimSet {
    std::vector<AnimRecord> channels;
    std::vector<void *> sampledItems;
    std::multimap<void *, AnimRecord> sampleCurves;

    // Samples wait here and go into their curves one curve at a time when sampling ends: a
    // key per curve per sample, in sample order, as if added at once, without walking every
    // curve's end at every sample.
    struct PendingCurve {
        fbx::FbxAnimCurve *curve = nullptr;
        std::vector<float> values;
    };
    std::vector<PendingCurve> pending;
    std::vector<fbx::FbxTime> sampleTimes;

    // Into the sample set; an item's second transform record merges its flags into the first.
    void AddSampled(const AnimRecord &record);
    void Clear();
};
