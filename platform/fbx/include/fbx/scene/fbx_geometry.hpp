// Geometry: control points and layers (FbxGeometryBase), plus deformers (FbxGeometry).
//
//   mesh->GetControlPointsCount();  mesh->GetControlPoints()[i];
//   mesh->GetLayerCount();  mesh->GetLayer(0)->GetNormals();
//   mesh->GetElementUVCount();  mesh->GetElementUV(1);
//   mesh->CreateElementNormal();        // into the first layer without normals, else a new one
//   mesh->GetDeformerCount(fbx::FbxDeformer::eSkin);  mesh->GetDeformer(0, fbx::FbxDeformer::eSkin);
#pragma once

#include <fbx/scene/fbx_buffer.hpp>
#include <fbx/scene/fbx_deformer.hpp>
#include <fbx/scene/fbx_layer.hpp>
#include <fbx/scene/fbx_node_attribute.hpp>

#include <memory>

namespace fbx {

// Stores the control points of a geometry and the layer elements that add normals, UVs, materials
// and similar data to it, and gives access to its deformers. New elements go through Place, which
// puts them into a layer, while the caller gets back a raw pointer that it does not own. Reading
// goes the other way: the typed getters ask GetElement for the nth element of a kind and cast the
// result. Points and elements belong to the geometry itself, whereas deformers are separate
// objects connected to it as sources.
class FbxStatus;

class FbxGeometryBase : public FbxNodeAttribute
{
    FBX_OBJECT_CLASS(FbxGeometryBase, FbxNodeAttribute)
public:
    void InitControlPoints(int count);
    int GetControlPointsCount() const { return static_cast<int>(mControlPoints.size()); }
    // Valid for GetControlPointsCount entries, and only until the point list is resized.
    FbxVector4 *GetControlPoints() { return mControlPoints.data(); }
    const FbxVector4 *GetControlPoints() const { return mControlPoints.data(); }
    // Zero vector outside the points.
    FbxVector4 GetControlPointAt(int index) const;
    // The point comes first and the index second.
    void SetControlPointAt(const FbxVector4 &point, int index);
    // Gives direct access for bulk filling. FbxBuffer does not fill trivially copyable elements on
    // `resize(n)`, so either write every new point afterwards or pass a fill value.
    FbxBuffer<FbxVector4> &ControlPoints() { return mControlPoints; }

    int GetLayerCount() const { return static_cast<int>(mLayers.size()); }
    FbxLayer *GetLayer(int index) const;
    int CreateLayer();

    // Elements of a kind, in file order across layers.
    int GetElementCount(FbxLayerElement::EType type) const;
    FbxLayerElement *GetElement(FbxLayerElement::EType type, int index) const;
    int GetElementNormalCount() const { return GetElementCount(FbxLayerElement::eNormal); }
    int GetElementBinormalCount() const { return GetElementCount(FbxLayerElement::eBiNormal); }
    int GetElementTangentCount() const { return GetElementCount(FbxLayerElement::eTangent); }
    int GetElementUVCount() const { return GetElementCount(FbxLayerElement::eUV); }
    int GetElementVertexColorCount() const { return GetElementCount(FbxLayerElement::eVertexColor); }
    int GetElementMaterialCount() const { return GetElementCount(FbxLayerElement::eMaterial); }
    int GetElementPolygonGroupCount() const { return GetElementCount(FbxLayerElement::ePolygonGroup); }
    int GetElementSmoothingCount() const { return GetElementCount(FbxLayerElement::eSmoothing); }
    int GetElementVertexCreaseCount() const { return GetElementCount(FbxLayerElement::eVertexCrease); }
    int GetElementEdgeCreaseCount() const { return GetElementCount(FbxLayerElement::eEdgeCrease); }
    // In each of these getters the class and the EType must describe the same kind, because El
    // casts without checking.
    FbxLayerElementNormal *GetElementNormal(int i = 0) const { return El<FbxLayerElementNormal>(FbxLayerElement::eNormal, i); }
    FbxLayerElementBinormal *GetElementBinormal(int i = 0) const { return El<FbxLayerElementBinormal>(FbxLayerElement::eBiNormal, i); }
    FbxLayerElementTangent *GetElementTangent(int i = 0) const { return El<FbxLayerElementTangent>(FbxLayerElement::eTangent, i); }
    FbxLayerElementUV *GetElementUV(int i = 0) const { return El<FbxLayerElementUV>(FbxLayerElement::eUV, i); }
    // A literal 0 still selects the int overload above, since that is an exact match; a name has
    // to be passed as a string pointer.
    FbxLayerElementUV *GetElementUV(const char *name) const;
    FbxLayerElementVertexColor *GetElementVertexColor(int i = 0) const { return El<FbxLayerElementVertexColor>(FbxLayerElement::eVertexColor, i); }
    FbxLayerElementMaterial *GetElementMaterial(int i = 0) const { return El<FbxLayerElementMaterial>(FbxLayerElement::eMaterial, i); }
    FbxLayerElementPolygonGroup *GetElementPolygonGroup(int i = 0) const { return El<FbxLayerElementPolygonGroup>(FbxLayerElement::ePolygonGroup, i); }
    FbxLayerElementSmoothing *GetElementSmoothing(int i = 0) const { return El<FbxLayerElementSmoothing>(FbxLayerElement::eSmoothing, i); }
    // Vertex and edge creases share one element class, so only the EType passed here tells them
    // apart.
    FbxLayerElementCrease *GetElementVertexCrease(int i = 0) const { return El<FbxLayerElementCrease>(FbxLayerElement::eVertexCrease, i); }
    FbxLayerElementCrease *GetElementEdgeCrease(int i = 0) const { return El<FbxLayerElementCrease>(FbxLayerElement::eEdgeCrease, i); }
    // Holes and visibility have no named counter; use GetElementCount with the same EType to bound
    // the index.
    FbxLayerElementHole *GetElementHole(int i = 0) const { return El<FbxLayerElementHole>(FbxLayerElement::eHole, i); }
    FbxLayerElementVisibility *GetElementVisibility(int i = 0) const { return El<FbxLayerElementVisibility>(FbxLayerElement::eVisibility, i); }

    // Repeated calls add further elements and do not return the existing one. If layer 0 has
    // normals and layer 1 has none, the next call fills layer 1 and the one after that opens a new
    // layer.
    FbxLayerElementNormal *CreateElementNormal() { return Add(std::make_unique<FbxLayerElementNormal>()); }
    FbxLayerElementBinormal *CreateElementBinormal() { return Add(std::make_unique<FbxLayerElementBinormal>()); }
    FbxLayerElementTangent *CreateElementTangent() { return Add(std::make_unique<FbxLayerElementTangent>()); }
    FbxLayerElementUV *CreateElementUV(const char *name, FbxLayerElement::EType channel = FbxLayerElement::eTextureDiffuse);
    FbxLayerElementVertexColor *CreateElementVertexColor() { return Add(std::make_unique<FbxLayerElementVertexColor>()); }
    FbxLayerElementMaterial *CreateElementMaterial() { return Add(std::make_unique<FbxLayerElementMaterial>()); }
    FbxLayerElementPolygonGroup *CreateElementPolygonGroup() { return Add(std::make_unique<FbxLayerElementPolygonGroup>()); }
    FbxLayerElementSmoothing *CreateElementSmoothing() { return Add(std::make_unique<FbxLayerElementSmoothing>()); }
    FbxLayerElementCrease *CreateElementVertexCrease();
    FbxLayerElementCrease *CreateElementEdgeCrease();
    FbxLayerElementHole *CreateElementHole() { return Add(std::make_unique<FbxLayerElementHole>()); }
    FbxLayerElementVisibility *CreateElementVisibility() { return Add(std::make_unique<FbxLayerElementVisibility>()); }
    FbxLayerElementUserData *CreateElementUserData() { return Add(std::make_unique<FbxLayerElementUserData>()); }

    // Puts an element into layer `layerIndex` (created as needed); readers use this to keep
    // the file's layer layout.
    template <class T> T *AddElementToLayer(std::unique_ptr<T> element, int layerIndex)
    {
        // Taken before the move, because `element` is null afterwards. The geometry keeps
        // ownership and the caller only borrows the pointer.
        T *raw = element.get();
        Place(std::move(element), layerIndex);
        return raw;
    }

protected:
    FbxGeometryBase() = default;

private:
    // Unchecked downcast: `type` must be a kind whose elements really are of class T. A null
    // result stays null through the cast.
    template <class T> T *El(FbxLayerElement::EType type, int index) const { return static_cast<T *>(GetElement(type, index)); }
    template <class T> T *Add(std::unique_ptr<T> element)
    {
        T *raw = element.get();
        Place(std::move(element), -1);
        return raw;
    }
    // Layer `layerIndex`, or the first layer lacking the element's slot when -1.
    void Place(std::unique_ptr<FbxLayerElement> element, int layerIndex);
    // Place only sees the base class, so the kind of slot has to be worked out from the element
    // itself.
    static FbxLayerElement::EType Slot(const FbxLayerElement &element);

    FbxBuffer<FbxVector4> mControlPoints;
    // Held through unique_ptr, so a pointer from GetLayer stays valid when more layers are added
    // and the vector reallocates.
    std::vector<std::unique_ptr<FbxLayer>> mLayers;
    // Sole owner of the elements; layers can only refer to them. Element pointers also survive
    // growth of this vector.
    std::vector<std::unique_ptr<FbxLayerElement>> mElements; // in creation order
};

class FbxGeometry : public FbxGeometryBase
{
    FBX_OBJECT_CLASS(FbxGeometry, FbxGeometryBase)
public:
    int AddDeformer(FbxDeformer *deformer);
    // Counts connected sources of every class derived from FbxDeformer, so skins and blend shapes
    // are counted together.
    int GetDeformerCount() const { return GetSrcObjectCount<FbxDeformer>(); }
    int GetDeformerCount(FbxDeformer::EDeformerType type) const;
    FbxDeformer *GetDeformer(int index, FbxStatus *status = nullptr) const;
    // The index runs over deformers of `type` only. With a skin, a blend shape and a second skin
    // connected in that order, index 1 with eSkin means the second skin, while index 1 without a
    // type means the blend shape.
    FbxDeformer *GetDeformer(int index, FbxDeformer::EDeformerType type, FbxStatus *status = nullptr) const;

protected:
    FbxGeometry() = default;
};

} // namespace fbx
