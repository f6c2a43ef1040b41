// Textures: the common texture properties, file textures and layered textures.
//
//   auto *file = fbx::FbxFileTexture::Create(manager, "wood");
//   file->SetFileName("/maps/wood.png");  file->GetRelativeFileName();
//   file->GetBlendMode();  file->GetWrapModeU();  file->GetMappingType();
//   layered->GetSrcObjectCount<fbx::FbxTexture>();   // layers in connection order
//   layered->GetTextureBlendMode(i, mode);
#pragma once

#include <fbx/scene/fbx_object.hpp>

namespace fbx {

class FbxVideo;

// Most settings are properties found by name, with enums stored as int, so they can also be
// reached through FindProperty. The planar normal and the alpha source are plain members and can
// be reached only through their accessors.
class FbxTexture : public FbxObject
{
    FBX_OBJECT_CLASS(FbxTexture, FbxObject)
public:
    enum EUnifiedMappingType { eUMT_UV, eUMT_XY, eUMT_YZ, eUMT_XZ, eUMT_SPHERICAL, eUMT_CYLINDRICAL, eUMT_ENVIRONMENT, eUMT_PROJECTION };
    enum ETextureUse { eStandard, eShadowMap, eLightMap, eSphericalReflectionMap, eSphereReflectionMap, eBumpNormalMap };
    // The position of an enumerator is the number stored in "CurrentMappingType": ePlanar is 1 and
    // eUV is 6. Inserting or reordering entries would change the meaning of values already stored.
    enum EMappingType { eNull, ePlanar, eSpherical, eCylindrical, eBox, eFace, eUV, eEnvironment };
    enum EPlanarMappingNormal { ePlanarNormalX, ePlanarNormalY, ePlanarNormalZ };
    enum EWrapMode { eRepeat, eClamp };
    // Stored by position as well, from eTranslucent as 0 to eOver as 4.
    enum EBlendMode { eTranslucent, eAdditive, eModulate, eModulate2, eOver };
    enum EAlphaSource { eNone, eRGBIntensity, eBlack };

    void SetTextureUse(ETextureUse use) { FindProperty("TextureTypeUse").Set(static_cast<int>(use)); }
    ETextureUse GetTextureUse() const { return static_cast<ETextureUse>(FindProperty("TextureTypeUse").Get<int>()); }
    void SetMappingType(EMappingType type) { FindProperty("CurrentMappingType").Set(static_cast<int>(type)); }
    // The stored int is cast without a range check, so a property holding 12 comes back as a value
    // that matches no enumerator. A switch over the result needs a default case.
    EMappingType GetMappingType() const { return static_cast<EMappingType>(FindProperty("CurrentMappingType").Get<int>()); }
    void SetPlanarMappingNormal(EPlanarMappingNormal normal) { mPlanarNormal = normal; }
    EPlanarMappingNormal GetPlanarMappingNormal() const { return mPlanarNormal; }
    void SetWrapMode(EWrapMode u, EWrapMode v);
    EWrapMode GetWrapModeU() const { return static_cast<EWrapMode>(FindProperty("WrapModeU").Get<int>()); }
    EWrapMode GetWrapModeV() const { return static_cast<EWrapMode>(FindProperty("WrapModeV").Get<int>()); }
    void SetBlendMode(EBlendMode mode) { FindProperty("CurrentTextureBlendMode").Set(static_cast<int>(mode)); }
    EBlendMode GetBlendMode() const { return static_cast<EBlendMode>(FindProperty("CurrentTextureBlendMode").Get<int>()); }
    // The property name has a space and a lower-case "alpha", and must be spelled exactly so to be
    // found.
    void SetDefaultAlpha(double alpha) { FindProperty("Texture alpha").Set(alpha); }
    double GetDefaultAlpha() const { return FindProperty("Texture alpha").Get<double>(); }
    void SetAlphaSource(EAlphaSource source) { mAlphaSource = source; }
    EAlphaSource GetAlphaSource() const { return mAlphaSource; }
    void SetSwapUV(bool swap) { FindProperty("UVSwap").Set(swap); }
    bool GetSwapUV() const { return FindProperty("UVSwap").Get<bool>(); }

    // The property holds three components but only two are given, so the third is overwritten with
    // 0: (0.5, 0.25) is stored as (0.5, 0.25, 0).
    void SetTranslation(double u, double v) { FindProperty("Translation").Set(FbxDouble3(u, v, 0)); }
    // Leaving out w resets that angle to 0; it does not keep the earlier one.
    void SetRotation(double u, double v, double w = 0.0) { FindProperty("Rotation").Set(FbxDouble3(u, v, w)); }
    // The unused third factor is written as 1, which leaves that axis unscaled, where 0 would
    // flatten it.
    void SetScale(double u, double v) { FindProperty("Scaling").Set(FbxDouble3(u, v, 1)); }
    double GetTranslationU() const { return FindProperty("Translation").Get<FbxDouble3>()[0]; }
    double GetTranslationV() const { return FindProperty("Translation").Get<FbxDouble3>()[1]; }
    double GetRotationU() const { return FindProperty("Rotation").Get<FbxDouble3>()[0]; }
    double GetRotationV() const { return FindProperty("Rotation").Get<FbxDouble3>()[1]; }
    double GetRotationW() const { return FindProperty("Rotation").Get<FbxDouble3>()[2]; }
    double GetScaleU() const { return FindProperty("Scaling").Get<FbxDouble3>()[0]; }
    double GetScaleV() const { return FindProperty("Scaling").Get<FbxDouble3>()[1]; }

protected:
    FbxTexture();

private:
    EPlanarMappingNormal mPlanarNormal = ePlanarNormalZ;
    EAlphaSource mAlphaSource = eNone;
};

class FbxFileTexture : public FbxTexture
{
    FBX_OBJECT_CLASS(FbxFileTexture, FbxTexture)
public:
    enum EMaterialUse { eModelMaterial, eDefaultMaterial };

    bool SetFileName(const char *name);
    // The pointer leads into the member string, so it must not be kept past a change of the name
    // or the end of the texture.
    const char *GetFileName() const { return mFileName.c_str(); }
    bool SetRelativeFileName(const char *name);
    const char *GetRelativeFileName() const { return mRelativeFileName.c_str(); }
    // The two choices are stored as a bool, true for eDefaultMaterial and false for
    // eModelMaterial, and the getter maps them back. A third enumerator would not fit this
    // property.
    void SetMaterialUse(EMaterialUse use) { FindProperty("UseMaterial").Set(use == eDefaultMaterial); }
    EMaterialUse GetMaterialUse() const
    {
        return FindProperty("UseMaterial").Get<bool>() ? eDefaultMaterial : eModelMaterial;
    }
    // The image connected to the texture (embedded bytes live there), or null.
    FbxVideo *GetVideo() const;

protected:
    FbxFileTexture();

private:
    std::string mFileName;
    std::string mRelativeFileName;
};

// Adds a blend mode and an alpha for each connected layer, kept in two lists beside the
// connections. They are separate from the blend mode and default alpha inherited from the base,
// which describe this texture itself.
class FbxLayeredTexture : public FbxTexture
{
    FBX_OBJECT_CLASS(FbxLayeredTexture, FbxTexture)
public:
    // Hides the shorter enum of the same name in the base, which the inherited GetBlendMode still
    // returns. The first five entries agree in both, so 0 to 4 mean the same; eNormal is 5 here
    // and has no counterpart there. eBlendModeCount is 31, the number of modes, and not a mode.
    enum EBlendMode {
        eTranslucent, eAdditive, eModulate, eModulate2, eOver, eNormal, eDissolve, eDarken,
        eColorBurn, eLinearBurn, eDarkerColor, eLighten, eScreen, eColorDodge, eLinearDodge,
        eLighterColor, eSoftLight, eHardLight, eVividLight, eLinearLight, ePinLight, eHardMix,
        eDifference, eExclusion, eSubtract, eDivide, eHue, eSaturation, eColor, eLuminosity,
        eOverlay, eBlendModeCount
    };

    // Blend mode and alpha of layer `index` (connection order); false outside the layers.
    bool GetTextureBlendMode(int index, EBlendMode &mode) const;
    bool SetTextureBlendMode(int index, EBlendMode mode);
    bool GetTextureAlpha(int index, double &alpha) const;
    bool SetTextureAlpha(int index, double alpha);

    // Hands out the list itself, so edits and resizing act on the texture directly and bypass the
    // index check of SetTextureBlendMode.
    std::vector<int> &BlendModes() { return mBlendModes; }
    std::vector<double> &Alphas() { return mAlphas; }

protected:
    FbxLayeredTexture() = default;
    // Each connection is a layer with its own blend mode and alpha.
    bool KeepsRepeatedSources() const override { return true; }

private:
    std::vector<int> mBlendModes;
    std::vector<double> mAlphas;
};

// The image a file texture shows: its file names and, when embedded, its bytes.
class FbxVideo : public FbxObject
{
    FBX_OBJECT_CLASS(FbxVideo, FbxObject)
public:
    // Null is stored as an empty name, since building a std::string from a null pointer is
    // undefined. The getter thus returns a valid pointer in either case.
    void SetFileName(const char *name) { mFileName = name ? name : ""; }
    const char *GetFileName() const { return mFileName.c_str(); }
    void SetRelativeFileName(const char *name) { mRelativeFileName = name ? name : ""; }
    const char *GetRelativeFileName() const { return mRelativeFileName.c_str(); }
    const std::string &GetContent() const { return mContent; }
    // Taken by value and then moved, so a caller that passes a temporary or uses std::move hands
    // over a large image without copying it.
    void SetContent(std::string bytes) { mContent = std::move(bytes); }

private:
    FbxVideo() = default;
    std::string mFileName;
    std::string mRelativeFileName;
    // Raw bytes, which may include zeros: take the length from size(), not from a C string
    // function.
    std::string mContent;
};

} // namespace fbx
