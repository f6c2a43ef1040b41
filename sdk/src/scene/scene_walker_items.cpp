// Walker operations on items: scans, the current item, its tags, locator side and channels,
// the shader tree and scene queries.
#include "instance_source.hpp"
#include "scene_saver_data.hpp"

#include <zrsdk/global_cache.hpp>

#include <cmath>
#include <cstring>

using zr_detail::Receive;

namespace {

// Serves both as the type that ScanStart uses when no name is given and as the count standing for
// "unknown", which no realistic position reaches.
constexpr uint32_t kAllTypes = 0xFFFFFFFFu;
// ChannelIndex answers this where Lookup answers -1.
constexpr uint32_t kNoChannel = 0xFFFFFFFFu;

} // namespace

// Only resets the scan; the counting happens in the first ScanNext. A name that cannot be looked
// up gives type 0, while a null name scans every type.
void CZrSceneSaver::ScanStart(const char *typeName)
{
    if (!m_walk)
        return;
    SceneSaverData &w = *m_walk;
    w.scanMode = 0;
    w.scanType = kAllTypes;
    if (typeName) {
        w.scanType = 0;
        if (auto **svc = w.sceneService; svc && ZR_FAILED((*svc)->ItemTypeLookup(svc, typeName, &w.scanType)))
            w.scanType = 0;
    }
}

// Moves one item per call. A call whose mode differs from the stored one counts the items and
// starts at 0; later calls advance first and then read. With two items, three calls use positions
// 0, 1 and 2, and the third answers false. The mode stays set after the end, so starting over
// takes ScanStart or a scan in another mode.
bool CZrSceneSaver::ScanByType(uint32_t type, uint32_t mode)
{
    if (!m_walk || !m_walk->scene.IsSet())
        return false;
    SceneSaverData &w = *m_walk;
    // Only the mode is compared, not the type. NextMesh and NextSelectedItem both use mode 1, so
    // going from one to the other without ScanStart in between continues at the old position.
    if (w.scanMode == mode) {
        ++w.scanPos;
    } else {
        w.scanMode = mode;
        int32_t count = 0;
        // An unknown count scans until the first item that cannot be had.
        w.scanCount = ZR_SUCCEEDED(w.scene.ItemCount(type, &count)) ? static_cast<uint32_t>(count) : kAllTypes;
        w.scanPos = 0;
    }
    if (w.scanPos >= w.scanCount)
        return false;
    void *raw = nullptr;
    const ZrResult rc = w.scene.ItemByIndex(type, static_cast<int32_t>(w.scanPos), &raw);
    if (ZR_FAILED(rc)) {
        w.StoreFailure(rc);
        return false;
    }
    // False here may also mean that the item was reached but its geometry could not be had. The
    // position has already moved, so another call goes on to the following item.
    const bool taken = SetItem(raw);
    // Gives back the reference obtained from ItemByIndex, whether or not SetItem accepted the
    // item.
    if (raw)
        ReleaseObject(raw);
    return taken;
}

bool CZrSceneSaver::ScanNext() { return m_walk && ScanByType(m_walk->scanType, 2); }

bool CZrSceneSaver::NextMesh() { return m_walk && ScanByType(m_walk->typeMesh, 1); }

// Walks the selection in the same advance-then-read way as ScanByType. The answer tells whether
// the selected item is a mesh: another kind of item still becomes current but answers false, and
// the next call moves on to the entry after it.
bool CZrSceneSaver::NextSelectedItem()
{
    auto **sel = GetGlobalService<vt_IZrSelectionService>();
    if (!m_walk || !sel)
        return false;
    SceneSaverData &w = *m_walk;
    const uint32_t type = (*sel)->LookupType(sel, "item");
    if (w.scanMode == 1) {
        ++w.scanPos;
    } else {
        w.scanMode = 1;
        const int32_t count = (*sel)->Count(sel, type);
        w.scanCount = count > 0 ? static_cast<uint32_t>(count) : 0;
        w.scanPos = 0;
    }
    if (w.scanPos >= w.scanCount)
        return false;
    void *packet = (*sel)->ByIndex(sel, type, static_cast<int32_t>(w.scanPos));
    if (!packet)
        return false;
    CZrUser_ItemPacketTranslation translation;
    CZrUser_Item selected;
    // A selection packet is opaque, so a translation object is needed to get the item out of it.
    // The chain stops at the first step that fails, and one general failure is stored for any of
    // them.
    const bool taken =
        Receive(translation, [&](void **raw) { return (*sel)->AllocatePacketTranslation(sel, "item", raw); }) &&
        Receive(selected, [&](void **raw) { return translation.Item(packet, raw); }) && SetItem(selected.RawPointer());
    if (!taken) {
        w.StoreFailure(ZR_E_FAILED);
        return false;
    }
    return w.item.IsA(w.typeMesh);
}

// Makes an item current and prepares what its type needs: the triangle group for a triangle
// surface, the mesh and its accessors for a mesh or an instance, nothing more for other types. The
// item and its tags are replaced before the geometry is fetched, so after a false answer the new
// item may be current while the mesh accessors still belong to an earlier one.
bool CZrSceneSaver::SetItem(void *item)
{
    if (!m_walk)
        return false;
    SceneSaverData &w = *m_walk;
    if (!w.item.SetFrom(item))
        return false;
    w.itemTags.SetFrom(item);

    void *raw = nullptr;
    if (w.item.IsA(w.typeTriSurf)) {
        int32_t channel = -1;
        const ZrResult rc = w.item.ChannelLookup("surf", &channel);
        if (ZR_FAILED(rc)) {
            w.StoreFailure(rc);
            channel = -1;
        }
        return w.editRead.IsSet() &&
               Receive(w.triGroup, [&](void **out) { return w.editRead.ValueObject(w.item.RawPointer(), channel, out); });
    }
    // For an instance the geometry comes from the source item, while w.item stays the instance.
    // Name, tags, channels and transform are therefore the instance's own.
    if (w.item.IsA(w.typeMeshInst)) {
        CInstanceSource source(w.sceneService, w.item.RawPointer());
        if (!source.Found())
            return false;
        if (source.IsTriangleSurface())
            return true;
        int32_t channel = -1;
        if (!source.MeshChannel(channel) || !w.editRead.IsSet() ||
            ZR_FAILED(w.editRead.ValueObject(source.Item(), channel, &raw)) || !w.mesh.TakeFrom(raw))
            return false;
        return TakeAccessors();
    }
    if (w.item.IsA(w.typeMesh)) {
        int32_t channel = -1;
        const ZrResult rc = w.item.ChannelLookup("mesh", &channel);
        if (ZR_FAILED(rc)) {
            w.StoreFailure(rc);
            return false;
        }
        if (!w.editRead.IsSet() || ZR_FAILED(w.editRead.ValueObject(w.item.RawPointer(), channel, &raw)) ||
            !w.mesh.TakeFrom(raw))
            return false;
        return TakeAccessors();
    }
    return true;
}

// Refreshes the accessors from w.mesh, so it has to run after each change of mesh; otherwise they
// would go on describing the previous one. The polygon tags are taken from the polygon accessor
// and must come after it. The caller guarantees that m_walk exists.
bool CZrSceneSaver::TakeAccessors()
{
    SceneSaverData &w = *m_walk;
    return w.mesh.GetPoints(w.point) && Receive(w.edge, [&](void **raw) { return w.mesh.EdgeAccessor(raw); }) &&
           w.mesh.GetPolygons(w.polygon) && w.mesh.GetMaps(w.meshMap) && w.polyTags.SetFrom(w.polygon.RawPointer());
}

bool CZrSceneSaver::GetItemObject(CZrLocalizedObject &item) const
{
    // Cleared first, so that without a current item the caller does not keep an object from an
    // earlier call.
    item.Clear();
    return m_walk && m_walk->item.IsSet() && item.SetFrom(m_walk->item.RawPointer());
}

// A failure is stored and so makes the whole save fail, unlike in ItemIdent, which just answers an
// empty string.
const char *CZrSceneSaver::ItemName()
{
    if (!m_walk || !m_walk->item.IsSet())
        return nullptr;
    const char *name = nullptr;
    const ZrResult rc = m_walk->item.Name(&name);
    return m_walk->StoreFailure(rc) ? nullptr : name;
}

std::string CZrSceneSaver::ItemIdent() const
{
    const char *ident = nullptr;
    if (!m_walk || !m_walk->item.IsSet() || ZR_FAILED(m_walk->item.Ident(&ident)) || !ident)
        return {};
    return ident;
}

uint32_t CZrSceneSaver::ItemType() const { return m_walk && m_walk->item.IsSet() ? m_walk->item.Type() : 0; }

const char *CZrSceneSaver::ItemTypeName()
{
    if (!m_walk || !m_walk->item.IsSet() || !m_walk->sceneService)
        return nullptr;
    auto **svc = m_walk->sceneService;
    const char *name = nullptr;
    const ZrResult rc = (*svc)->ItemTypeName(svc, m_walk->item.Type(), &name);
    return m_walk->StoreFailure(rc) ? nullptr : name;
}

uint32_t CZrSceneSaver::TypeCode(const char *typeName)
{
    if (!m_walk || !m_walk->sceneService)
        return 0;
    auto **svc = m_walk->sceneService;
    uint32_t type = 0;
    const ZrResult rc = (*svc)->ItemTypeLookup(svc, typeName, &type);
    return m_walk->StoreFailure(rc) ? 0 : type;
}

// An unknown type name is stored as a failure and not merely answered with false. Asking about a
// type that may not exist can therefore fail the save.
bool CZrSceneSaver::ItemIsA(const char *typeName)
{
    if (!m_walk || !m_walk->sceneService)
        return false;
    auto **svc = m_walk->sceneService;
    uint32_t type = 0;
    if (m_walk->StoreFailure((*svc)->ItemTypeLookup(svc, typeName, &type)))
        return false;
    return m_walk->item.IsSet() && m_walk->item.IsA(type);
}

bool CZrSceneSaver::IsVisible() const
{
    // Without the evaluated state (a failed set-up) nothing can be asked: visible.
    if (!m_walk || !m_walk->item.IsSet() || !m_walk->evalRead.IsSet())
        return true;
    CZrUser_Locator locator;
    if (!locator.SetFrom(m_walk->item.RawPointer()))
        return true;
    // Zero is the visible answer. An item without a locator side was already taken as visible
    // above, so only a locator can come out hidden.
    return locator.Visible(m_walk->evalRead.RawPointer()) == 0;
}

const char *CZrSceneSaver::ItemTag(uint32_t tagType) const
{
    const char *text = nullptr;
    if (!m_walk || !m_walk->itemTags.IsSet() || ZR_FAILED(m_walk->itemTags.Get(tagType, &text)))
        return nullptr;
    return text;
}

int32_t CZrSceneSaver::ItemTagCount()
{
    if (!m_walk || !m_walk->itemTags.IsSet())
        return 0;
    int32_t count = 0;
    return m_walk->StoreFailure(m_walk->itemTags.Count(&count)) ? 0 : count;
}

const char *CZrSceneSaver::ItemTagByIndex(int32_t index, uint32_t *tagType) const
{
    const char *text = nullptr;
    uint32_t type = 0;
    if (!m_walk || !m_walk->itemTags.IsSet() || ZR_FAILED(m_walk->itemTags.ByIndex(index, &type, &text)))
        return nullptr;
    if (tagType)
        *tagType = type;
    return text;
}

// Uses the evaluated state, not the "edit" values that ChannelFloat and its relatives read. An
// item that is no locator counts as a failure here and is stored, while HasTransformItem just
// answers false for it.
bool CZrSceneSaver::LocatorTransform(void *a, void *b)
{
    if (!m_walk || !m_walk->item.IsSet() || !m_walk->evalRead.IsSet())
        return false;
    CZrUser_Locator locator;
    if (!locator.SetFrom(m_walk->item.RawPointer())) {
        m_walk->StoreFailure(ZR_E_NOINTERFACE);
        return false;
    }
    return !m_walk->StoreFailure(locator.Transform(m_walk->evalRead.RawPointer(), a, b));
}

bool CZrSceneSaver::HasTransformItem(int32_t kind) const
{
    CZrUser_Locator locator;
    if (!m_walk || !m_walk->item.IsSet() || !locator.SetFrom(m_walk->item.RawPointer()))
        return false;
    void *raw = nullptr;
    if (ZR_FAILED(locator.GetTransformItem(kind, &raw)))
        return false;
    // Only the existence was asked for, so the reference is given back at once.
    if (raw)
        ReleaseObject(raw);
    return true;
}

// Replaces just the current item, without going through SetItem. The item tags and mesh accessors
// remain those of the item before, while channel reads now address the transform item.
bool CZrSceneSaver::SelectTransformItem(int32_t kind)
{
    CZrUser_Locator locator;
    if (!m_walk || !m_walk->item.IsSet() || !locator.SetFrom(m_walk->item.RawPointer()))
        return false;
    void *raw = nullptr;
    return ZR_SUCCEEDED(locator.GetTransformItem(kind, &raw)) && m_walk->item.TakeFrom(raw);
}

// The base of the by-name channel methods. A missing channel is stored as a failure, so looking up
// an optional channel can fail the save even if the caller copes with -1.
int32_t CZrSceneSaver::Lookup(const char *name)
{
    if (!m_walk || !m_walk->item.IsSet())
        return -1;
    int32_t channel = -1;
    return m_walk->StoreFailure(m_walk->item.ChannelLookup(name, &channel)) ? -1 : channel;
}

uint32_t CZrSceneSaver::ChannelIndex(const char *name)
{
    const int32_t channel = Lookup(name);
    return channel < 0 ? kNoChannel : static_cast<uint32_t>(channel);
}

namespace {

// A read through the "edit" action; a failure is stored and the default answered.
template <class T, class Read>
T ReadEdit(SceneSaverData *w, int32_t channel, T fallback, Read &&read)
{
    // A missing record, item or channel read gives the fallback without storing anything; only a
    // read that was tried and failed is stored.
    if (!w || !w->item.IsSet() || !w->editRead.IsSet())
        return fallback;
    T value = fallback;
    return w->StoreFailure(read(w->editRead, w->item.RawPointer(), channel, &value)) ? fallback : value;
}

} // namespace

int32_t CZrSceneSaver::ChannelInt(int32_t channel)
{
    return ReadEdit<int32_t>(m_walk.get(), channel, 0, [](auto &r, void *i, int32_t c, int32_t *v) {
        return r.Integer(i, c, v);
    });
}

double CZrSceneSaver::ChannelFloat(int32_t channel)
{
    return ReadEdit<double>(m_walk.get(), channel, 0.0, [](auto &r, void *i, int32_t c, double *v) {
        return r.Double(i, c, v);
    });
}

const char *CZrSceneSaver::ChannelString(int32_t channel)
{
    return ReadEdit<const char *>(m_walk.get(), channel, nullptr, [](auto &r, void *i, int32_t c, const char **v) {
        return r.String(i, c, v);
    });
}

bool CZrSceneSaver::ChannelBool(int32_t channel) { return ChannelInt(channel) != 0; }

// The by-name forms read nothing when the lookup fails (its code is stored).
bool CZrSceneSaver::ChannelBool(const char *name)
{
    const int32_t channel = Lookup(name);
    return channel >= 0 && ChannelBool(channel);
}

int32_t CZrSceneSaver::ChannelInt(const char *name)
{
    const int32_t channel = Lookup(name);
    return channel >= 0 ? ChannelInt(channel) : 0;
}

double CZrSceneSaver::ChannelFloat(const char *name)
{
    const int32_t channel = Lookup(name);
    return channel >= 0 ? ChannelFloat(channel) : 0.0;
}

const char *CZrSceneSaver::ChannelString(const char *name)
{
    const int32_t channel = Lookup(name);
    return channel >= 0 ? ChannelString(channel) : nullptr;
}

namespace {

// Looks up three channels named by the base name, a dot and one suffix letter: "col" with "RGB"
// gives col.R, col.G and col.B. The lookups must succeed together. If col.G is missing, its code
// is stored and the result stays 0, 0, 0 even though the other two exist. A failure while reading
// a value, in contrast, zeroes only that component.
void ReadTriple(CZrSceneSaver &saver, SceneSaverData *w, const char *name, const char *suffixes, double *out)
{
    out[0] = out[1] = out[2] = 0.0;
    if (!w || !w->item.IsSet())
        return;
    int32_t channels[3] = {-1, -1, -1};
    ZrResult first = ZR_OK;
    for (int i = 0; i < 3; ++i) {
        const std::string full = std::string(name) + '.' + suffixes[i];
        const ZrResult rc = w->item.ChannelLookup(full.c_str(), &channels[i]);
        // Keeps the earliest failure, since the later lookups still run and could hide it.
        if (ZR_FAILED(rc) && !ZR_FAILED(first))
            first = rc;
    }
    if (w->StoreFailure(first))
        return;
    for (int i = 0; i < 3; ++i)
        out[i] = saver.ChannelFloat(channels[i]);
}

} // namespace

void CZrSceneSaver::ChannelRGB(const char *name, double *rgb) { ReadTriple(*this, m_walk.get(), name, "RGB", rgb); }

void CZrSceneSaver::ChannelVector(const char *name, double *xyz) { ReadTriple(*this, m_walk.get(), name, "XYZ", xyz); }

// Turns an integer channel into its text form by way of the channel's hints. The buffer is emptied
// before anything can fail, so it holds a valid string on the early returns; with a length of 0 it
// is not touched here.
void CZrSceneSaver::ChannelIntText(int32_t channel, char *buffer, uint32_t length)
{
    if (length)
        buffer[0] = '\0';
    if (!m_walk || !m_walk->item.IsSet())
        return;
    const int32_t value = ChannelInt(channel);
    // The result of the hint lookup is not checked: the encoder is called either way, with a null
    // pointer if no hints were filled in.
    const ZrTextHint *hints = nullptr;
    m_walk->item.ChannelHints(channel, &hints);
    auto **values = GetGlobalService<vt_IZrValueService>();
    if (!values) {
        m_walk->StoreFailure(ZR_E_FAILED);
        return;
    }
    m_walk->StoreFailure((*values)->TextHintEncode(values, value, hints, buffer, length));
}

void CZrSceneSaver::ChannelIntText(const char *name, char *buffer, uint32_t length)
{
    const int32_t channel = Lookup(name);
    if (channel >= 0)
        ChannelIntText(channel, buffer, length);
    else if (length)
        buffer[0] = '\0';
}

// A failed read is answered with false and not stored, unlike the number and string reads. In the
// by-name form a failed lookup is still stored, because it goes through Lookup.
bool CZrSceneSaver::ChannelValue(int32_t channel, CZrLocalizedObject &value)
{
    SceneSaverData *w = m_walk.get();
    return w && w->item.IsSet() && w->editRead.IsSet() &&
           Receive(value, [&](void **raw) { return w->editRead.ValueObject(w->item.RawPointer(), channel, raw); });
}

bool CZrSceneSaver::ChannelValue(const char *name, CZrLocalizedObject &value)
{
    const int32_t channel = Lookup(name);
    return channel >= 0 && ChannelValue(channel, value);
}

bool CZrSceneSaver::ChannelEnvelope(int32_t channel, CZrLocalizedObject &envelope)
{
    SceneSaverData *w = m_walk.get();
    return w && w->item.IsSet() && w->editRead.IsSet() &&
           Receive(envelope, [&](void **raw) { return w->editRead.Envelope(w->item.RawPointer(), channel, raw); });
}

bool CZrSceneSaver::ChannelEnvelope(const char *name, CZrLocalizedObject &envelope)
{
    const int32_t channel = Lookup(name);
    return channel >= 0 && ChannelEnvelope(channel, envelope);
}

// Asks the evaluated read, so the flag can differ from what the "edit" values suggest.
bool CZrSceneSaver::ChannelEvalFlag(int32_t channel)
{
    SceneSaverData *w = m_walk.get();
    return w && w->item.IsSet() && w->evalRead.IsSet() && w->evalRead.Flag(w->item.RawPointer(), channel) != 0;
}

bool CZrSceneSaver::ChannelEvalFlag(const char *name)
{
    const int32_t channel = Lookup(name);
    return channel >= 0 && ChannelEvalFlag(channel);
}

const char *CZrSceneSaver::EffectName() { return ChannelString("effect"); }

// Maps roughness to an exponent on a power-of-two scale: 0 gives 2^12 = 4096, 0.5 gives 2^7 = 128
// and 1 gives 2^2 = 4. A missing channel answers 4096, the same as a roughness of 0.
double CZrSceneSaver::SpecularExponent()
{
    const int32_t channel = Lookup("rough");
    if (channel < 0)
        return 4096.0;
    return std::exp2((1.0 - ChannelFloat(channel)) * 10.0 + 2.0);
}

// Flattens the part of the shader tree that passes the filters into shaderList, which
// ShaderTreeNext then hands out. Check the answer: after a failed start the mode is 0, and
// ShaderTreeNext would begin again without any filter.
bool CZrSceneSaver::ShaderTreeStart(const char *polygonTag, const char *itemName)
{
    if (!m_walk || !m_walk->scene.IsSet())
        return false;
    SceneSaverData &w = *m_walk;
    w.shaderList.clear();
    w.scanMode = 0;
    CZrUser_Item render;
    if (!Receive(render, [&](void **raw) { return w.scene.AnyItemOfType(w.typePolyRender, raw); }))
        return false;
    if (!CollectBelow(render, polygonTag, itemName))
        return false;
    w.scanMode = 3;
    w.scanPos = 0;
    return true;
}

// Goes through the children in order and depth first. Masks are not listed themselves; they decide
// whether their children are, and those children take the mask's place in the order. A child that
// cannot be read, at any depth, fails the whole collection.
bool CZrSceneSaver::CollectBelow(const CZrUser_Item &parent, const char *polygonTag, const char *itemName)
{
    SceneSaverData &w = *m_walk;
    int32_t count = 0;
    if (w.StoreFailure(parent.SubCount(&count)))
        return false;
    CZrUser_ItemGraph links;
    links.FromScene(w.scene, "shadeLoc");   // without it every mask counts as unlinked
    for (int32_t i = 0; i < count; ++i) {
        CZrUser_Item child;
        if (!parent.GetSubItem(i, child))
            return false;
        if (!child.IsA(w.typeMask)) {
            w.shaderList.push_back(child.RawPointer());
            continue;
        }
        const char *tag = nullptr;
        if (!w.editRead.IsSet() || w.StoreFailure(w.editRead.String(child.RawPointer(), child.ChannelIndex("ptag"), &tag)))
            return false;
        const bool untagged = !tag || !*tag;
        // An untagged mask passes for every polygonTag. A tagged one needs an equal tag: "Skin"
        // passes for "Skin", but not for "Hair" or for a null polygonTag.
        if (!untagged && !(polygonTag && std::strcmp(polygonTag, tag) == 0))
            continue;
        // Holds for a mask without a readable link: it matches only if no item name was asked for.
        bool match = itemName == nullptr;
        int32_t linkCount = 0;
        CZrUser_Item linked;
        const char *linkedName = nullptr;
        if (links.IsSet() && ZR_SUCCEEDED(links.CountA(child.RawPointer(), &linkCount)) && linkCount > 0 &&
            Receive(linked, [&](void **raw) { return links.ByIndexA(child.RawPointer(), 0, raw); }) &&
            ZR_SUCCEEDED(linked.Name(&linkedName))) {
            // Only the first link is considered. With itemName "Car", a mask linked to "Car" is
            // entered and one linked to "Tree" is not. With no itemName, a mask linked to a named
            // item is entered only if it is untagged, so one tagged "Skin" is left out even when
            // polygonTag is "Skin".
            if (!itemName)
                match = !linkedName || untagged;
            else
                match = linkedName && std::strcmp(linkedName, itemName) == 0;
        }
        if (match && !CollectBelow(child, polygonTag, itemName))
            return false;
    }
    return true;
}

// Starts an unfiltered walk by itself when none is running. Since the scans share one mode, a
// ScanNext or NextMesh in between ends a filtered walk, and the next call here starts from the top
// without filters. After the last entry it keeps answering false. Only w.item changes, not the
// tags or mesh accessors.
bool CZrSceneSaver::ShaderTreeNext()
{
    if (!m_walk)
        return false;
    SceneSaverData &w = *m_walk;
    if (w.scanMode != 3 && !ShaderTreeStart(nullptr, nullptr))
        return false;
    if (w.scanPos >= w.shaderList.size())
        return false;
    return w.item.SetFrom(w.shaderList[w.scanPos++]);
}

// Replaces a current texture layer by the first item of the given type linked to it. The layer is
// then no longer current, so a caller wanting both the clip and the texture locator has to make
// the layer current again in between.
bool CZrSceneSaver::SelectLinked(uint32_t type)
{
    if (!m_walk || !m_walk->item.IsSet() || !m_walk->shadeGraph.IsSet())
        return false;
    SceneSaverData &w = *m_walk;
    if (!w.item.IsA(w.typeTextureLayer))
        return false;
    int32_t count = 0;
    if (ZR_FAILED(w.shadeGraph.CountA(w.item.RawPointer(), &count)))
        count = 0;
    for (int32_t i = 0; i < count; ++i) {
        CZrUser_Item linked;
        // A link that cannot be read is passed over, so it does not hide a usable one behind it.
        if (!Receive(linked, [&](void **raw) { return w.shadeGraph.ByIndexA(w.item.RawPointer(), i, raw); }))
            continue;
        if (linked.IsA(type))
            return w.item.SetFrom(linked.RawPointer());
    }
    return false;
}

bool CZrSceneSaver::SelectClip() { return m_walk && SelectLinked(m_walk->typeVideoStill); }

bool CZrSceneSaver::SelectTextureLocator() { return m_walk && SelectLinked(m_walk->typeTxtrLocator); }

bool CZrSceneSaver::HasSceneText() const
{
    const char *text = nullptr;
    // The code itself carries the answer: a call that succeeds with any code other than ZR_YES
    // still means there is no text.
    return m_walk && m_walk->scene.IsSet() && m_walk->scene.Text(&text) == ZR_YES;
}

const char *CZrSceneSaver::SceneText() const
{
    const char *text = nullptr;
    if (!m_walk || !m_walk->scene.IsSet() || m_walk->scene.Text(&text) != ZR_YES)
        return nullptr;
    return text;
}

// A failed lookup gives null and is not stored, so callers may probe for values without failing
// the save.
void *CZrSceneSaver::SceneLookup(void *value) const
{
    void *object = nullptr;
    if (!m_walk || !m_walk->scene.IsSet() || ZR_FAILED(m_walk->scene.Lookup(value, &object)))
        return nullptr;
    return object;
}
