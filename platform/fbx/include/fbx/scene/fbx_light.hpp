// Light attribute: type, colour, intensity, cone, decay and area shape as properties.
//
//   light->FindProperty("LightType").Get<int>() == fbx::FbxLight::eSpot
#pragma once

#include <fbx/scene/fbx_node_attribute.hpp>

namespace fbx {

class FbxLight : public FbxNodeAttribute
{
    FBX_OBJECT_CLASS(FbxLight, FbxNodeAttribute)
public:
    enum EType { ePoint, eDirectional, eSpot, eArea, eVolume };
    enum EDecayType { eNone, eLinear, eQuadratic, eCubic };
    enum EAreaLightShape { eRectangle, eSphere };

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eLight; }

private:
    FbxLight();
    std::span<const FbxClassProperty> ClassProperties() const override;
};

} // namespace fbx
