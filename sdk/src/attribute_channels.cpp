// What a description does for an item package: declaring its channels and answering the
// channel UI questions by channel name.
#include "attribute_members.hpp"

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/ui_value_hints.hpp>

#include <cstring>

// Declares a description's channels on the host's add-channel object and answers the UI questions
// about them. In the declaring walk NewChannel must come first for each record, since the vector,
// hint and default calls that follow carry no channel name. The questions find their record by
// channel name and ask its channelUI handler, if any, before using the record's own data. Limits
// go out as integer or float, as each was recorded, and serve arguments as well as channels.
void GiveLimitHints(const pv_AttributeDesc::Attr &r, CZrUser_UIHints &hints)
{
    if (r.hasMin) {
        if (r.minIsInt)
            hints.MinInt(r.minInt);
        else
            hints.MinFloat(r.minFloat);
    }
    if (r.hasMax) {
        if (r.maxIsInt)
            hints.MaxInt(r.maxInt);
        else
            hints.MaxFloat(r.maxFloat);
    }
}

namespace {

// Applies to the channel most recently opened by NewChannel.
void DeclareDefault(const pv_AttributeDesc::Attr &r, CZrUser_AddChannel &add)
{
    switch (r.defaultKind) {
    case ZrDefaultKind::Int:
    case ZrDefaultKind::Bool:
    case ZrDefaultKind::Float:
        // Both number fields go to the host whichever kind was declared, so both matter when a
        // default is recorded.
        add.SetDefault(r.defaultFloat, r.defaultInt);
        return;
    case ZrDefaultKind::Array:
        // Passed by address as 64-bit words, without conversion or length; the record keeps the
        // array.
        add.SetDefaultArray(reinterpret_cast<const uint64_t *>(r.defaultArray.get()));
        return;
    case ZrDefaultKind::String: {
        add.SetStorage(r.typeName.c_str());
        void *made = nullptr;
        CZrUser_Value value;
        // TakeFrom uses up the reference from DefaultObject, and the wrapper releases its own on
        // leaving. If any step fails the channel stays declared without its text and no error is
        // reported.
        if (ZR_SUCCEEDED(add.DefaultObject(&made)) && made && value.TakeFrom(made))
            value.SetString(r.defaultString.c_str());
        return;
    }
    case ZrDefaultKind::None:
        // Matrices of modifiers need their storage type to hold a value at all.
        if ((r.isModChannel && r.typeName == "matrix4") || r.useStorage)
            add.SetStorage(r.typeName.c_str());
        return;
    }
}

} // namespace

ZrResult CZrAttributeDesc::SetupChannels(void *addChannel) const
{
    CZrUser_AddChannel add(addChannel);
    // A null or unsuitable object declares nothing yet still counts as success.
    if (!add.IsSet())
        return ZR_OK;
    for (const pv_AttributeDesc::Attr *r = m_pv->first; r; r = r->next) {
        if (!r->isChannel)
            continue;
        add.NewChannel(r->name.c_str(), r->typeName.c_str());
        if (r->vectorText)
            add.SetVector(r->vectorText);
        if (r->hints)
            add.SetHint(r->hints);
        DeclareDefault(*r, add);
    }
    return ZR_OK;
}

ZrResult CZrAttributeDesc::ChannelEnabled(const char *channel, void *item, void *channelRead, void *message) const
{
    const pv_AttributeDesc::Attr &r = ByChannel(channel);
    if (!r.channelUI)
        return ZR_OK;
    CZrUser_Item itemWrapper(item);
    CZrUser_ChannelRead read(channelRead);
    CZrUser_Message messageWrapper(message);
    if (r.channelUI->Enabled(itemWrapper, read, messageWrapper))
        return ZR_OK;
    // The message is optional, and typed calls do not test their wrapper, so an empty one must be
    // skipped; the return code carries the refusal either way.
    if (messageWrapper.IsSet())
        messageWrapper.SetCode(ZR_E_CMD_DISABLED);
    return ZR_E_CMD_DISABLED;
}

int32_t CZrAttributeDesc::DependencyCount(const char *channel) const
{
    return static_cast<int32_t>(ByChannel(channel).dependencies.size());
}

void CZrAttributeDesc::Dependency(const char *channel, int32_t index, const char **outChannel,
                                  const char **outItemType) const
{
    // With two dependencies, 0 and 1 are valid; 2 fails the range check of at, as does -1, which
    // turns into a huge size_t. The strings handed out remain the record's.
    const pv_AttributeDesc::Dependency &d = ByChannel(channel).dependencies.at(static_cast<size_t>(index));
    *outChannel = d.channel.c_str();
    *outItemType = d.noItemType ? nullptr : d.itemType.c_str();
}

ZrResult CZrAttributeDesc::ChannelHints(const char *channel, void *hints) const
{
    const pv_AttributeDesc::Attr &r = ByChannel(channel);
    CZrUser_UIHints wrapper(hints);
    // The handler is asked before the wrapper is tested, so it can be given an empty one.
    if (r.channelUI && r.channelUI->UIHints(wrapper))
        return ZR_OK;
    if (!wrapper.IsSet())
        return ZR_OK;
    GiveLimitHints(r, wrapper);
    if (r.hintFlags)
        wrapper.ChannelFlags(static_cast<uint32_t>(r.hintFlags));
    return ZR_OK;
}

ZrResult CZrAttributeDesc::ChannelValueHints(const char *channel, void **outHints) const
{
    const pv_AttributeDesc::Attr &r = ByChannel(channel);
    if (r.channelUI)
        if (CZrDynamicUIValue *made = r.channelUI->UIValue()) {
            SpawnUIValueHints(made, outHints, true);
            return ZR_OK;
        }
    if (r.valueHints) {
        // These hints stay owned by the record and serve later questions too, unlike the object
        // obtained from the handler above, hence the different last argument.
        SpawnUIValueHints(r.valueHints.get(), outHints, false);
        return ZR_OK;
    }
    return ZR_E_NOTFOUND;
}
