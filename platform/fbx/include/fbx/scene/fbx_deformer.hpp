// Deformers: skins with their clusters, and blend shapes with channels and target shapes.
//
//   auto *skin = static_cast<fbx::FbxSkin *>(mesh->GetDeformer(0, fbx::FbxDeformer::eSkin));
//   skin->GetSkinningType();  skin->GetClusterCount();
//   fbx::FbxCluster *c = skin->GetCluster(0);
//   c->GetLink();  c->GetLinkMode();  c->GetControlPointIndicesCount();
//   fbx::FbxAMatrix m;  c->GetTransformLinkMatrix(m);
//
//   auto *bs = static_cast<fbx::FbxBlendShape *>(mesh->GetDeformer(0, fbx::FbxDeformer::eBlendShape));
//   fbx::FbxBlendShapeChannel *ch = bs->GetBlendShapeChannel(0);
//   ch->GetTargetShape(0)->GetControlPoints();         // absolute positions
//   ch->GetTargetShapeFullWeights()[0];
#pragma once

#include <fbx/math/fbx_matrix.hpp>
#include <fbx/scene/fbx_object.hpp>

namespace fbx {

// Describes how a mesh is deformed, as objects tied together by source and destination
// connections. A skin has clusters as sources, and each cluster pairs a bone with weighted control
// points and bind matrices. A blend shape has channels as sources, and each channel lists target
// shapes with the percentage at which each one is fully applied. Skins and blend shapes attach to
// a geometry through SetGeometry. Several types keep parallel vectors, where the same index in
// both lists describes one item.
class FbxGeometry;
class FbxNode;
class FbxShape;

class FbxDeformer : public FbxObject
{
    FBX_OBJECT_CLASS(FbxDeformer, FbxObject)
public:
    enum EDeformerType { eUnknown, eSkin, eBlendShape, eVertexCache };
    // The answer is fixed by the class, so a caller that has checked for eSkin or eBlendShape can
    // static_cast to the matching class.
    virtual EDeformerType GetDeformerType() const { return eUnknown; }

protected:
    FbxDeformer() = default;
};

// Derives from FbxObject and not from FbxDeformer, so a typed search for FbxDeformer does not pick
// up clusters or channels.
class FbxSubDeformer : public FbxObject
{
    FBX_OBJECT_CLASS(FbxSubDeformer, FbxObject)
protected:
    FbxSubDeformer() = default;
};

class FbxCluster : public FbxSubDeformer
{
    FBX_OBJECT_CLASS(FbxCluster, FbxSubDeformer)
public:
    enum ELinkMode { eNormalize, eAdditive, eTotalOne };

    void SetLinkMode(ELinkMode mode) { mLinkMode = mode; }
    ELinkMode GetLinkMode() const { return mLinkMode; }
    // The bone: the node connected to the cluster.
    void SetLink(FbxNode *node);
    FbxNode *GetLink() const;
    // Stores a bare pointer and makes no connection, so the node has to outlive its use here.
    void SetAssociateModel(FbxNode *node) { mAssociateModel = node; }
    FbxNode *GetAssociateModel() const { return mAssociateModel; }

    // Entry i of the indices belongs with entry i of the weights, so both lists have to grow
    // together.
    void AddControlPointIndex(int index, double weight);
    int GetControlPointIndicesCount() const { return static_cast<int>(mIndices.size()); }
    // Points into the vector, so adding or replacing control points can leave it dangling. The
    // count above bounds the weights array too.
    int *GetControlPointIndices() { return mIndices.data(); }
    const int *GetControlPointIndices() const { return mIndices.data(); }
    double *GetControlPointWeights() { return mWeights.data(); }
    const double *GetControlPointWeights() const { return mWeights.data(); }
    // Readers fill both lists at once; weights missing from a file read as 0.
    void SetControlPoints(std::vector<int> indices, std::vector<double> weights);

    void SetTransformMatrix(const FbxAMatrix &m) { mTransform = m; }
    // Copies the matrix into the caller's `m` and returns that same `m`, so changing the result
    // leaves the cluster untouched.
    FbxAMatrix &GetTransformMatrix(FbxAMatrix &m) const { return m = mTransform; }
    void SetTransformLinkMatrix(const FbxAMatrix &m) { mTransformLink = m; }
    FbxAMatrix &GetTransformLinkMatrix(FbxAMatrix &m) const { return m = mTransformLink; }
    void SetTransformAssociateModelMatrix(const FbxAMatrix &m) { mTransformAssociate = m; }
    FbxAMatrix &GetTransformAssociateModelMatrix(FbxAMatrix &m) const { return m = mTransformAssociate; }

private:
    FbxCluster() = default;

    ELinkMode mLinkMode = eNormalize;
    FbxNode *mAssociateModel = nullptr;
    std::vector<int> mIndices;
    std::vector<double> mWeights;
    FbxAMatrix mTransform;
    FbxAMatrix mTransformLink;
    FbxAMatrix mTransformAssociate;
};

class FbxSkin : public FbxDeformer
{
    FBX_OBJECT_CLASS(FbxSkin, FbxDeformer)
public:
    enum EType { eRigid, eLinear, eDualQuaternion, eBlend };

    EDeformerType GetDeformerType() const override { return eSkin; }
    void SetSkinningType(EType type) { mSkinningType = type; }
    EType GetSkinningType() const { return mSkinningType; }
    void SetDeformAccuracy(double accuracy) { mAccuracy = accuracy; }
    double GetDeformAccuracy() const { return mAccuracy; }

    bool AddCluster(FbxCluster *cluster) { return ConnectSrcObject(cluster); }
    int GetClusterCount() const { return GetSrcObjectCount<FbxCluster>(); }
    // The index counts only sources of class FbxCluster, matching GetClusterCount.
    FbxCluster *GetCluster(int index) const { return GetSrcObject<FbxCluster>(index); }

    // Attaches the skin to `geometry` (the skin becomes one of its deformers).
    bool SetGeometry(FbxGeometry *geometry);
    FbxGeometry *GetGeometry() const;

    // Per control point blend weights of an eBlend skin.
    std::vector<int> &BlendIndices() { return mBlendIndices; }
    std::vector<double> &BlendWeights() { return mBlendWeights; }
    const std::vector<int> &BlendIndices() const { return mBlendIndices; }
    const std::vector<double> &BlendWeights() const { return mBlendWeights; }

private:
    FbxSkin() = default;

    EType mSkinningType = eRigid;
    double mAccuracy = 50.0;
    std::vector<int> mBlendIndices;
    std::vector<double> mBlendWeights;
};

class FbxBlendShape : public FbxDeformer
{
    FBX_OBJECT_CLASS(FbxBlendShape, FbxDeformer)
public:
    EDeformerType GetDeformerType() const override { return eBlendShape; }
    // Takes a plain FbxObject because the channel class is only defined further down, so the
    // compiler does not check that a channel is passed.
    bool AddBlendShapeChannel(FbxObject *channel) { return ConnectSrcObject(channel); }
    int GetBlendShapeChannelCount() const;
    // The `class` keyword declares the channel type in place, ahead of its definition below.
    class FbxBlendShapeChannel *GetBlendShapeChannel(int index) const;
    bool SetGeometry(FbxGeometry *geometry);
    FbxGeometry *GetGeometry() const;

private:
    FbxBlendShape() = default;
};

class FbxBlendShapeChannel : public FbxSubDeformer
{
    FBX_OBJECT_CLASS(FbxBlendShapeChannel, FbxSubDeformer)
public:
    // `fullWeight` is the "DeformPercent" at which the shape applies fully.
    bool AddTargetShape(FbxShape *shape, double fullWeight = 100.0);
    int GetTargetShapeCount() const { return static_cast<int>(mShapes.size()); }
    FbxShape *GetTargetShape(int index) const;
    // One weight per target shape, in the order of GetTargetShape. With weights 50 and 100, the
    // first shape applies fully at 50 percent and the second at 100.
    double *GetTargetShapeFullWeights() { return mFullWeights.data(); }
    const double *GetTargetShapeFullWeights() const { return mFullWeights.data(); }
    std::vector<double> &FullWeights() { return mFullWeights; }
    const std::vector<double> &FullWeights() const { return mFullWeights; }
    // Walks the connection backwards: the channel is a source of its blend shape, so the blend
    // shape is among the channel's destinations.
    FbxBlendShape *GetBlendShapeDeformer() const { return GetDstObject<FbxBlendShape>(0); }

protected:
    FbxBlendShapeChannel();
    // mShapes holds raw pointers beside the connections, so a disconnected shape must leave
    // mShapes and mFullWeights at the same index, or later weights would pair with the wrong
    // shapes.
    void OnSrcDisconnected(FbxObject *object) override;

private:
    std::vector<FbxShape *> mShapes;
    std::vector<double> mFullWeights;
};

} // namespace fbx
