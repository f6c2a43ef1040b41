/*
 * Links skins, clusters and blend shapes to nodes, geometry and shapes through object connections.
 * A cluster has its bone node as a source, while a skin or blend shape is itself a source of the
 * geometry it deforms. Clusters and blend shape channels also keep parallel arrays, whose entries
 * must stay paired by position.
 */
#include <fbx/scene/fbx_deformer.hpp>

#include <fbx/scene/fbx_geometry.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_shape.hpp>

#include <algorithm>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxDeformer, FbxObject)
FBX_OBJECT_CLASS_IMPL(FbxSubDeformer, FbxObject)
FBX_OBJECT_CLASS_IMPL(FbxCluster, FbxSubDeformer)
FBX_OBJECT_CLASS_IMPL(FbxSkin, FbxDeformer)
FBX_OBJECT_CLASS_IMPL(FbxBlendShape, FbxDeformer)
FBX_OBJECT_CLASS_IMPL(FbxBlendShapeChannel, FbxSubDeformer)

void FbxCluster::SetLink(FbxNode *node)
{
    // Removes every linked node first, so GetLink, which looks only at the first, finds the new
    // one. A null node just clears the link.
    while (FbxNode *old = GetLink())
        DisconnectSrcObject(old);
    if (node)
        ConnectSrcObject(node);
}

FbxNode *FbxCluster::GetLink() const { return GetSrcObject<FbxNode>(0); }

void FbxCluster::AddControlPointIndex(int index, double weight)
{
    // Index and weight are skipped together to keep the arrays the same length.
    if (index < 0)
        return;
    mIndices.push_back(index);
    mWeights.push_back(weight);
}

void FbxCluster::SetControlPoints(std::vector<int> indices, std::vector<double> weights)
{
    // Must come before the move, which may leave indices empty. With three indices, two weights
    // gain a 0 and five are cut to three.
    weights.resize(indices.size(), 0.0);
    mIndices = std::move(indices);
    mWeights = std::move(weights);
}

bool FbxSkin::SetGeometry(FbxGeometry *geometry)
{
    // The geometry is the destination of this connection, so the disconnect is called on it and
    // not on the skin.
    while (FbxGeometry *old = GetGeometry())
        old->DisconnectSrcObject(this);
    // AddDeformer returns a position or -1; passing null only detaches and counts as success.
    return !geometry || geometry->AddDeformer(this) >= 0;
}

FbxGeometry *FbxSkin::GetGeometry() const { return GetDstObject<FbxGeometry>(0); }

int FbxBlendShape::GetBlendShapeChannelCount() const { return GetSrcObjectCount<FbxBlendShapeChannel>(); }

FbxBlendShapeChannel *FbxBlendShape::GetBlendShapeChannel(int index) const
{
    return GetSrcObject<FbxBlendShapeChannel>(index);
}

bool FbxBlendShape::SetGeometry(FbxGeometry *geometry)
{
    while (FbxGeometry *old = GetGeometry())
        old->DisconnectSrcObject(this);
    return !geometry || geometry->AddDeformer(this) >= 0;
}

FbxGeometry *FbxBlendShape::GetGeometry() const { return GetDstObject<FbxGeometry>(0); }

FbxBlendShapeChannel::FbxBlendShapeChannel()
{
    AddProperty("DeformPercent", FbxDoubleDT, 0.0, 0, 0, 0, FbxPropertyFlags::eAnimatable);
}

bool FbxBlendShapeChannel::AddTargetShape(FbxShape *shape, double fullWeight)
{
    if (!shape || !ConnectSrcObject(shape))
        return false;
    // A shape and its full weight share a position. If weights 50 and 100 are already present, the
    // first shape keeps 50 and fullWeight goes unused.
    mShapes.push_back(shape);
    // Files may carry the weights before the shapes are linked; keep those.
    if (mFullWeights.size() < mShapes.size())
        mFullWeights.resize(mShapes.size(), fullWeight);
    return true;
}

FbxShape *FbxBlendShapeChannel::GetTargetShape(int index) const
{
    return index >= 0 && index < GetTargetShapeCount() ? mShapes[index] : nullptr;
}

// Keeps the shape list and the weights in step when a source goes away; objects that are not
// target shapes are ignored.
void FbxBlendShapeChannel::OnSrcDisconnected(FbxObject *object)
{
    auto it = std::find(mShapes.begin(), mShapes.end(), object);
    if (it == mShapes.end())
        return;
    // Taken before the erase, which invalidates the iterator.
    const auto at = it - mShapes.begin();
    mShapes.erase(it);
    // The weight list can differ in length from the shape list, so the position is checked first.
    if (at < static_cast<std::ptrdiff_t>(mFullWeights.size()))
        mFullWeights.erase(mFullWeights.begin() + at);
}

} // namespace fbx
