// Surface materials: a mask tagged with the material's name and an "advancedMaterial" below
// it, its colours and amounts from the FBX properties, then the textures of its properties.
#include "fbx_loader.hpp"
#include "../material_effects.hpp"

#include <cmath>

using namespace fbx;

// Creates the items for the scene's materials, one LoadMaterial call each, unless the user turned
// materials off.
void FbxLoader::LoadMaterials()
{
    if (!options.loadMaterials) {
        log.LogInfo("Skipped loading materials by user preference");
        return;
    }
    log.LogInfo("Loading materials");
    const int count = fbxScene->GetMaterialCount();
    log.LogDetail("Materials:%d", count);
    // Both hold state from texture loading, so they are emptied before the first material of this
    // load.
    textureFolders.Clear();
    openLayeredTextures.clear();
    // Runs from the last material to the first, so the builder receives them in reverse file
    // order.
    for (int i = count - 1; i >= 0; --i)
        if (FbxSurfaceMaterial *material = fbxScene->GetMaterial(i))
            LoadMaterial(material);
}

// Relies on the builder's current selection: channel writes after AddMaterial go to the item it
// leaves selected, and the mask is selected again only when those are done.
StageStatus FbxLoader::LoadMaterial(FbxSurfaceMaterial *material)
{
    const char *name = material->GetName();
    if (!name || !*name)
        name = "Material";
    log.LogInfo("Creating material:\"%s\"", name);
    const uint32_t mask = builder.AddMaterial(name);
    builder.SetChannelBool("dblSided", false);

    // The table pairs each FBX property with a channel and says whether it is a colour or a single
    // number. A property the material lacks leaves its channel as the builder made it.
    for (const MaterialChannel &row : kMaterialChannels) {
        const FbxProperty property = material->FindProperty(row.property);
        if (!property.IsValid())
            continue;
        if (row.colour) {
            const FbxDouble3 colour = property.Get<FbxDouble3>();
            const double rgb[3] = {colour[0], colour[1], colour[2]};
            builder.SetChannelRGB(row.channel, rgb);
        } else {
            builder.SetChannelFloat(row.channel, property.Get<double>());
        }
    }
    LoadTransparency(material);
    const FbxProperty shininess = material->FindProperty("ShininessExponent");
    if (shininess.IsValid())
        builder.SetRoughness(shininess.Get<double>());

    // Must come before the mask is selected, or objectItems would map the material to the mask and
    // the user properties would land there.
    CZrUser_Item item;
    if (builder.GetItem(item)) {
        objectItems[material] = item.RawPointer();
        LoadUserProperties(item, material);
    }
    builder.SelectItem(mask);

    for (const MaterialEffect &row : kMaterialEffects) {
        const FbxProperty property = material->FindProperty(row.property);
        // Only the first texture connected to a property is loaded here.
        if (property.IsValid() && property.GetSrcObjectCount<FbxTexture>() > 0)
            LoadTexture(material, property.GetSrcObject<FbxTexture>(0), row.effect, -1);
    }
    return StageStatus::Done;
}

// Writes the transparency amount and tint, and needs both properties; if either is absent, neither
// channel is touched.
void FbxLoader::LoadTransparency(const FbxSurfaceMaterial *material)
{
    const FbxProperty factor = material->FindProperty("TransparencyFactor");
    const FbxProperty colour = material->FindProperty("TransparentColor");
    if (!factor.IsValid() || !colour.IsValid())
        return;
    double amount = factor.Get<double>();
    const FbxDouble3 stored = colour.Get<FbxDouble3>();
    double rgb[3] = {stored[0], stored[1], stored[2]};
    const int textures = colour.GetSrcObjectCount<FbxTexture>();
    log.LogDetail("   TranspFactor:%f", amount);
    log.LogDetail("   TranspColor:%f %f %f", rgb[0], rgb[1], rgb[2]);
    log.LogDetail("   Tex count:%d", textures);
    // The red component replaces the factor first and inversion follows. A red of 0.8 gives 0.8,
    // or 0.2 when inverted. Both must precede the whitening below, which would otherwise turn the
    // amount into 1.
    if (options.useMatTranColAsTranAmt)
        amount = rgb[0];
    if (options.invertMatTranAmt)
        amount = 1.0 - amount;
    // A texture on the colour decides the tint, so the colour only passes it through.
    if (textures != 0)
        rgb[0] = rgb[1] = rgb[2] = 1.0;
    builder.SetChannelFloat("tranAmt", amount);
    // With an amount of practically zero the tint would have no visible effect, so its channel is
    // left alone.
    if (std::fabs(amount) > 1e-6)
        builder.SetChannelRGB("tranCol", rgb);
}
