// A layer groups at most one element of each kind; geometries hold layers 0..n.
//
//   const fbx::FbxLayer *layer = mesh->GetLayer(0);
//   layer->GetNormals();  layer->GetUVs();  layer->GetMaterials();
//   layer->GetLayerElementOfType(fbx::FbxLayerElement::eVertexColor);
#pragma once

#include <fbx/scene/fbx_layer_element.hpp>

#include <array>

namespace fbx {

class FbxLayer
{
public:
    // Element of a kind; for texture kinds (eTextureDiffuse...) the UVs of that channel.
    FbxLayerElement *GetLayerElementOfType(FbxLayerElement::EType type, bool isUV = false) const;
    void SetLayerElementOfType(FbxLayerElement *element, FbxLayerElement::EType type);

    FbxLayerElementNormal *GetNormals() const { return As<FbxLayerElementNormal>(FbxLayerElement::eNormal); }
    FbxLayerElementBinormal *GetBinormals() const { return As<FbxLayerElementBinormal>(FbxLayerElement::eBiNormal); }
    FbxLayerElementTangent *GetTangents() const { return As<FbxLayerElementTangent>(FbxLayerElement::eTangent); }
    FbxLayerElementMaterial *GetMaterials() const { return As<FbxLayerElementMaterial>(FbxLayerElement::eMaterial); }
    FbxLayerElementPolygonGroup *GetPolygonGroups() const { return As<FbxLayerElementPolygonGroup>(FbxLayerElement::ePolygonGroup); }
    FbxLayerElementVertexColor *GetVertexColors() const { return As<FbxLayerElementVertexColor>(FbxLayerElement::eVertexColor); }
    FbxLayerElementSmoothing *GetSmoothing() const { return As<FbxLayerElementSmoothing>(FbxLayerElement::eSmoothing); }
    FbxLayerElementCrease *GetVertexCrease() const { return As<FbxLayerElementCrease>(FbxLayerElement::eVertexCrease); }
    FbxLayerElementCrease *GetEdgeCrease() const { return As<FbxLayerElementCrease>(FbxLayerElement::eEdgeCrease); }
    FbxLayerElementHole *GetHole() const { return As<FbxLayerElementHole>(FbxLayerElement::eHole); }
    FbxLayerElementVisibility *GetVisibility() const { return As<FbxLayerElementVisibility>(FbxLayerElement::eVisibility); }
    FbxLayerElementUserData *GetUserData() const { return As<FbxLayerElementUserData>(FbxLayerElement::eUserData); }
    FbxLayerElementUV *GetUVs(FbxLayerElement::EType channel = FbxLayerElement::eTextureDiffuse) const;

private:
    template <class T> T *As(FbxLayerElement::EType type) const { return static_cast<T *>(mElements[type]); }

    // Non-texture kinds by their type; texture kinds hold the UVs of that channel.
    std::array<FbxLayerElement *, FbxLayerElement::eTypeCount> mElements{};
};

} // namespace fbx
