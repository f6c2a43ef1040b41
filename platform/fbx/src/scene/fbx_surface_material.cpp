/*
 * Sets up the default properties of surface materials in three levels, each adding to the one
 * below. Constructors run from base to derived, so a Phong material has the general and Lambert
 * properties before its own are added. The shading model is a text property that each level
 * overwrites, which makes it name the most derived class.
 */
#include <fbx/scene/fbx_surface_material.hpp>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxSurfaceMaterial, FbxObject)
FBX_OBJECT_CLASS_IMPL(FbxSurfaceLambert, FbxSurfaceMaterial)
FBX_OBJECT_CLASS_IMPL(FbxSurfacePhong, FbxSurfaceLambert)

using F = FbxPropertyFlags;

FbxSurfaceMaterial::FbxSurfaceMaterial()
{
    AddTextProperty(sShadingModel, "Unknown");
    AddProperty(sMultiLayer, FbxBoolDT, 0.0);
}

const char *FbxSurfaceMaterial::GetShadingModel() const
{
    // A missing property gives an empty string, so the caller need not test for null.
    const FbxPropertyData *d = FindProperty(sShadingModel).View();
    return d ? d->Text().c_str() : "";
}

FbxSurfaceLambert::FbxSurfaceLambert()
{
    // The base constructor has already added this property, so it is set here, not added again.
    // For a Phong material it goes from "Unknown" to "Lambert" to "Phong".
    FindProperty(sShadingModel).Set("Lambert");
    AddProperty(sEmissive, FbxColor3DT, 0, 0, 0, 0, F::eAnimatable);
    AddProperty(sEmissiveFactor, FbxDoubleDT, 1.0, 0, 0, 0, F::eAnimatable);
    AddProperty(sAmbient, FbxColor3DT, 0.2, 0.2, 0.2, 0, F::eAnimatable);
    AddProperty(sAmbientFactor, FbxDoubleDT, 1.0, 0, 0, 0, F::eAnimatable);
    // Diffuse starts at 0.8 grey and ambient at 0.2; the other colours added here start black.
    AddProperty(sDiffuse, FbxColor3DT, 0.8, 0.8, 0.8, 0, F::eAnimatable);
    AddProperty(sDiffuseFactor, FbxDoubleDT, 1.0, 0, 0, 0, F::eAnimatable);
    AddProperty(sNormalMap, FbxDouble3DT, 0, 0, 0, 0, F::eAnimatable);
    AddProperty(sBump, FbxDouble3DT, 0, 0, 0, 0, F::eAnimatable);
    AddProperty(sBumpFactor, FbxDoubleDT, 1.0, 0, 0, 0, F::eAnimatable);
    AddProperty(sTransparentColor, FbxColor3DT, 0, 0, 0, 0, F::eAnimatable);
    // Unlike the other factors in this constructor, which start at 1, this one starts at 0.
    AddProperty(sTransparencyFactor, FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty(sDisplacementColor, FbxColor3DT, 0, 0, 0, 0, F::eAnimatable);
    AddProperty(sDisplacementFactor, FbxDoubleDT, 1.0, 0, 0, 0, F::eAnimatable);
    AddProperty(sVectorDisplacementColor, FbxColor3DT, 0, 0, 0, 0, F::eAnimatable);
    AddProperty(sVectorDisplacementFactor, FbxDoubleDT, 1.0, 0, 0, 0, F::eAnimatable);
}

FbxSurfacePhong::FbxSurfacePhong()
{
    FindProperty(sShadingModel).Set("Phong");
    AddProperty(sSpecular, FbxColor3DT, 0.2, 0.2, 0.2, 0, F::eAnimatable);
    AddProperty(sSpecularFactor, FbxDoubleDT, 1.0, 0, 0, 0, F::eAnimatable);
    AddProperty(sShininess, FbxDoubleDT, 20.0, 0, 0, 0, F::eAnimatable);
    AddProperty(sReflection, FbxColor3DT, 0, 0, 0, 0, F::eAnimatable);
    AddProperty(sReflectionFactor, FbxDoubleDT, 1.0, 0, 0, 0, F::eAnimatable);
}

} // namespace fbx
