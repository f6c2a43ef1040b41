/*
 * Gives textures their default properties and keeps file names and per-layer blending for the
 * derived kinds. A layered texture takes its layers from its connected FbxTexture sources and
 * holds their blend modes and alphas in two arrays matched by index. Those arrays grow only when a
 * value is set, so they may be shorter than the list of layers, and the getters fill in defaults.
 */
#include <fbx/scene/fbx_texture.hpp>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxTexture, FbxObject)
FBX_OBJECT_CLASS_IMPL(FbxFileTexture, FbxTexture)
FBX_OBJECT_CLASS_IMPL(FbxLayeredTexture, FbxTexture)
FBX_OBJECT_CLASS_IMPL(FbxVideo, FbxObject)

FbxVideo *FbxFileTexture::GetVideo() const { return GetSrcObject<FbxVideo>(0); }

FbxTexture::FbxTexture()
{
    AddProperty("TextureTypeUse", FbxEnumDT, 0.0);
    AddProperty("Texture alpha", FbxDoubleDT, 1.0, 0, 0, 0, FbxPropertyFlags::eAnimatable);
    AddProperty("CurrentMappingType", FbxEnumDT, 0.0);
    AddProperty("WrapModeU", FbxEnumDT, 0.0);
    AddProperty("WrapModeV", FbxEnumDT, 0.0);
    AddProperty("UVSwap", FbxBoolDT, 0.0);
    AddProperty("PremultiplyAlpha", FbxBoolDT, 1.0);
    AddProperty("Translation", FbxDouble3DT, 0, 0, 0, 0, FbxPropertyFlags::eAnimatable);
    AddProperty("Rotation", FbxDouble3DT, 0, 0, 0, 0, FbxPropertyFlags::eAnimatable);
    // Scaling starts at 1 on each axis, where translation and rotation start at 0, so the default
    // transform changes nothing.
    AddProperty("Scaling", FbxDouble3DT, 1, 1, 1, 0, FbxPropertyFlags::eAnimatable);
    AddProperty("TextureRotationPivot", FbxDouble3DT, 0, 0, 0);
    AddProperty("TextureScalingPivot", FbxDouble3DT, 0, 0, 0);
    AddProperty("CurrentTextureBlendMode", FbxEnumDT, static_cast<double>(eAdditive));
    AddTextProperty("UVSet", "default");
}

void FbxTexture::SetWrapMode(EWrapMode u, EWrapMode v)
{
    FindProperty("WrapModeU").Set(static_cast<int>(u));
    FindProperty("WrapModeV").Set(static_cast<int>(v));
}

FbxFileTexture::FbxFileTexture()
{
    AddProperty("UseMaterial", FbxBoolDT, 0.0);
    AddProperty("UseMipMap", FbxBoolDT, 0.0);
}

bool FbxFileTexture::SetFileName(const char *name)
{
    // Null is stored as an empty name.
    mFileName = name ? name : "";
    return true;
}

bool FbxFileTexture::SetRelativeFileName(const char *name)
{
    mRelativeFileName = name ? name : "";
    return true;
}

bool FbxLayeredTexture::GetTextureBlendMode(int index, EBlendMode &mode) const
{
    if (index < 0 || index >= GetSrcObjectCount<FbxTexture>())
        return false;
    // A layer beyond the array has had no mode set and reads as eNormal. With three layers and
    // only index 1 set, the array holds two entries: index 0 was filled with eNormal and index 2
    // falls back to it.
    const int stored = index < static_cast<int>(mBlendModes.size()) ? mBlendModes[index] : eNormal;
    // A stored number outside the enum also reads as eNormal, so callers get a valid mode.
    mode = stored >= 0 && stored < eBlendModeCount ? static_cast<EBlendMode>(stored) : eNormal;
    return true;
}

bool FbxLayeredTexture::SetTextureBlendMode(int index, EBlendMode mode)
{
    // The limit is the number of connected textures, so a layer must be connected before its mode
    // can be set.
    if (index < 0 || index >= GetSrcObjectCount<FbxTexture>())
        return false;
    if (static_cast<int>(mBlendModes.size()) <= index)
        mBlendModes.resize(index + 1, eNormal);
    mBlendModes[index] = mode;
    return true;
}

bool FbxLayeredTexture::GetTextureAlpha(int index, double &alpha) const
{
    if (index < 0 || index >= GetSrcObjectCount<FbxTexture>())
        return false;
    alpha = index < static_cast<int>(mAlphas.size()) ? mAlphas[index] : 1.0;
    return true;
}

bool FbxLayeredTexture::SetTextureAlpha(int index, double alpha)
{
    if (index < 0 || index >= GetSrcObjectCount<FbxTexture>())
        return false;
    // Layers skipped over by the resize get alpha 1.0, the same value GetTextureAlpha gives for
    // those past the end.
    if (static_cast<int>(mAlphas.size()) <= index)
        mAlphas.resize(index + 1, 1.0);
    mAlphas[index] = alpha;
    return true;
}

} // namespace fbx
