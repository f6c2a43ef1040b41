// Textures of the materials export: an image map as an FBX file texture with its image, UV set,
// alpha, blend mode, projection, tiling and UV transform.
#include "fbx_saver.hpp"

using namespace fbx;

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// The host's normal blend is FBX "over" when fully opaque, else translucent.
FbxTexture::EBlendMode BlendModeOf(int32_t blend, double alpha, bool &supported)
{
    supported = true;
    switch (blend) {
    case 0: return alpha == 1.0 ? FbxTexture::eOver : FbxTexture::eTranslucent;
    case 1: return FbxTexture::eAdditive;
    case 6: return FbxTexture::eModulate;
    case 4: return FbxTexture::eModulate2;
    default: supported = false; return FbxTexture::eOver;
    }
}

// Host projections to FBX mapping types: spherical and cylindrical swap places.
FbxTexture::EMappingType MappingOf(int32_t projection)
{
    switch (projection) {
    case 1: return FbxTexture::ePlanar;
    case 2: return FbxTexture::eCylindrical;
    case 3: return FbxTexture::eSpherical;
    case 4: return FbxTexture::eBox;
    case 5: return FbxTexture::eFace;
    case 6: return FbxTexture::eUV;
    default: return FbxTexture::eNull;
    }
}

} // namespace

FbxFileTexture *FbxSaver::CreateTexture(const CZrUser_Item &imageMap)
{
    // Made once per layer: names need not be unique, and layers of one name can hold other images.
    if (const auto made = texturesByItem.find(imageMap.RawPointer()); made != texturesByItem.end())
        return made->second;
    const std::string name = NameOf(imageMap.RawPointer());
    CZrUser_Texture layer(imageMap.RawPointer());
    if (!layer.IsSet())
        return nullptr;
    const char *file = layer.ImageName();
    if (!file)
        return nullptr;

    CZrUser_Item locator;
    void *rawLocator = nullptr;
    if (ZR_SUCCEEDED(layer.Locator(&rawLocator)) && rawLocator)
        locator.TakeFrom(rawLocator);
    const std::string uvMap = locator.IsSet() ? ReadTextChannel(locator, "uvMap", editRead) : std::string();
    const std::string texLoc = locator.IsSet() ? NameOf(locator.RawPointer()) : std::string();
    log.LogDetail("      imageMap:%s file:%s uvmap:%s", name.c_str(), file, uvMap.c_str());
    log.LogDetail("      Creating texture:%s texLoc:%s", name.c_str(), texLoc.c_str());

    FbxFileTexture *texture = FbxFileTexture::Create(fbxManager, name.c_str());
    texture->SetFileName(file);
    // Some readers take only the relative name; the image as the host names it is right from
    // wherever the file is read on this machine.
    texture->SetRelativeFileName(file);
    texture->SetTextureUse(FbxTexture::eStandard);
    texture->SetMaterialUse(FbxFileTexture::eModelMaterial);

    double alpha = 0.0;
    ReadChannel(imageMap, "opacity", alpha);
    texture->SetDefaultAlpha(alpha);
    int32_t blend = 0;
    ReadChannel(imageMap, "blend", blend);
    bool supported = true;
    const FbxTexture::EBlendMode mode = BlendModeOf(blend, alpha, supported);
    if (!supported)
        log.LogWarning("Unsupported blend mode for texture:%s", name.c_str());
    texture->SetBlendMode(mode);

    int32_t projection = 0, axis = -1;
    if (ZR_FAILED(layer.ProjectionType(0.0, &projection)))
        projection = 0;
    const FbxTexture::EMappingType mapping = MappingOf(projection);
    if (mapping == FbxTexture::eUV)
        texture->FindProperty("UVSet").Set(FbxString(uvMap.c_str()));
    // Axes past Z have no FBX normal; they keep the default.
    if (ZR_SUCCEEDED(layer.ProjectionAxis(0.0, &axis)) && axis >= 0 && axis <= 2)
        texture->SetPlanarMappingNormal(static_cast<FbxTexture::EPlanarMappingNormal>(axis));
    texture->SetMappingType(mapping);
    texture->SetSwapUV(false);

    if (locator.IsSet())
        SetTextureTransform(texture, locator);
    texturesByItem[imageMap.RawPointer()] = texture;
    return texture;
}

void FbxSaver::SetTextureTransform(FbxFileTexture *texture, const CZrUser_Item &locator)
{
    int32_t tileU = 0, tileV = 0;
    ReadChannel(locator, "tileU", tileU);
    ReadChannel(locator, "tileV", tileV);
    // The import reads a clamped texture as tiling 0, so 0 is written as clamped, like 3.
    const auto wrap = [](int32_t tile) {
        return static_cast<int>(tile == 0 || tile == 3 ? FbxTexture::eClamp : FbxTexture::eRepeat);
    };
    texture->FindProperty("WrapModeU").Set(wrap(tileU));
    texture->FindProperty("WrapModeV").Set(wrap(tileV));
    log.LogDetail("       tileU:%d tileV:%d", tileU, tileV);

    const auto read = [&](const char *name) {
        double value = 0.0;
        ReadChannel(locator, name, value);
        return value;
    };
    const double m02 = read("m02"), m12 = read("m12"), wrapU = read("wrapU"), wrapV = read("wrapV");
    const double uvRotation = read("uvRotation");
    FbxAMatrix m;
    const char *names[3][2] = {{"m00", "m01"}, {"m10", "m11"}, {"m20", "m21"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            m[r][c] = read(names[r][c]);
    // A NaN angle still turns the matrix.
    if (!(uvRotation == 0.0)) {
        FbxAMatrix turn;
        turn.SetR(FbxVector4(0.0, 0.0, uvRotation * kRadiansToDegrees));
        m = m * turn;
    }
    // The import turns the file's W angle the other way into the matrix; undo that here.
    const FbxVector4 rotation = m.GetR();
    texture->SetTranslation(m02, m12);
    texture->SetRotation(rotation[0], rotation[1], -rotation[2]);
    texture->SetScale(wrapU, wrapV);
}
