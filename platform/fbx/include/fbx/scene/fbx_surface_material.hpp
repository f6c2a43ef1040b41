// Surface materials: the plain material, Lambert and Phong, with the standard channel names.
//
//   auto *phong = fbx::FbxSurfacePhong::Create(manager, "Default");
//   phong->FindProperty(fbx::FbxSurfaceMaterial::sDiffuse).Get<fbx::FbxDouble3>();
//   phong->FindProperty(fbx::FbxSurfaceMaterial::sDiffuse).GetSrcObject<fbx::FbxTexture>(0);
//   material->GetShadingModel();     // "Lambert", "Phong" or the file's own text
#pragma once

#include <fbx/scene/fbx_object.hpp>

namespace fbx {

// Channel values are not members here: each constant is the name of a property, and the accessors
// look that property up on every call. A value set through FindProperty is therefore the same one
// the accessor returns.
class FbxSurfaceMaterial : public FbxObject
{
    FBX_OBJECT_CLASS(FbxSurfaceMaterial, FbxObject)
public:
    // These texts are lookup keys shared with files and templates, so changing a spelling makes
    // the lookup miss properties stored under the old name.
    static constexpr const char *sShadingModel = "ShadingModel";
    static constexpr const char *sMultiLayer = "MultiLayer";
    static constexpr const char *sEmissive = "EmissiveColor";
    static constexpr const char *sEmissiveFactor = "EmissiveFactor";
    static constexpr const char *sAmbient = "AmbientColor";
    static constexpr const char *sAmbientFactor = "AmbientFactor";
    static constexpr const char *sDiffuse = "DiffuseColor";
    static constexpr const char *sDiffuseFactor = "DiffuseFactor";
    static constexpr const char *sSpecular = "SpecularColor";
    static constexpr const char *sSpecularFactor = "SpecularFactor";
    // The text differs from the constant's name: the property is "ShininessExponent", and a lookup
    // of "Shininess" asks for another one.
    static constexpr const char *sShininess = "ShininessExponent";
    static constexpr const char *sBump = "Bump";
    static constexpr const char *sNormalMap = "NormalMap";
    static constexpr const char *sBumpFactor = "BumpFactor";
    static constexpr const char *sTransparentColor = "TransparentColor";
    static constexpr const char *sTransparencyFactor = "TransparencyFactor";
    static constexpr const char *sReflection = "ReflectionColor";
    static constexpr const char *sReflectionFactor = "ReflectionFactor";
    static constexpr const char *sDisplacementColor = "DisplacementColor";
    static constexpr const char *sDisplacementFactor = "DisplacementFactor";
    static constexpr const char *sVectorDisplacementColor = "VectorDisplacementColor";
    static constexpr const char *sVectorDisplacementFactor = "VectorDisplacementFactor";

    // "ShadingModel" and "MultiLayer" as properties, so templates and files can set them.
    const char *GetShadingModel() const;
    // The text is passed on as given, with no check against "Lambert" or "Phong", so readers of
    // the model must expect other names.
    void SetShadingModel(const char *model) { FindProperty(sShadingModel).Set(model); }
    bool GetMultiLayer() const { return FindProperty(sMultiLayer).Get<bool>(); }
    void SetMultiLayer(bool multi) { FindProperty(sMultiLayer).Set(multi); }

protected:
    FbxSurfaceMaterial();
};

// Phong derives from this class, so a cast to Lambert also succeeds for a Phong material. Code
// that treats the two differently has to test for Phong first.
class FbxSurfaceLambert : public FbxSurfaceMaterial
{
    FBX_OBJECT_CLASS(FbxSurfaceLambert, FbxSurfaceMaterial)
protected:
    FbxSurfaceLambert();
};

class FbxSurfacePhong : public FbxSurfaceLambert
{
    FBX_OBJECT_CLASS(FbxSurfacePhong, FbxSurfaceLambert)
protected:
    FbxSurfacePhong();
};

} // namespace fbx
