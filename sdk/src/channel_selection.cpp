/*
 * Reads and edits the host's selection through the selection service, both for a type looked up by
 * name and for channels, where each packet stands for an item and a channel index. The translation
 * object turns packets into such pairs and back. Walk feeds GetList and GetSet, while Fill keeps a
 * GetList snapshot that Next hands out entry by entry. Fill therefore has to run before Next, and
 * selection changes made after it do not show until the next Fill.
 */
#include <zrsdk/channel_selection.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/item_selection.hpp>

#include "packet_walk.hpp"

CZrAnySelection::CZrAnySelection(const char *typeName) : m_service(GetGlobalService<vt_IZrSelectionService>())
{
    // With no service the type is never looked up; Clear and TypeRequest test m_service first and
    // answer ZR_E_INVALID.
    if (m_service)
        m_type = (*m_service)->LookupType(m_service, typeName);
}

ZrResult CZrAnySelection::Clear()
{
    return m_service ? (*m_service)->Clear(m_service, m_type) : ZR_E_INVALID;
}

ZrResult CZrAnySelection::TypeRequest()
{
    return m_service ? (*m_service)->Entry14(m_service, m_type) : ZR_E_INVALID;
}

// Orders by item identity, then by channel compared as unsigned: channel -1 counts as 4294967295
// and so sorts after channels 0, 1 and 2 of the same item. Two entries with equal identity and
// channel are equivalent, so GetSet keeps one of them.
bool SelectedChannelLess::operator()(const SelectedChannel &a, const SelectedChannel &b) const
{
    const uint64_t ia = ItemIdentity(a.item);
    const uint64_t ib = ItemIdentity(b.item);
    if (ia != ib)
        return ia < ib;
    return static_cast<uint32_t>(a.channel) < static_cast<uint32_t>(b.channel);
}

CZrChannelSelection::CZrChannelSelection() : CZrAnySelection("channel")
{
    AllocateTranslation(m_service, "channel", m_translation);
}

// As for items: a packet whose item cannot be had repeats the item read before it.
template <class Accept>
void CZrChannelSelection::Walk(Accept &&accept)
{
    // Lives outside the lambda because its item has to outlast a single packet.
    SelectedChannel working;
    WalkPackets(m_service, m_type, [&](void *packet) {
        if (!m_translation.IsSet())
            return false;
        void *raw = nullptr;
        if (ZR_SUCCEEDED(m_translation.Item(packet, &raw)) && raw)
            working.item.TakeFrom(raw);
        working.channel = m_translation.Index(packet);
        // Until some packet has yielded an item there is nothing to repeat, so such leading
        // packets are dropped.
        if (working.item.IsSet())
            accept(working);
        return true;
    });
}

bool CZrChannelSelection::First(CZrUser_Item &item, int32_t &channel)
{
    void *packet = nullptr;
    // Asks the service directly, leaving the snapshot and cursor of a Next loop as they are.
    if (!m_service || !(*m_service)->Next(m_service, nullptr, m_type, &packet))
        return false;
    if (m_translation.IsSet()) {
        void *raw = nullptr;
        if (ZR_SUCCEEDED(m_translation.Item(packet, &raw)) && raw)
            item.TakeFrom(raw);
        channel = m_translation.Index(packet);
    }
    return true;
}

void CZrChannelSelection::GetList(std::vector<SelectedChannel> &out)
{
    out.clear();
    Walk([&](const SelectedChannel &entry) { out.push_back(entry); });
}

void CZrChannelSelection::GetSet(std::set<SelectedChannel, SelectedChannelLess> &out)
{
    out.clear();
    Walk([&](const SelectedChannel &entry) { out.insert(entry); });
}

void CZrChannelSelection::Fill()
{
    GetList(m_stored);
    m_cursor = 0;
}

bool CZrChannelSelection::Next(CZrUser_Item &item, int32_t &channel)
{
    if (m_cursor >= m_stored.size()) {
        // With two stored entries the first two calls return true and the third lands here;
        // further calls keep returning false until Fill runs again.
        Reset();
        return false;
    }
    const SelectedChannel &entry = m_stored[m_cursor++];
    // The cursor has already moved on, so after this throw the next call goes to the following
    // entry.
    if (!item.SetFrom(entry.item.RawPointer()))
        throw ZrResult(ZR_E_FAILED);
    channel = entry.channel;
    return true;
}

void CZrChannelSelection::Reset()
{
    m_stored.clear();
    m_cursor = 0;
}

ZrResult CZrChannelSelection::Select(const CZrUser_Item &item, int32_t channel)
{
    if (!m_service || !m_translation.IsSet())
        return ZR_E_INVALID;
    return (*m_service)->Select(m_service, m_type, m_translation.Packet(item.RawPointer(), channel));
}

ZrResult CZrChannelSelection::Deselect(const CZrUser_Item &item, int32_t channel)
{
    if (!m_service || !m_translation.IsSet())
        return ZR_E_INVALID;
    return (*m_service)->Deselect(m_service, m_type, m_translation.Packet(item.RawPointer(), channel));
}

ZrResult CZrChannelSelection::Select(const CZrUser_Item &item, const char *channel)
{
    // A channel name can be resolved only by a set item; otherwise -1 goes on to the index
    // overload, which still checks service and translation first.
    return Select(item, item.IsSet() ? item.ChannelIndex(channel) : -1);
}

ZrResult CZrChannelSelection::Deselect(const CZrUser_Item &item, const char *channel)
{
    return Deselect(item, item.IsSet() ? item.ChannelIndex(channel) : -1);
}
