// A blend-shape target: absolute control points over the whole base geometry, plus the list
// of points the shape moves.
//
//   shape->GetControlPointsCount();       // as many as the base geometry
//   shape->GetControlPoints()[v];         // absolute position of point v
//   shape->GetControlPointIndicesCount(); shape->GetControlPointIndices();
//   shape->GetBaseGeometry();
#pragma once

#include <fbx/scene/fbx_geometry.hpp>

namespace fbx {

class FbxShape : public FbxGeometryBase
{
    FBX_OBJECT_CLASS(FbxShape, FbxGeometryBase)
public:
    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eShape; }

    void AddControlPointIndex(int index) { mIndices.push_back(index); }
    int GetControlPointIndicesCount() const { return static_cast<int>(mIndices.size()); }
    int *GetControlPointIndices() { return mIndices.data(); }
    const int *GetControlPointIndices() const { return mIndices.data(); }
    std::vector<int> &ControlPointIndices() { return mIndices; }

    // The geometry the shape's channel deforms, or null.
    FbxGeometry *GetBaseGeometry() const;
    FbxBlendShapeChannel *GetBlendShapeChannel() const { return GetDstObject<FbxBlendShapeChannel>(0); }

private:
    FbxShape() = default;
    std::vector<int> mIndices;
};

} // namespace fbx
