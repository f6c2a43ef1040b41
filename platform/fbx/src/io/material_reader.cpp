// Materials, textures, their images, and selection nodes.
#include "io/scene_reader.hpp"

#include <fbx/document/base64.hpp>

namespace fbx::io {

namespace {

// Returns the first value of the child record `name` as text. The result is empty when the child
// is missing, has no value or holds something other than a string, so callers cannot tell these
// cases from an empty string in the file.
std::string childText(const doc::Record &r, const char *name)
{
    const doc::Record *c = r.child(name);
    const doc::Value *v = c ? c->valueAt(0) : nullptr;
    return v ? std::string(v->asString().value_or(std::string_view())) : std::string();
}

} // namespace

// Each setting changes only when its record is there with a value of the expected type; otherwise
// the material keeps what it had.
void ReadMaterial(SceneReader &, FbxSurfaceMaterial &material, const doc::Record &record)
{
    if (const doc::Record *model = record.child("ShadingModel"))
        if (const doc::Value *v = model->valueAt(0); v && v->asString())
            material.SetShadingModel(std::string(*v->asString()).c_str());
    if (const doc::Record *multi = record.child("MultiLayer"))
        if (const doc::Value *v = multi->valueAt(0); v && v->asInt())
            material.SetMultiLayer(*v->asInt() != 0);
}

void ReadFileTexture(SceneReader &, FbxFileTexture &texture, const doc::Record &record)
{
    texture.SetFileName(childText(record, "FileName").c_str());
    texture.SetRelativeFileName(childText(record, "RelativeFilename").c_str());
    // The writer's "None", like a missing record, matches neither branch, so the texture keeps the
    // alpha source it already had.
    const std::string alpha = childText(record, "Texture_Alpha_Source");
    if (alpha == "RGB_Intensity")
        texture.SetAlphaSource(FbxTexture::eRGBIntensity);
    else if (alpha == "Alpha_Black")
        texture.SetAlphaSource(FbxTexture::eBlack);
}

void ReadLayeredTexture(SceneReader &reader, FbxLayeredTexture &texture, const doc::Record &record)
{
    reader.ReadArray(record, "BlendModes", texture.BlendModes());
    reader.ReadArray(record, "Alphas", texture.Alphas());
}

void ReadVideo(SceneReader &reader, FbxVideo &video, const doc::Record &record)
{
    // The writer spells this "Filename"; the other spelling is tried only when the first yields no
    // text.
    std::string file = childText(record, "Filename");
    if (file.empty())
        file = childText(record, "FileName");
    video.SetFileName(file.c_str());
    video.SetRelativeFileName(childText(record, "RelativeFilename").c_str());
    const doc::Record *content = record.child("Content");
    if (!content)
        return;
    // Binary files hold the bytes; text files hold base64 pieces to join.
    std::string joined;
    // A raw value ends the search at once and discards any text joined before it. Text pieces are
    // joined before decoding because base64 works in groups of four characters, and a piece may
    // end inside a group.
    for (const doc::Value &v : content->values()) {
        if (v.type() == doc::ValueType::Raw) {
            video.SetContent(std::string(*v.asBytes()));
            return;
        }
        if (auto s = v.asString())
            joined += *s;
    }
    if (joined.empty())
        return;
    // Bad media costs only the content: the file names set above stay and the read goes on.
    if (auto bytes = doc::decodeBase64(joined))
        video.SetContent(std::move(*bytes));
    else
        reader.Warn(*content, "embedded media is not valid base64; ignored");
}

void ReadSelectionNode(SceneReader &reader, FbxSelectionNode &node, const doc::Record &record)
{
    // The position in this list is the index into mSubTypeSelectArray, and writeSelectionNode uses
    // the same order.
    const char *names[3] = {"VertexIndexArray", "EdgeIndexArray", "PolygonIndexArray"};
    for (int level = 0; level < 3; ++level) {
        const doc::Record *r = record.child(names[level]);
        if (!r)
            continue;
        auto &out = node.mSubTypeSelectArray[level].Items();
        // Written either as an array or as plain values.
        if (r->valueAt(0) && r->valueAt(0)->isArray()) {
            reader.ReadArray(record, names[level], out);
        } else {
            for (const doc::Value &v : r->values())
                if (auto i = v.asInt())
                    out.push_back(static_cast<int>(*i));
        }
        // Covers both forms read above: {3, -1, 7} becomes {3, 7}.
        std::erase_if(out, [](int i) { return i < 0; });
    }
    if (const doc::Record *inSet = record.child("IsTheNodeInSet"))
        if (const doc::Value *v = inSet->valueAt(0))
            node.mIsTheNodeInSet = v->asInt().value_or(0) != 0;
}

} // namespace fbx::io
