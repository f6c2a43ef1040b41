// Materials, file textures with their images (Video) and layered textures.
#include "export_context.hpp"

#include <fbx/scene/fbx_surface_material.hpp>
#include <fbx/scene/fbx_texture.hpp>


namespace fbx::exporting {

namespace {

using doc::Record;
using doc::Value;

// Written as records of their own, not as properties.
constexpr std::string_view kMaterialRecords[] = {FbxSurfaceMaterial::sShadingModel, FbxSurfaceMaterial::sMultiLayer};

// Shading model and multi-layer flag go out as records, and kMaterialRecords keeps them out of the
// property list so that neither is stored twice. The template is still passed to addObject, though
// not to addProperties.
void writeMaterial(ExportContext &ctx, const FbxSurfaceMaterial &material)
{
    // The shading model is written as the scene spells it; readers that match it case-sensitively
    // then miss the template, so every property is written.
    Record &rec = ctx.addObject(material, "Material", "Material", "", "Material", ctx.templateFor(material));
    rec.add("Version", {Value::int32(102)});
    rec.add("ShadingModel", {Value::string(material.GetShadingModel())});
    rec.add("MultiLayer", {Value::int32(material.GetMultiLayer() ? 1 : 0)});
    ctx.addProperties(rec, material, nullptr, kMaterialRecords);
}

// Sources without a case of their own are written as "None". The spellings are those of the file
// and don't follow the enumerator names.
const char *alphaSourceName(FbxTexture::EAlphaSource source)
{
    switch (source) {
    case FbxTexture::eRGBIntensity: return "RGB_Intensity";
    case FbxTexture::eBlack: return "Alpha_Black";
    default: return "None";
    }
}

void writeVideo(ExportContext &ctx, const FbxVideo &video)
{
    Record &rec = ctx.addObject(video, "Video", "Video", "Clip");
    rec.add("Type", {Value::string("Clip")});
    ctx.addProperties(rec, video, nullptr);
    // A constant, not read from the video.
    rec.add("UseMipMap", {Value::int32(0)});
    rec.add("Filename", {Value::string(video.GetFileName())});
    rec.add("RelativeFilename", {Value::string(video.GetRelativeFileName())});
    // Content appears only when the video carries its image data. Otherwise the file holds just
    // the two paths.
    if (!video.GetContent().empty())
        rec.add("Content", {Value::raw(video.GetContent())});
}

void writeFileTexture(ExportContext &ctx, const FbxFileTexture &texture)
{
    // The same template goes to addObject and addProperties. Properties are judged against it, so
    // the object has to be registered with the one that was used for the comparison.
    const FbxObject *base = ctx.templateFor(texture);
    Record &rec = ctx.addObject(texture, "Texture", "Texture", "", "Texture", base);
    rec.add("Type", {Value::string("TextureVideoClip")});
    rec.add("Version", {Value::int32(202)});
    rec.add("TextureName", {Value::string(objectName(texture, "Texture"))});
    ctx.addProperties(rec, texture, base);
    // The video is referred to by name, so it is named only if it is exported too. Otherwise Media
    // would point at an object that the file does not contain.
    if (const FbxVideo *video = texture.GetVideo(); video && ctx.isExported(video))
        rec.add("Media", {Value::string(objectName(*video, "Video"))});
    // Spelled with a capital N here but as "Filename" in the Video record. They are separate keys,
    // so the spelling must not be unified.
    rec.add("FileName", {Value::string(texture.GetFileName())});
    rec.add("RelativeFilename", {Value::string(texture.GetRelativeFileName())});
    // Fixed identity values: no shift and a scale of 1. They are not taken from the texture, and
    // neither is the zero cropping below.
    rec.add("ModelUVTranslation", {Value::float64(0), Value::float64(0)});
    rec.add("ModelUVScaling", {Value::float64(1), Value::float64(1)});
    rec.add("Texture_Alpha_Source", {Value::string(alphaSourceName(texture.GetAlphaSource()))});
    rec.add("Cropping", {Value::int32(0), Value::int32(0), Value::int32(0), Value::int32(0)});
}

void writeLayeredTexture(ExportContext &ctx, const FbxLayeredTexture &texture)
{
    const FbxObject *base = ctx.templateFor(texture);
    Record &rec = ctx.addObject(texture, "LayeredTexture", "LayeredTexture", "", "LayeredTexture", base);
    rec.add("LayeredTexture", {Value::int32(101)});
    ctx.addProperties(rec, texture, base);
    // Both arrays are sized by the number of connected textures, and entry i describes the i-th of
    // them. Two layers give two blend modes and two alphas, and no layers give two empty lists.
    const int layers = texture.GetSrcObjectCount<FbxTexture>();
    std::vector<int> modes(static_cast<std::size_t>(layers));
    std::vector<double> alphas(static_cast<std::size_t>(layers));
    for (int i = 0; i < layers; ++i) {
        // Set before the getters run, so a getter that leaves its argument alone yields a normal,
        // fully opaque layer instead of an undefined value.
        FbxLayeredTexture::EBlendMode mode = FbxLayeredTexture::eNormal;
        double alpha = 1.0;
        texture.GetTextureBlendMode(i, mode);
        texture.GetTextureAlpha(i, alpha);
        modes[static_cast<std::size_t>(i)] = mode;
        alphas[static_cast<std::size_t>(i)] = alpha;
    }
    addArray(rec, "BlendModes", modes);
    addArray(rec, "Alphas", alphas);
}

} // namespace

// Each object is written by the first branch that fits. False means that nothing was written and
// the object is of another kind.
bool writeMaterialObject(ExportContext &ctx, const FbxObject &o)
{
    if (const auto *m = o.As<FbxSurfaceMaterial>())
        writeMaterial(ctx, *m);
    else if (const auto *file = o.As<FbxFileTexture>())
        writeFileTexture(ctx, *file);
    else if (const auto *layered = o.As<FbxLayeredTexture>())
        writeLayeredTexture(ctx, *layered);
    else if (const auto *video = o.As<FbxVideo>())
        writeVideo(ctx, *video);
    else
        return false;
    return true;
}

} // namespace fbx::exporting
