// Textures of a material property: an image map under the material's mask, its clip, and a
// texture locator under the load's "TextureGroup". Layered textures are unfolded into their
// layers, each with the layer's own blend mode.
#include "fbx_loader.hpp"
#include "texture_files.hpp"

#include <zrsdk/global_cache.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

using namespace fbx;

namespace {

// Host blend codes by FBX layered-texture blend mode; -1 marks modes the host has no code for.
// Layered textures call back into texture loading for each layer: files may nest them without
// end, the stack may not.
constexpr std::size_t kMaxLayeredTextureDepth = 64;

// Indexed by the number of the mode, so entries must keep their places: mode 2 gives 6, mode 22
// gives 3, and mode 6 gives -1, which LoadLayeredTexture logs and turns into 0.
constexpr std::array<int32_t, 31> kLayerBlend = {0, 1, 6, 4, 0, 0, -1, 11, 14, -1, -1, 12, 7, 13, -1, -1,
                                                 9, 10, -1, -1, -1, -1, 3, -1, 2, 5, -1, -1, -1, -1, 8};

// Host blend code of a texture's own "CurrentTextureBlendMode".
int32_t TextureBlend(int mode)
{
    // Modes 1 to 3 give the same codes as the entries 1 to 3 of kLayerBlend; 0 and unknown modes
    // give 0.
    switch (mode) {
    case 1: return 1;   // additive
    case 2: return 6;   // modulate
    case 3: return 4;   // modulate 2
    default: return 0;
    }
}

// Host projection by FBX mapping type: spherical and cylindrical swap places.
int32_t Projection(int mappingType)
{
    // Types 1 and 4 to 6 keep their number, 2 and 3 are exchanged, and 0 or an unknown type gives
    // 0.
    switch (mappingType) {
    case 2: return 3;
    case 3: return 2;
    case 1:
    case 4:
    case 5:
    case 6: return mappingType;
    default: return 0;
    }
}

const char *AlphaSourceName(int source)
{
    switch (source) {
    case 0: return "None";
    case 1: return "RGB Intensity";
    case 2: return "Alpha Channel";
    default: return "";
    }
}

// Effects whose images hold data, not colour.
bool IsDataEffect(const char *effect)
{
    // The comparison is exact and respects case. LoadFileTexture uses the answer to set the colour
    // space of the clip.
    for (const char *data : {"bump", "normal", "displace", "vectorDisplace"})
        if (std::strcmp(effect, data) == 0)
            return true;
    return false;
}

// Answers an empty text instead of null, so the result can go straight to a "%s" of the log.
const char *NameOf(const CZrUser_Item &item)
{
    const char *name = nullptr;
    if (!item.IsSet() || ZR_FAILED(item.Name(&name)) || !name)
        return "";
    return name;
}

// The first UV set name of the meshes the material is used on, in connection order.
std::string FirstUvSetOfMaterial(const FbxSurfaceMaterial *material)
{
    // Nodes without a mesh and meshes without UVs are passed over; the result is empty when no
    // node qualifies.
    for (int i = 0; i < material->GetDstObjectCount<FbxNode>(); ++i) {
        const FbxNode *node = material->GetDstObject<FbxNode>(i);
        const FbxMesh *mesh = node ? node->GetMesh() : nullptr;
        if (mesh && mesh->GetElementUVCount() > 0)
            return mesh->GetElementUV(0)->GetName();
    }
    return {};
}

} // namespace

// A `blend` of -1 asks for the texture's own blend mode; any other value is a host code and is
// used as it is. Layered textures ignore `blend`, because each layer brings its own, and answer 0
// whatever became of the layers. A file texture answers -1 when a host item could not be created.
int32_t FbxLoader::LoadTexture(FbxSurfaceMaterial *material, FbxTexture *texture, const char *effect, int32_t blend)
{
    // The group is made by the first texture that needs it and then shared. Failure is only
    // logged: textures still load, their locators without this parent, and the next call tries
    // again while the group is unset.
    if (!textureGroup.IsSet()) {
        if (hostScene.NewItem("groupLocator", textureGroup))
            textureGroup.SetName("TextureGroup");
        else
            log.LogError("Failed to create texture group");
    }
    log.LogDetail("Creating texture (%s) fbxType:%s fxName:%s", texture->GetName(), texture->GetClassId().GetName(), effect);

    if (auto *layered = texture->As<FbxLayeredTexture>()) {
        LoadLayeredTexture(material, layered, effect);
        return 0;
    }
    if (auto *file = texture->As<FbxFileTexture>())
        return LoadFileTexture(material, file, effect, blend);
    return 0;
}

// Recursion runs through LoadTexture, and `openLayeredTextures` holds the layered textures still
// being unfolded, outermost first. Only those are refused, so one layered texture may still be
// used twice side by side.
void FbxLoader::LoadLayeredTexture(FbxSurfaceMaterial *material, FbxLayeredTexture *layered, const char *effect)
{
    // Connections may loop back; a layered texture inside itself would never end.
    if (std::find(openLayeredTextures.begin(), openLayeredTextures.end(), layered) != openLayeredTextures.end()) {
        log.LogWarning("Layered texture %s contains itself", layered->GetName());
        return;
    }
    // With 64 textures open the next one is refused, so 64 levels are unfolded and the 65th is
    // skipped.
    if (openLayeredTextures.size() >= kMaxLayeredTextureDepth) {
        log.LogWarning("Layered textures nested deeper than %d levels at %s; its layers are skipped",
                       static_cast<int>(kMaxLayeredTextureDepth), layered->GetName());
        return;
    }
    // Must be matched by the pop_back at the end. The loop therefore uses continue for a bad
    // layer; a return would leave this texture marked as open and later uses of it would be
    // refused.
    openLayeredTextures.push_back(layered);
    const int layers = layered->GetSrcObjectCount<FbxTexture>();
    log.LogDetail("   texture has %d layer(s)", layers);
    for (int i = 0; i < layers; ++i) {
        FbxObject *source = layered->GetSrcObject(i);
        FbxTexture *layer = source ? source->As<FbxTexture>() : nullptr;
        if (!layer) {
            log.LogWarning("Failed to obtain texture for layered texture %s at layer:%d", layered->GetName(), i);
            continue;
        }
        FbxLayeredTexture::EBlendMode mode = FbxLayeredTexture::eTranslucent;
        layered->GetTextureBlendMode(i, mode);
        // The range check comes before the table access, so a mode outside the 31 entries is
        // treated like an unsupported one.
        int32_t code = mode >= 0 && mode < static_cast<int>(kLayerBlend.size()) ? kLayerBlend[mode] : -1;
        if (code < 0) {
            log.LogDetail("FbxLayeredTexture blend mode not supported:%d", static_cast<int>(mode));
            // Must not stay -1: LoadTexture would pass it on and LoadFileTexture would take it as
            // a request for the texture's own mode.
            code = 0;
        }
        LoadTexture(material, layer, effect, code);
    }
    openLayeredTextures.pop_back();
}

// The image map is put under the builder's current item, so the material's mask must be current
// when this is called. A missing or unreadable image does not stop the work: map and locator are
// still made, to keep the texture's settings.
int32_t FbxLoader::LoadFileTexture(FbxSurfaceMaterial *material, FbxFileTexture *texture, const char *effect, int32_t blend)
{
    CZrUser_Item mask;
    builder.GetItem(mask);
    log.LogDetail("   material mask:%s", NameOf(mask));

    // `textureFolders` grows with each texture found, so the result can depend on load order: a
    // later file may turn up only in the folder of an earlier one.
    const TextureFile file =
        ResolveTextureFile(texture->GetFileName(), texture->GetRelativeFileName(), FolderOf(fileName), textureFolders);
    const FbxProperty uvSetProperty = texture->FindProperty("UVSet");
    const FbxString uvSet = uvSetProperty.IsValid() ? uvSetProperty.Get<FbxString>() : FbxString();
    log.LogDetail("   Texture path:\"%s\" uvset:%s", file.path.c_str(), uvSet.c_str());
    if (!file.found) {
        const char *name = texture->GetName();
        if (name && *name)
            log.LogWarning("Texture file not found: %s (texture %s)", file.path.c_str(), name);
        else
            log.LogWarning("Texture file not found: %s", file.path.c_str());
    }

    CZrUser_Item clip;
    // Tried even for a file that was not found, with the last candidate path.
    const bool imageFailed = !AddImageClip(file.path.c_str(), clip);
    if (file.found)
        textureFolders.Add(FolderOf(file.path));

    CZrUser_Item imageMap;
    if (!hostScene.NewItem("imageMap", imageMap)) {
        log.LogError("Failed to create image map");
        return -1;
    }
    imageMap.SetParent(mask.RawPointer());
    CZrUser_Texture layer(imageMap.RawPointer());
    // Without a clip the names keep the link to the FBX texture: "wood" gives a map "wood (Image)"
    // and a locator "wood (Image) (Texture)".
    if (imageFailed)
        imageMap.SetName((std::string(texture->GetName()) + " (Image)").c_str());
    else if (layer.IsSet())
        layer.SetImage(clip.RawPointer());
    if (layer.IsSet()) {
        layer.SetEffect(effect);
        const char *image = layer.ImageName();
        log.LogDetail("      Texture image:%s, alpha source:%s", image ? image : "",
                      AlphaSourceName(texture->GetAlphaSource()));
    }

    setupWrite.SetInteger(imageMap, "aa", 0);
    if (clip.IsSet() && IsDataEffect(effect))
        setupWrite.SetString(clip, "colorspace", "(none)");
    // ImageHasAlpha loads the image again, so it stands last, after the cheap tests. On success
    // "RGBA" replaces the effect set above.
    if (options.changeTextureEffect && !imageFailed && layer.IsSet() && std::strcmp(effect, "diffColor") == 0 &&
        ImageHasAlpha(file.path.c_str()))
        layer.SetEffect("RGBA");

    if (blend == -1)
        blend = TextureBlend(texture->GetBlendMode());
    if (!setupWrite.SetInteger(imageMap, "blend", blend))
        log.LogError("Failed to set blend mode for texture:%s", texture->GetName());
    setupWrite.SetDouble(imageMap, "opacity", texture->GetDefaultAlpha());

    CZrUser_Item locator;
    if (!hostScene.NewItem("txtrLocator", locator)) {
        log.LogError("Failed to create texture locator");
        return -1;
    }
    if (textureGroup.IsSet())
        locator.SetParent(textureGroup.RawPointer());
    if (layer.IsSet())
        layer.SetLocator(locator.RawPointer());
    if (imageFailed)
        locator.SetName((std::string(texture->GetName()) + " (Image) (Texture)").c_str());
    WriteTextureLocator(locator, material, texture);
    return 0;
}

bool FbxLoader::AddImageClip(const char *path, CZrUser_Item &clip)
{
    CZrUser_SceneClip clips(hostScene.RawPointer());
    if (!clips.IsSet()) {
        log.LogError("Failed to load image:%s", path);
        return false;
    }
    int32_t kind = 3;   // an image clip
    void *raw = nullptr;
    const ZrResult answer = clips.AddClip(path, &kind, nullptr, &raw);
    if (ZR_SUCCEEDED(answer))
        return clip.TakeFrom(raw);
    // A failed call may still hand over an object; no wrapper has taken it, so it is released by
    // hand.
    if (raw)
        ReleaseObject(raw);
    // These two are the host's own quiet refusals.
    if (answer != ZR_E_CLIP_SILENT && answer != ZR_E_ABORT)
        log.LogError("Failed to load image:%s", path);
    return false;
}

// Loads the image through the host's service just to test one bit of its format. Any failure
// counts as no alpha, and the effect then stays as it was.
bool FbxLoader::ImageHasAlpha(const char *path)
{
    auto *service = GetGlobalService<vt_IZrImageService>();
    void *raw = nullptr;
    if (!service || ZR_FAILED((*service)->Load(service, &raw, path)))
        return false;
    CZrUser_Image image;
    return image.TakeFrom(raw) && (image.Format() & 4u) != 0;
}

void FbxLoader::WriteTextureLocator(const CZrUser_Item &locator, const FbxSurfaceMaterial *material, const FbxTexture *texture)
{
    const int mapping = texture->GetMappingType();
    setupWrite.SetInteger(locator, "projType", Projection(mapping));
    if (mapping == FbxTexture::eUV) {
        const FbxProperty uvSet = texture->FindProperty("UVSet");
        if (uvSet.IsValid()) {
            const FbxString name = uvSet.Get<FbxString>();
            // The temporary string from FirstUvSetOfMaterial lives until the end of this
            // statement, so its c_str() is valid for the call but must not be kept.
            setupWrite.SetString(locator, "uvMap", name.empty() ? FirstUvSetOfMaterial(material).c_str() : name.c_str());
        }
    }
    setupWrite.SetInteger(locator, "projAxis", static_cast<int32_t>(texture->GetPlanarMappingNormal()));
    setupWrite.SetInteger(locator, "tileU", texture->GetWrapModeU() == FbxTexture::eClamp ? 0 : 1);
    setupWrite.SetInteger(locator, "tileV", texture->GetWrapModeV() == FbxTexture::eClamp ? 0 : 1);

    setupWrite.SetDouble(locator, "wrapU", texture->GetScaleU());
    setupWrite.SetDouble(locator, "wrapV", texture->GetScaleV());
    // The translation goes into the third column, and the loop below fills the first two columns
    // of all three rows; "m22" is not written here.
    setupWrite.SetDouble(locator, "m02", texture->GetTranslationU());
    setupWrite.SetDouble(locator, "m12", texture->GetTranslationV());
    FbxAMatrix rotation;
    // W changes sign on the way: a W rotation of 30 degrees enters as -30. With U and V at 0,
    // "m00" and "m11" both become about 0.866.
    rotation.SetR(FbxVector4(texture->GetRotationU(), texture->GetRotationV(), -texture->GetRotationW()));
    const char *names[3][2] = {{"m00", "m01"}, {"m10", "m11"}, {"m20", "m21"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            setupWrite.SetDouble(locator, names[r][c], rotation.Get(r, c));
}
