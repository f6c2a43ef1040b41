/*
 * Reads and changes the host's item selection. Walk translates each selected packet to an item,
 * drops those that Include refuses and hands the rest to a callback; First, GetList and GetSet
 * differ in that callback alone. Fill and Next iterate over a stored copy, so the selection may
 * change in between. Select and Deselect go the other way and turn an item into a packet.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/item_selection.hpp>

#include "packet_walk.hpp"

uint64_t ItemIdentity(const CZrUser_Item &item)
{
    const char *ident = nullptr;
    if (!item.IsSet() || ZR_FAILED(item.Ident(&ident)))
        return 0;
    // The identity is the address of the ident text, not its content, so two wrappers compare
    // equal when the host returns the same pointer for both.
    return reinterpret_cast<uintptr_t>(ident);
}

bool CZrItemIdentityLess::operator()(const CZrUser_Item &a, const CZrUser_Item &b) const
{
    // Items without an identity count as 0, so a set keeps one of them at most. The order follows
    // addresses and can differ from run to run.
    return ItemIdentity(a) < ItemIdentity(b);
}

CZrItemSelection::CZrItemSelection() : m_service(GetGlobalService<vt_IZrSelectionService>())
{
    if (m_service)
        m_type = (*m_service)->LookupType(m_service, "item");
    AllocateTranslation(m_service, "item", m_translation);
}

bool CZrItemSelection::Include(CZrUser_Item &)
{
    return true;
}

// A failed translation leaves the working item as it was; until one packet gave an item
// there is nothing to offer.
template <class Accept>
void CZrItemSelection::Walk(CZrUser_Item &working, Accept &&accept)
{
    WalkPackets(m_service, m_type, [&](void *packet) {
        void *raw = nullptr;
        if (m_translation.IsSet() && ZR_SUCCEEDED(m_translation.Item(packet, &raw)) && raw)
            working.TakeFrom(raw);
        if (!working.IsSet() || !Include(working))
            return true;
        return accept(working);
    });
}

bool CZrItemSelection::First(CZrUser_Item &out)
{
    CZrUser_Item working(out);
    bool found = false;
    Walk(working, [&](CZrUser_Item &item) {
        found = true;
        out = item;
        // False ends the walk at the first accepted item; the list and set callbacks return true
        // to see the rest.
        return false;
    });
    return found;
}

void CZrItemSelection::GetList(std::vector<CZrUser_Item> &out)
{
    out.clear();
    CZrUser_Item working;
    Walk(working, [&](CZrUser_Item &item) {
        out.push_back(item);
        return true;
    });
}

void CZrItemSelection::GetSet(CZrItemSet &out)
{
    out.clear();
    CZrUser_Item working;
    Walk(working, [&](CZrUser_Item &item) {
        out.insert(item);
        return true;
    });
}

void CZrItemSelection::Fill()
{
    GetList(m_stored);
    m_cursor = 0;
}

bool CZrItemSelection::Next(CZrUser_Item &out)
{
    if (m_cursor < m_stored.size())
        return out.SetFrom(m_stored[m_cursor++].RawPointer());
    // The end drops the stored list, so one Fill serves one pass and further calls return false
    // until the next Fill.
    Reset();
    return false;
}

void CZrItemSelection::Reset()
{
    m_stored.clear();
    m_cursor = 0;
}

namespace {

ZrResult Unavailable()
{
    return ZR_E_INVALID;
}

} // namespace

ZrResult CZrItemSelection::Select(const CZrUser_Item &item)
{
    // The translation is needed as well as the service, because the selection takes packets, not
    // items. Clear and TypeRequest pass no item and need just the service.
    if (!m_service || !m_translation.IsSet())
        return Unavailable();
    return (*m_service)->Select(m_service, m_type, m_translation.Packet(item.RawPointer()));
}

ZrResult CZrItemSelection::Deselect(const CZrUser_Item &item)
{
    if (!m_service || !m_translation.IsSet())
        return Unavailable();
    return (*m_service)->Deselect(m_service, m_type, m_translation.Packet(item.RawPointer()));
}

ZrResult CZrItemSelection::Clear()
{
    return m_service ? (*m_service)->Clear(m_service, m_type) : Unavailable();
}

ZrResult CZrItemSelection::TypeRequest()
{
    return m_service ? (*m_service)->Entry14(m_service, m_type) : Unavailable();
}

// Keeps the pointer and not a copy, so the name must outlive this object.
CZrItemSelectionType::CZrItemSelectionType(const char *typeName) : m_typeName(typeName) {}

bool CZrItemSelectionType::Include(CZrUser_Item &item)
{
    // The name is looked up on first use and again while no code is known; a code once found is
    // kept.
    if (m_typeCode == 0 && m_typeName) {
        auto *scene = GetGlobalService<vt_IZrSceneService>();
        uint32_t code = 0;
        if (scene && ZR_SUCCEEDED((*scene)->ItemTypeLookup(scene, m_typeName, &code)))
            m_typeCode = code;
    }
    return item.IsSet() && item.IsA(m_typeCode);
}
