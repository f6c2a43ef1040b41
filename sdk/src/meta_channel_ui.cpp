/*
 * Answers the host's questions about a package's channels and items from two sources. Channel
 * questions go to the attribute description nearest in the meta tree, item questions to the user
 * object that the core makes for each instance. BuildObject looks up the description and the
 * package name and stores them in the record that the instances share.
 */
#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/meta_channel_ui.hpp>
#include <zrsdk/this_module.hpp>

// Owned by the core. Instances hold a bare pointer to it, so the core must outlive them.
struct pv_Meta_ChannelUI {
    CZrMeta_ChannelUI_Core *core = nullptr;
    CZrAttributeDesc *channels = nullptr;
    std::string packageName;
};

namespace {

// A name no record has makes the description throw 0x80000001.
CZrAttributeDesc &Channels(pv_Meta_ChannelUI &pv)
{
    // Without a description in the tree, the channel questions end here with a thrown
    // ZR_E_NOTIMPL.
    ThrowIfFalse(pv.channels != nullptr, ZR_E_NOTIMPL);
    return *pv.channels;
}

class meta_ChannelUI : public CZrImpl_ChannelUI {
public:
    explicit meta_ChannelUI(pv_Meta_ChannelUI *pv) : m_pv(pv), m_user(pv->core->NewUserObject()) {}

    ZrResult Enabled(const char *channel, void *message, void *item, void *read) override
    {
        return Channels(*m_pv).ChannelEnabled(channel, item, read, message);
    }
    ZrResult DependencyCount(const char *channel, int32_t *outCount) override
    {
        *outCount = Channels(*m_pv).DependencyCount(channel);
        return ZR_OK;
    }
    // The host takes the item type as a code: a dependency without one is on this package.
    ZrResult DependencyByIndex(const char *channel, int32_t index, uint32_t *outType, const char **outChannel) override
    {
        const int32_t count = Channels(*m_pv).DependencyCount(channel);
        // As unsigned, an index of -1 becomes 0xFFFFFFFF, so one comparison rejects both negative
        // and too large values.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count))
            return ZR_E_OUTOFRANGE;
        const char *type = nullptr;
        Channels(*m_pv).Dependency(channel, index, outChannel, &type);
        auto **scenes = GetGlobalService<vt_IZrSceneService>();
        ThrowIfFalse(scenes != nullptr, ZR_E_FAILED);
        return (*scenes)->ItemTypeLookup(scenes, type ? type : m_pv->packageName.c_str(), outType);
    }
    ZrResult ItemEnabled(void *message, void *item) override
    {
        CZrUser_Item wrapped(item);
        CZrUser_Message said(message);
        if (m_user->ItemEnabled(wrapped, said))
            return ZR_OK;
        // The message may be absent; the return code carries the same answer either way.
        if (said.IsSet())
            said.SetCode(ZR_E_CMD_DISABLED);
        return ZR_E_CMD_DISABLED;
    }
    ZrResult ItemText(void *item, const char **outText) override
    {
        CZrUser_Item wrapped(item);
        const char *text = m_user->ItemText(wrapped);
        // The output pointer is left untouched when the user object has no text.
        if (!text)
            return ZR_E_NOTFOUND;
        *outText = text;
        return ZR_OK;
    }
    ZrResult UIHints(const char *channel, void *hints) override { return Channels(*m_pv).ChannelHints(channel, hints); }
    ZrResult UIValueHints(const char *channel, void **outHints) override
    {
        return Channels(*m_pv).ChannelValueHints(channel, outHints);
    }

private:
    pv_Meta_ChannelUI *m_pv;
    std::unique_ptr<CZrChannelUI> m_user;
};

} // namespace

CZrMeta_ChannelUI_Core::CZrMeta_ChannelUI_Core() : m_pv(std::make_unique<pv_Meta_ChannelUI>())
{
    SetType("interface");
    // Type and identifier together are what CollectInterfaces compares, so a search for the
    // package's interfaces finds this node among the direct children.
    SetGuid(&IID_IZrPackage);
    m_pv->core = this;
}

CZrMeta_ChannelUI_Core::~CZrMeta_ChannelUI_Core() = default;

// The node must already be linked into its tree, as both searches climb through the parents. This
// node carries the package identifier itself, but its type is "interface", so the search for
// "server" passes over it and reaches the package.
CZrGenericPolymorph *CZrMeta_ChannelUI_Core::BuildObject(std::unique_ptr<PolymorphList>)
{
    m_pv->channels = CZrMetaAttrDesc::Nearest(*this);
    if (CZrMeta *package = FindNearest("server", &IID_IZrPackage))
        m_pv->packageName = package->Name();
    auto polymorph = std::make_unique<CZrMetagenPolymorph<meta_ChannelUI, pv_Meta_ChannelUI>>(m_pv.get());
    polymorph->AddFace<CZrImpl_ChannelUI>();
    // The module takes ownership; the returned pointer is only for use.
    return CZrThisModule::Instance().Keep(std::move(polymorph));
}
