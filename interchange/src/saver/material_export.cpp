// Materials of the exported meshes: one FBX material per polygon material tag, from the first
// material layer under the tag's mask, with file textures on the properties that image maps
// drive. Game-engine layers are counted for the sidecar, not written here.
#include "fbx_saver.hpp"
#include "../material_effects.hpp"

#include <cmath>
#include <cstring>
#include <vector>

using namespace fbx;

namespace {

enum class LayerCategory { Null, Orvo, Unreal, Unity, Other };
enum class LayerKind { Null, Mask, Material, ImageMap, Other };

// One item of the shader tree, classified for the walk.
struct ShaderLayer {
    // Classification happens once, here, and the walk in CreateMaterial reads only the result. A
    // null object, or one the item wrapper does not accept, leaves valid false and the walk drops
    // it. The type tests run in a fixed order and the first match wins.
    ShaderLayer(FbxSaver &saver, void *object)
    {
        if (!object || !item.SetFrom(object))
            return;
        valid = true;
        name = saver.NameOf(item.RawPointer());
        int32_t enable = 1;
        if (saver.ReadChannel(item, "enable", enable))
            enabled = enable > 0;
        const auto is = [this](uint32_t type) { return type && item.IsA(type); };
        if (is(saver.typeMask)) {
            category = LayerCategory::Orvo, kind = LayerKind::Mask;
        } else if (is(saver.typeAdvancedMaterial)) {
            category = LayerCategory::Orvo, kind = LayerKind::Material;
        } else if (is(saver.typeUnityShader)) {
            category = LayerCategory::Unity, kind = LayerKind::Material;
        } else if (is(saver.typeUnrealShader)) {
            category = LayerCategory::Unreal, kind = LayerKind::Material;
        } else if (!is(saver.typeImageMap)) {
            category = LayerCategory::Orvo, kind = LayerKind::Other;
        } else {
            kind = LayerKind::ImageMap;
            effect = saver.ReadTextChannel(item, "effect", saver.editRead);
            // The FBX table is asked first, so an effect it knows is written as a texture even if
            // an engine table lists it too; likewise an effect in both engine tables counts as
            // Unity. An effect in no table keeps category Orvo with a null property, which sends
            // it to the special cases in the walk.
            property = EffectToFbxProperty(effect.c_str());
            if (property)
                category = LayerCategory::Orvo;
            else if (FindUnityEffect(effect.c_str()))
                category = LayerCategory::Unity;
            else if (FindUnrealEffect(effect.c_str()))
                category = LayerCategory::Unreal;
            else
                category = LayerCategory::Orvo;
        }
    }

    bool EffectIs(const char *text) const { return valid && text && effect == text; }

    CZrUser_Item item;
    std::string name;
    LayerCategory category = LayerCategory::Null;
    LayerKind kind = LayerKind::Null;
    bool valid = false;
    bool enabled = true;
    std::string effect;
    const char *property = nullptr;
};

// The text after the last path separator.
const char *FileNamePart(const char *path)
{
    // A null path gives an empty string. Otherwise the result points into the caller's text and
    // lives only as long as that does. Both slashes count: "a\b/c.txt" gives "c.txt", and a path
    // without a slash comes back whole.
    if (!path)
        return "";
    const char *name = path;
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

// Roughness 1 is a shininess of 4, roughness 0 of 4096.
double RoughnessToShininessExponent(double rough) { return std::pow(2.0, (1.0 - rough) * 10.0 + 2.0); }

} // namespace

// Makes the materials for the tags gathered by the mesh export, then hangs them on the nodes. The
// meshes must be built first, since they fill materialTags and nodeMaterials. The totals are
// reported between the two steps, when the masks have been walked.
void FbxSaver::CreateMaterials()
{
    if (!options.materials)
        return;
    log.LogDetail("Creating materials");
    pbrMaterialCount = 0;
    rgbaEffectsSkipped = 0;
    for (const std::string &tag : meshExport.materialTags)
        if (!CreateMaterial(tag))
            log.LogError("Failed to create material:%s", tag.c_str());

    if (pbrMaterialCount > 0) {
        if (options.pbrMaterials)
            log.LogDetail("%d PBR material(s) exported in %s", pbrMaterialCount, FileNamePart(sidecarPath));
        else
            log.LogWarning("%d PBR material(s) not exported. Use Export PBR materials option in FBX I/O preferences",
                           pbrMaterialCount);
    }
    // The counter also rises for RGBA layers that were converted, so the option has to be tested
    // here too.
    if (rgbaEffectsSkipped > 0 && !options.exportRgbaAsDiffCol)
        log.LogWarning("%d RGBA texture layer effects skipped. Use 'Export RGBA as Diffuse Color' option in FBX I/O "
                       "preferences",
                       rgbaEffectsSkipped);

    // Material index i of a node is tag i of its mesh, as the geometry wrote the polygons.
    for (const auto &[mesh, tags] : InCreationOrder(meshExport.nodeMaterials))
        for (int n = 0; n < mesh->GetNodeCount(); ++n) {
            FbxNode *node = mesh->GetNode(n);
            for (const std::string &tag : tags) {
                const auto found = materialsByTag.find(tag);
                node->AddMaterial(found != materialsByTag.end() ? found->second : nullptr);
                log.LogDetail("Added material: %s to node:%s", tag.c_str(), node->GetName());
            }
        }
}

FbxSurfaceMaterial *FbxSaver::CreateMaterial(const std::string &tag)
{
    // Each tag is converted once; meshes that share a tag share the material, and its mask is
    // neither walked nor counted again.
    if (const auto made = materialsByTag.find(tag); made != materialsByTag.end())
        return made->second;
    const auto mask = masksByTag.find(tag);
    if (mask == masksByTag.end()) {
        FbxSurfaceMaterial *material = nullptr;
        // Polygons can carry a tag that no mask selects. The tag Default then gets a Phong
        // material with its initial values, other tags a plain surface material, and both are
        // stored so that the lookup for the nodes finds them.
        if (tag == "Default") {
            log.LogDetail("Failed to find the poly mask tag:%s, using default material", tag.c_str());
            material = FbxSurfacePhong::Create(fbxManager, tag.c_str());
        } else {
            log.LogWarning("Failed to find the poly mask tag:%s, using empty material", tag.c_str());
            material = FbxSurfaceMaterial::Create(fbxManager, tag.c_str());
        }
        materialsByTag[tag] = material;
        return material;
    }

    CZrUser_Item maskItem;
    maskItem.SetFrom(mask->second);
    log.LogDetail("Found mask:%s ptag:%s ptype:%s", tag.c_str(), ReadTextChannel(maskItem, "ptag", setupRead).c_str(),
                  ReadTextChannel(maskItem, "ptyp", setupRead).c_str());

    // Depth first from the mask; a mask's children go on the stack in index order, so the last
    // child is met first.
    std::vector<HostItem> materials;
    // Keyed by FBX property name, so layers that drive the same property end up side by side for
    // ConnectTextures. Layers with equal keys keep the order in which they were inserted, which is
    // the order of the walk.
    std::multimap<std::string, HostItem> textureLayers;
    std::vector<ShaderLayer> stack;
    // Worked case: a mask with children A, B and C, where B is a mask with children D and E, is
    // walked as C, B, E, D, A, because B's children are pushed on top of the waiting A.
    stack.emplace_back(*this, mask->second);
    while (!stack.empty()) {
        // The layer is moved out before the pop because the Mask case pushes onto the same vector,
        // and a reference into it would not survive that.
        const ShaderLayer layer = std::move(stack.back());
        stack.pop_back();
        // A disabled layer does not render, so it is not written either.
        if (!layer.valid || !layer.enabled)
            continue;
        // Engine layers leave the walk before the kind is looked at, so an engine shader, though
        // its kind is Material, cannot become the source of the Phong values. Image maps with an
        // engine effect are counted here as well.
        if (layer.category == LayerCategory::Unity) {
            log.LogDetail("    Skipping Unity shader layer %s", layer.name.c_str());
            ++pbrMaterialCount;
            continue;
        }
        if (layer.category == LayerCategory::Unreal) {
            log.LogDetail("    Skipping Unreal shader layer %s", layer.name.c_str());
            ++pbrMaterialCount;
            continue;
        }
        switch (layer.kind) {
        case LayerKind::Mask: {
            int32_t count = 0;
            layer.item.SubCount(&count);
            for (int32_t i = 0; i < count; ++i) {
                void *child = nullptr;
                if (ZR_SUCCEEDED(layer.item.SubByIndex(i, &child)) && child) {
                    stack.emplace_back(*this, child);
                    ReleaseObject(child);
                }
            }
            break;
        }
        case LayerKind::Material: materials.push_back(layer.item.RawPointer()); break;
        case LayerKind::ImageMap:
            if (layer.property) {
                textureLayers.emplace(layer.property, layer.item.RawPointer());
            } else if (layer.EffectIs("layerMask")) {
                log.LogDetail("    Skipping layer mask %s", layer.name.c_str());
            } else if (layer.EffectIs("RGBA")) {
                if (options.exportRgbaAsDiffCol) {
                    log.LogDetail("    Converting RGBA layer effect to Duffuse Color for %s", layer.name.c_str());
                    // Filed under DiffuseColor, so together with another layer on that property it
                    // becomes part of a layered texture.
                    textureLayers.emplace("DiffuseColor", layer.item.RawPointer());
                } else {
                    log.LogDetail("    Skipping RGBA texture layer effect for %s", layer.name.c_str());
                }
                ++rgbaEffectsSkipped;
            } else {
                log.LogWarning("    Unsupported layer effect %s for %s", layer.effect.c_str(), layer.name.c_str());
            }
            break;
        default: break;
        }
    }

    FbxSurfaceMaterial *material = nullptr;
    if (materials.empty()) {
        material = FbxSurfaceMaterial::Create(fbxManager, tag.c_str());
        log.LogWarning("    Poly tag %s does not have material layer effect", tag.c_str());
    } else {
        FbxSurfacePhong *phong = FbxSurfacePhong::Create(fbxManager, tag.c_str());
        CZrUser_Item first;
        // The front entry is the first one met, which in a flat mask is the material nearest the
        // end of the child list. Further materials only cause the warning below.
        first.SetFrom(materials.front());
        SetPhongProperties(first, phong);
        if (materials.size() > 1)
            log.LogWarning("    Multiple material layers detected within poly tag %s", tag.c_str());
        material = phong;
    }
    materialsByTag[tag] = material;
    if (material)
        ConnectTextures(material, textureLayers);
    return material;
}

void FbxSaver::SetPhongProperties(const CZrUser_Item &item, FbxSurfacePhong *phong)
{
    // ChannelRGB and ChannelFloat take no item; they read from the saver's current one, so it has
    // to be set before the table is walked.
    SetItem(item.RawPointer());
    for (const MaterialChannel &row : kMaterialChannels) {
        FbxProperty property = phong->FindProperty(row.property);
        if (!property.IsValid())
            continue;
        if (row.colour) {
            double rgb[3];
            ChannelRGB(row.channel, rgb);
            property.Set(FbxDouble3(rgb[0], rgb[1], rgb[2]));
        } else {
            property.Set(ChannelFloat(row.channel));
        }
    }
    // If the amount cannot be read, both transparency properties keep what they have. With an
    // amount of 0 the factor is written and the colour is left alone.
    double transparency = 0.0;
    if (ReadChannel(item, "tranAmt", transparency, setupRead)) {
        phong->FindProperty("TransparencyFactor").Set(transparency);
        // A NaN amount still takes the colour.
        if (!(transparency == 0.0)) {
            double rgb[3];
            ChannelRGB("tranCol", rgb);
            if (FbxProperty colour = phong->FindProperty("TransparentColor"); colour.IsValid())
                colour.Set(FbxDouble3(rgb[0], rgb[1], rgb[2]));
        }
    }
    // This comes after the table, so a readable roughness has the last word on ShininessExponent.
    // A roughness of 0.5 gives 2 to the power 7, or 128, and each 0.1 more halves the value.
    double rough = 0.0;
    if (ReadChannel(item, "rough", rough, setupRead))
        phong->FindProperty("ShininessExponent").Set(RoughnessToShininessExponent(rough));

    CreateUserProperties(item, phong);
    animTargets.emplace(item.RawPointer(), phong);

    const auto colour = [phong](const char *name) { return phong->FindProperty(name).Get<FbxDouble3>(); };
    const auto amount = [phong](const char *name) { return phong->FindProperty(name).Get<double>(); };
    log.LogDetail("    Phong material %s properties:", NameOf(item.RawPointer()).c_str());
    const FbxDouble3 emissive = colour("EmissiveColor"), diffuse = colour("DiffuseColor"), specular = colour("SpecularColor");
    log.LogDetail("      emissive:%f %f %f", emissive[0], emissive[1], emissive[2]);
    log.LogDetail("      emissiveF:%f", amount("EmissiveFactor"));
    log.LogDetail("      diff:%f %f %f", diffuse[0], diffuse[1], diffuse[2]);
    log.LogDetail("      diffF:%f", amount("DiffuseFactor"));
    log.LogDetail("      spec:%f %f %f", specular[0], specular[1], specular[2]);
    log.LogDetail("      specF:%f", amount("SpecularFactor"));
    log.LogDetail("      shininess:%f", amount("ShininessExponent"));
}

// One texture per property, or a layered texture when several layers drive it.
void FbxSaver::ConnectTextures(FbxSurfaceMaterial *material, const std::multimap<std::string, HostItem> &layers)
{
    // Equal keys are neighbours in a multimap, so upper_bound gives the end of the group and each
    // pass handles one property. With two DiffuseColor layers and one NormalMap layer the loop
    // runs twice, for a layered texture and then a single one.
    for (auto group = layers.begin(); group != layers.end();) {
        const auto end = layers.upper_bound(group->first);
        FbxProperty property = material->FindProperty(group->first.c_str());
        if (!property.IsValid()) {
            group = end;
            continue;
        }
        const auto textureOf = [this](HostItem raw) {
            CZrUser_Item layer;
            layer.SetFrom(raw);
            // The saver's current item is moved to the layer before CreateTexture runs, since
            // channel reads without an item argument go to the current one.
            SetItem(raw);
            return CreateTexture(layer);
        };
        if (std::next(group) == end) {
            log.LogDetail("    Creating texture for property:%s (%s)", property.GetName(), group->first.c_str());
            if (FbxFileTexture *texture = textureOf(group->second))
                property.ConnectSrcObject(texture);
        } else {
            log.LogDetail("    Creating layered texture for property:%s (%s)", property.GetName(),
                          group->first.c_str());
            FbxLayeredTexture *layered = FbxLayeredTexture::Create(fbxScene, "");
            // Textures are connected in walk order, so in a flat mask the layer nearest the end of
            // the child list comes first. A layer that yields no texture is left out.
            for (auto layer = group; layer != end; ++layer)
                if (FbxFileTexture *texture = textureOf(layer->second))
                    layered->ConnectSrcObject(texture);
            property.ConnectSrcObject(layered);
        }
        group = end;
    }
}
