// Materials, image clips and image maps of the scene builder.
#include "scene_builder_data.hpp"

#include <zrsdk/global_cache.hpp>

#include <cmath>

namespace {

// Interfaces asked for by identifier text; the face is released on every way out.
template <class VT>
class CHeldFace {
public:
    CHeldFace() = default;
    // A copy would release the same face twice.
    CHeldFace(const CHeldFace &) = delete;
    CHeldFace &operator=(const CHeldFace &) = delete;
    ~CHeldFace()
    {
        if (m_face)
            ReleaseObject(m_face);
    }
    // Meant for an empty holder: a face already held would be overwritten without being released.
    bool Query(void *object, const char *iidText)
    {
        const ZrGuid *iid = LookupGuid(iidText);
        void *face = nullptr;
        if (!object || !iid || ZR_FAILED(ZrQueryInterface(object, iid, &face)) || !face)
            return false;
        m_face = static_cast<VT **>(face);
        return true;
    }
    VT **Get() const { return m_face; }
    // Takes over a reference the caller already owns, without adding one. Null is fine, since the
    // destructor tests for it.
    void Adopt(void *object) { m_face = static_cast<VT **>(object); }

private:
    VT **m_face = nullptr;
};

constexpr const char *kSceneClipId = "4340A8FC-F984-4E04-A4BB-83931A6335AF";
constexpr const char *kTextureId = "6376D941-9437-4cf8-B6EC-AB50791FE60F";
// The image clip kind the host expects from loaders.
constexpr int32_t kImageClipKind = 3;

} // namespace

uint32_t CZrSceneBuilder::AddMaterial(const char *polygonTag)
{
    if (!m_data)
        return 0;
    // The render item comes first, so a mask never has index 0; AddImageMap relies on this when it
    // reads a lastMask of 0 as no material yet.
    const uint32_t render = RenderItem();
    m_data->lastMask = AddItem("mask");
    SetParent(render);
    SetChannelString("ptag", polygonTag);
    // The material is left as the current item, so that channel calls such as SetRoughness reach
    // it, while the mask's index is what is returned.
    AddItem("advancedMaterial");
    SetParent(m_data->lastMask);
    return m_data->lastMask;
}

void CZrSceneBuilder::SetRoughness(double exponent)
{
    double rough = 1.0;
    // The constant is ln 2, so this is 1 - (log2(exponent) - 2) / 10: exponent 4 gives 1.0, 128
    // gives 0.5 and 4096 gives 0.0. Zero or a negative exponent has no logarithm and keeps 1.0.
    if (exponent > 0.0)
        rough = 1.0 - (std::log(exponent) / 0.6931471805599453 - 2.0) / 10.0;
    SetChannelFloat("rough", rough);
}

void CZrSceneBuilder::AddClip(const char *fileName)
{
    if (!Ready())
        return;
    CHeldFace<vt_IZrSceneClip> clips;
    if (!clips.Query(m_data->scene.RawPointer(), kSceneClipId))
        Fail(ZR_E_FAILED);
    int32_t kind = kImageClipKind;
    CHeldFace<vt_IZrUnknown> clip;
    void *raw = nullptr;
    (*clips.Get())->AddClip(clips.Get(), fileName, &kind, nullptr, &raw);
    // Adopted only so that the reference is released on return.
    clip.Adopt(raw);
}

uint32_t CZrSceneBuilder::AddImageMap(const char *fileName, const char *effect, const char *uvMapName)
{
    if (!Ready() || m_data->lastMask == 0)
        return 0;
    CHeldFace<vt_IZrSceneClip> clips;
    if (!clips.Query(m_data->scene.RawPointer(), kSceneClipId))
        Fail(ZR_E_FAILED);
    int32_t kind = kImageClipKind;
    void *raw = nullptr;
    // A clip that cannot be added only loses this image map; the build goes on.
    if (ZR_FAILED((*clips.Get())->AddClip(clips.Get(), fileName, &kind, nullptr, &raw))) {
        if (raw)
            ReleaseObject(raw);
        return 0;
    }
    CHeldFace<vt_IZrUnknown> clip;
    // Held before the items are added, because AddItem can throw and the clip must still be
    // released.
    clip.Adopt(raw);

    const uint32_t imageMap = AddItem("imageMap");
    SetParent(m_data->lastMask);
    CHeldFace<vt_IZrTexture> texture;
    // Must come before the locator is added, while the image map is still the current item.
    if (!texture.Query(m_data->item.RawPointer(), kTextureId))
        Fail(ZR_E_FAILED);
    const uint32_t locatorIndex = AddItem("txtrLocator");
    void *locator = m_data->items[locatorIndex].item;

    vt_IZrTexture **t = texture.Get();
    (*t)->SetImage(t, clip.Get());
    (*t)->SetEffect(t, effect);
    (*t)->SetLocator(t, locator);

    if (uvMapName) {
        // The locator is current at this point, so the UV map name and projection type are written
        // to it and not to the image map.
        SetChannelString("uvMap", uvMapName);
        if (Ready())
            WriteInt(LookupChannel("projType"), 6);   // UV projection
    }
    // Makes the image map current again, so the caller's next channel calls reach it and not the
    // locator.
    if (Ready())
        SelectItem(imageMap);
    return imageMap;
}
