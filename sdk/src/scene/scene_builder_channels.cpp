// Channel values, envelopes and transforms of the builder's current item.
#include "scene_builder_data.hpp"

#include <zrsdk/global_cache.hpp>

#include <algorithm>
#include <cstring>
#include <string>

// Asks the host only for a name not yet seen on the current item's layout, and learns from
// items whose every channel change went through the builder.
ZrResult CZrSceneBuilder::CachedChannel(const char *name, int32_t &channel)
{
    // Relies on the current index naming the same item that m_data->item holds, which every change
    // of item must keep true.
    const BuilderItem &entry = m_data->items[m_data->current];
    const bool known = entry.layout != ChannelIndexCache::kNoLayout && name;
    // A hit skips the host call. A null name or an item without a layout bypasses the cache in
    // both directions.
    if (known && m_data->channelIndexes.Find(entry.layout, name, channel))
        return ZR_OK;
    const ZrResult result = m_data->item.ChannelLookup(name, &channel);
    // An item that was handed out may have gained channels of its own, and an index learnt from it
    // would be wrong for other items of the layout.
    if (known && !entry.handedOut && ZR_SUCCEEDED(result))
        m_data->channelIndexes.Remember(entry.layout, name, channel);
    return result;
}

// The strict look-up: no current item or an unknown name fails the whole build. FindChannel
// answers -1 in both cases and leaves the builder usable.
int32_t CZrSceneBuilder::LookupChannel(const char *name)
{
    RequireItem();
    int32_t channel = -1;
    Check(CachedChannel(name, channel));
    return channel;
}

int32_t CZrSceneBuilder::FindChannel(const char *name)
{
    if (!Ready() || !m_data->item.IsSet())
        return -1;
    int32_t channel = -1;
    return ZR_FAILED(CachedChannel(name, channel)) ? -1 : channel;
}

// A vector's channels sit at the same indexes on every item of a layout: one look-up for all.
void CZrSceneBuilder::FindChannels(const char *prefix, const char *components, int32_t *channels)
{
    const std::size_t length = components ? std::strlen(components) : 0;
    const std::size_t width = std::min(length, ChannelIndexCache::kVectorWidth);
    // The results are set before any early return, so the caller reads -1 rather than leftovers
    // when nothing can be looked up. Only the first width entries are written, even if more
    // components were named.
    for (std::size_t i = 0; i < width; ++i)
        channels[i] = -1;
    if (!width || !prefix || !Ready() || !m_data->item.IsSet())
        return;
    const BuilderItem &entry = m_data->items[m_data->current];
    // A component list longer than kVectorWidth was cut, so it is neither looked up nor remembered
    // as a vector.
    const bool known = entry.layout != ChannelIndexCache::kNoLayout && width == length;
    if (known && m_data->channelIndexes.FindVector(entry.layout, prefix, components, channels))
        return;
    // The X is a placeholder that the loop overwrites: prefix "pos" with components "XYZ" asks for
    // "pos.X", "pos.Y" and "pos.Z".
    std::string name = std::string(prefix) + ".X";
    bool all = true;
    for (std::size_t i = 0; i < width; ++i) {
        name.back() = components[i];
        if (ZR_FAILED(CachedChannel(name.c_str(), channels[i]))) {
            channels[i] = -1;
            // One missing component keeps the vector out of the vector cache, though the
            // components that were found may still be remembered singly by CachedChannel.
            all = false;
        }
    }
    if (known && all && !entry.handedOut)
        m_data->channelIndexes.RememberVector(entry.layout, prefix, components, channels);
}

// The host's refusal of a write is not kept: a refused write is a failed build.
void CZrSceneBuilder::WriteInt(int32_t channel, int32_t value)
{
    // RequireItem dereferences m_data, so the public setters test Ready() before they come here.
    // The same holds for the other Write methods.
    RequireItem();
    if (ZR_FAILED(m_data->setup.Integer(m_data->item.RawPointer(), channel, value)))
        Fail(ZR_E_FAILED);
}

void CZrSceneBuilder::WriteDouble(int32_t channel, double value)
{
    RequireItem();
    if (ZR_FAILED(m_data->setup.Double(m_data->item.RawPointer(), channel, value)))
        Fail(ZR_E_FAILED);
}

void CZrSceneBuilder::WriteString(int32_t channel, const char *value)
{
    RequireItem();
    if (ZR_FAILED(m_data->setup.String(m_data->item.RawPointer(), channel, value)))
        Fail(ZR_E_FAILED);
}

void CZrSceneBuilder::WriteHint(int32_t channel, const char *text)
{
    RequireItem();
    // Open may have found no value service, so it is asked for again at the first hint that needs
    // it.
    if (!m_data->valueService)
        m_data->valueService = GetGlobalService<vt_IZrValueService>();
    auto **values = m_data->valueService;
    if (!values)
        Fail(ZR_E_FAILED);
    // A channel below the layout's end has the same hints on every item of the layout.
    const BuilderItem &entry = m_data->items[m_data->current];
    const bool known = entry.layout != ChannelIndexCache::kNoLayout && text;
    int32_t value = 0;
    // The decoded number is kept under layout, channel and text together, because the same text
    // can mean different numbers on different channels.
    if (!known || !m_data->channelIndexes.FindHint(entry.layout, channel, text, value)) {
        // The result of ChannelHints is not checked; the pointer starts as null so that the
        // decoder gets a defined value even if the call sets nothing.
        const ZrTextHint *hints = nullptr;
        m_data->item.ChannelHints(channel, &hints);
        // Text that cannot be decoded fails the build here, before anything is written or
        // remembered.
        Check((*values)->TextHintDecode(values, text, hints, &value));
        if (known && !entry.handedOut)
            m_data->channelIndexes.RememberHint(entry.layout, channel, text, value);
    }
    WriteInt(channel, value);
}

void CZrSceneBuilder::SetChannelBool(const char *name, bool value)
{
    // After a failure the setters return quietly, so a caller can go on and learn the code from
    // Close or Error.
    if (Ready())
        WriteInt(LookupChannel(name), value ? 1 : 0);
}

void CZrSceneBuilder::SetChannelBool(int32_t channel, bool value)
{
    if (Ready())
        WriteInt(channel, value ? 1 : 0);
}

void CZrSceneBuilder::SetChannelInt(const char *name, int32_t value)
{
    if (Ready())
        WriteInt(LookupChannel(name), value);
}

void CZrSceneBuilder::SetChannelInt(int32_t channel, int32_t value)
{
    if (Ready())
        WriteInt(channel, value);
}

void CZrSceneBuilder::SetChannelFloat(const char *name, double value)
{
    if (Ready())
        WriteDouble(LookupChannel(name), value);
}

void CZrSceneBuilder::SetChannelFloat(int32_t channel, double value)
{
    if (Ready())
        WriteDouble(channel, value);
}

void CZrSceneBuilder::SetChannelString(const char *name, const char *value)
{
    if (Ready())
        WriteString(LookupChannel(name), value);
}

void CZrSceneBuilder::SetChannelString(int32_t channel, const char *value)
{
    if (Ready())
        WriteString(channel, value);
}

void CZrSceneBuilder::SetChannelHint(const char *name, const char *text)
{
    if (Ready())
        WriteHint(LookupChannel(name), text);
}

void CZrSceneBuilder::SetChannelHint(int32_t channel, const char *text)
{
    if (Ready())
        WriteHint(channel, text);
}

void CZrSceneBuilder::SetChannelRGB(const char *name, const double *rgb)
{
    if (!Ready())
        return;
    RequireItem();
    // The R is overwritten by each look-up, so one string serves all three names: "diffCol" gives
    // "diffCol.R", "diffCol.G" and "diffCol.B".
    std::string component = std::string(name) + ".R";
    const auto lookup = [&](char letter) {
        component.back() = letter;
        return LookupChannel(component.c_str());
    };
    // All three first, so a missing component leaves the colour untouched.
    const int32_t r = lookup('R');
    const int32_t g = lookup('G');
    const int32_t b = lookup('B');
    WriteDouble(r, rgb[0]);
    WriteDouble(g, rgb[1]);
    WriteDouble(b, rgb[2]);
}

// Expects a current item: the overload by name gets that check from LookupChannel, the one by
// index makes it itself. The envelope comes through the edit channels, so SetEditTime affects it,
// whereas plain values go through setup.
void CZrSceneBuilder::TakeEnvelope(int32_t channel, CZrLocalizedObject &envelope)
{
    void *raw = nullptr;
    if (ZR_FAILED(m_data->edit.Envelope(m_data->item.RawPointer(), channel, &raw)) || !envelope.TakeFrom(raw))
        Fail(ZR_E_FAILED);
}

void CZrSceneBuilder::GetEnvelope(const char *name, CZrLocalizedObject &envelope)
{
    if (Ready())
        TakeEnvelope(LookupChannel(name), envelope);
}

void CZrSceneBuilder::GetEnvelope(int32_t channel, CZrLocalizedObject &envelope)
{
    if (!Ready())
        return;
    RequireItem();
    TakeEnvelope(channel, envelope);
}

void CZrSceneBuilder::SetEditTime(double time)
{
    if (!Ready())
        return;
    // Only the edit channels are replaced. The setup channels stay as Open made them, so plain
    // values written later are not affected by the time.
    m_data->edit.Clear();
    if (!m_data->scene.GetChannels(m_data->edit, "edit", time))
        Fail(ZR_E_FAILED);
}

// The locator face is asked for once per item, not once per transform written.
CZrUser_Locator &CZrSceneBuilder::CurrentLocator()
{
    RequireItem();
    void *item = m_data->item.RawPointer();
    if (m_data->locatorOf != item) {
        // Forgotten before the query, so the pointer never names an item whose locator is not the
        // one held.
        m_data->locatorOf = nullptr;
        if (!m_data->locator.SetFrom(item))
            Fail(ZR_E_NOINTERFACE);
        m_data->locatorOf = item;
    }
    return m_data->locator;
}

void CZrSceneBuilder::SetTransform(int32_t kind, const double *xyz)
{
    if (!Ready())
        return;
    // Fails the build when the current item has no locator face, for instance when it is a
    // material.
    CZrUser_Locator &locator = CurrentLocator();
    Check(locator.SetTransformVector(m_data->setup.RawPointer(), kind, xyz));
}

void CZrSceneBuilder::SetTransform(int32_t kind, double x, double y, double z)
{
    const double xyz[3] = {x, y, z};
    SetTransform(kind, xyz);
}

void CZrSceneBuilder::SetTransform(int32_t kind, double uniform) { SetTransform(kind, uniform, uniform, uniform); }

// Shared path of the methods that add a transform item. The host call runs on the current item's
// locator, and the item it returns then becomes the current one. To add a second transform to the
// same locator, the caller must select that locator again first.
template <class HostCall>
uint32_t CZrSceneBuilder::AddTransformVia(HostCall &&call)
{
    if (!Ready())
        return 0;
    CZrUser_Locator &locator = CurrentLocator();
    void *raw = nullptr;
    Check(call(locator, &raw));
    if (!m_data->item.TakeFrom(raw))
        Fail(ZR_E_NOINTERFACE);
    // The item was made by the host and not by type, so its layout is unknown and its channel
    // look-ups go to the host.
    return AppendCurrent(ChannelIndexCache::kNoLayout);
}

uint32_t CZrSceneBuilder::AddTransformItem(int32_t kind, void *extra)
{
    return AddTransformVia([&](CZrUser_Locator &l, void **out) { return l.AddTransformItem(kind, out, extra); });
}

// The four variants differ only in the host entry they reach; each has three vector forms.
#define ZR_BUILDER_TRANSFORM_ITEM(Name)                                                                   \
    uint32_t CZrSceneBuilder::Name(int32_t kind, const double *xyz, void *extra)                          \
    {                                                                                                     \
        return AddTransformVia([&](CZrUser_Locator &l, void **out) {                                      \
            return l.Name(m_data->setup.RawPointer(), kind, xyz, out, extra);                             \
        });                                                                                               \
    }                                                                                                     \
    uint32_t CZrSceneBuilder::Name(int32_t kind, double x, double y, double z, void *extra)               \
    {                                                                                                     \
        const double xyz[3] = {x, y, z};                                                                  \
        return Name(kind, xyz, extra);                                                                    \
    }                                                                                                     \
    uint32_t CZrSceneBuilder::Name(int32_t kind, double uniform, void *extra)                             \
    {                                                                                                     \
        return Name(kind, uniform, uniform, uniform, extra);                                              \
    }

// Each line defines three overloads that end in the pointer form: a uniform 2.0 becomes (2.0, 2.0,
// 2.0), then an array. The setup pointer is read inside the lambda, which AddTransformVia calls
// only after its Ready() test; reading it earlier would dereference a null m_data on a closed
// builder.
ZR_BUILDER_TRANSFORM_ITEM(AddTransformItemA)
ZR_BUILDER_TRANSFORM_ITEM(AddTransformItemB)
ZR_BUILDER_TRANSFORM_ITEM(AddTransformItemC)
ZR_BUILDER_TRANSFORM_ITEM(AddTransformItemD)
