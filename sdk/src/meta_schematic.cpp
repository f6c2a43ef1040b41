/*
 * Serves a described schematic connection to the host: which items may connect, their flags and
 * their links. The core's setters store choices in pv_Meta_SchematicConnection, and the server
 * object reads them at call time, turning to its user object for what they leave open. Links are
 * listed by CollectLinks and cached for the item last asked about; Connect, Disconnect and
 * InvalidateAll drop that cache. The user object's record sits in the core's list so that
 * InvalidateAll can reach it, and unlinks itself on destruction.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/meta_schematic.hpp>
#include <zrsdk/this_module.hpp>

struct pv_Meta_SchematicConnection {
    const TagList *tags = nullptr;
    CZrMeta_SchematicConnection_Core *core = nullptr;
    pv_SchematicConnection *first = nullptr;
    pv_SchematicConnection *last = nullptr;
    std::string graph;
    std::string itemType;
    bool flag8 = false;
    bool link = true;
    bool customItemFlags = false;
    bool itemTypeMode = false;
    uint32_t itemFlags = 0;
    uint32_t typeCode = 0xFFFFFFFFu;   // not looked up yet
};

// State kept for one user object: its place in the core's list, the cached links with the item
// they belong to, and the flags gathered during one query. A new record starts with seen true, so
// it does not count as invalidated.
struct pv_SchematicConnection {
    pv_SchematicConnection *next = nullptr;
    pv_SchematicConnection *previous = nullptr;
    pv_Meta_SchematicConnection *owner = nullptr;
    CZrUser_Item cached;
    std::vector<CZrUser_Item> links;
    uint32_t flags = 0;
    bool seen = true;

    void Link(pv_Meta_SchematicConnection &meta)
    {
        owner = &meta;
        previous = meta.last;
        next = nullptr;
        (meta.last ? meta.last->next : meta.first) = this;
        meta.last = this;
    }

    ~pv_SchematicConnection()
    {
        // Without an owner the record was not linked or the core is already gone. Its neighbours
        // may be freed by then, so next and previous must not be followed.
        if (!owner)
            return;
        (previous ? previous->next : owner->first) = next;
        (next ? next->previous : owner->last) = previous;
    }
};

CZrSchematicConnection::CZrSchematicConnection() : m_pv(std::make_unique<pv_SchematicConnection>()) {}

CZrSchematicConnection::~CZrSchematicConnection() = default;

void CZrSchematicConnection::SetFlagBit1()
{
    m_pv->flags += 1;
}

// Adds 2, or 2 and 4 together as 6. UserFlags sets the sum to 0 before a query, so SetFlagBit1
// followed by SetFlagBit2(true) yields 1 + 6 = 7.
void CZrSchematicConnection::SetFlagBit2(bool add4)
{
    m_pv->flags += add4 ? 6 : 2;
}

void CZrSchematicConnection::AddLink(const CZrUser_Item &item)
{
    // The argument may be an element of the list itself: copy before the list grows.
    CZrUser_Item copy(item);
    m_pv->links.push_back(std::move(copy));
}

namespace {

// Two wrappers of items with the same identity answer the same value.
const char *IdentOf(const CZrUser_Item &item)
{
    const char *ident = nullptr;
    if (!item.IsSet() || ZR_FAILED(item.Ident(&ident)))
        return nullptr;
    return ident;
}

class meta_SchematicConnectionServer : public CZrImpl_SchematicConnection, public CZrImpl_TagDescription {
public:
    explicit meta_SchematicConnectionServer(pv_Meta_SchematicConnection *pv) : m_pv(pv), m_user(pv->core->NewUserObject())
    {
        m_user->Record().Link(*pv);
    }

    ZrResult ItemFlags(void *item, uint32_t *outFlags) override
    {
        CZrUser_Item wrapped(item);
        if (!m_pv->itemTypeMode) {
            *outFlags = UserFlags(wrapped);
            return ZR_OK;
        }
        // The type code is looked up on first use and kept. While the service is absent the code
        // stays 0xFFFFFFFF, and the next call tries again.
        if (m_pv->typeCode == 0xFFFFFFFFu)
            if (auto **scenes = GetGlobalService<vt_IZrSceneService>())
                (*scenes)->ItemTypeLookup(scenes, m_pv->itemType.c_str(), &m_pv->typeCode);
        *outFlags = wrapped.IsSet() && wrapped.TestType(m_pv->typeCode) == ZR_OK ? m_pv->itemFlags : 0;
        return ZR_OK;
    }
    ZrResult AllowConnect(void *from, void *to) override
    {
        CZrUser_Item a(from), b(to);
        return m_user->AllowConnect(a, b) ? ZR_OK : ZR_NO;
    }
    ZrResult GraphName(const char **outName) override
    {
        if (m_pv->graph.empty())
            return ZR_E_NOTFOUND;
        *outName = m_pv->graph.c_str();
        return ZR_OK;
    }
    ZrResult LinkCount(void *item, uint32_t *outCount) override
    {
        if (!m_pv->link)
            return ZR_E_NOTIMPL;
        *outCount = static_cast<uint32_t>(Links(item).size());
        return ZR_OK;
    }
    ZrResult LinkByIndex(void *item, uint32_t index, void **outItem) override
    {
        if (!m_pv->link)
            return ZR_E_NOTIMPL;
        // LinkCount followed by LinkByIndex on the same item reads one cached list. The reference
        // stays good until Links rebuilds the list for another item or after the cache was
        // cleared.
        const std::vector<CZrUser_Item> &links = Links(item);
        if (index >= links.size())
            return ZR_E_OUTOFRANGE;
        return links[index].GetReference(outItem);
    }
    ZrResult Connect(void *from, void *to, uint32_t mode) override
    {
        if (!m_pv->link)
            return ZR_E_NOTIMPL;
        // Dropped before the user call, so the next Links call lists anew even if Connect throws.
        m_user->Record().cached.Clear();
        CZrUser_Item a(from), b(to);
        m_user->Connect(a, b, mode);
        return ZR_OK;
    }
    ZrResult Disconnect(void *from, void *to) override
    {
        if (!m_pv->link)
            return ZR_E_NOTIMPL;
        m_user->Record().cached.Clear();
        CZrUser_Item a(from), b(to);
        m_user->Disconnect(a, b);
        return ZR_OK;
    }
    uint32_t ConnectionFlags() override
    {
        // The three parts are separate bits, so the sum works as an or: flag8 together with link
        // gives 8 + 128 = 136.
        return (m_pv->flag8 ? 8u : 0u) + (m_pv->customItemFlags ? 16u : 0u) + (m_pv->link ? 128u : 0u);
    }
    ZrResult CustomItemFlags(void *item, uint32_t *outFlags) override
    {
        if (!m_pv->customItemFlags)
            return ZR_E_NOTIMPL;
        CZrUser_Item wrapped(item);
        *outFlags = UserFlags(wrapped);
        return ZR_OK;
    }
    // Reads the mark and sets it again: the first call after InvalidateAll returns 0, later ones
    // return 1 until the next InvalidateAll.
    int32_t TestChanged() override
    {
        pv_SchematicConnection &record = m_user->Record();
        const bool seen = record.seen;
        record.seen = true;
        return seen ? 1 : 0;
    }
    uint32_t TagCount() override { return static_cast<uint32_t>(m_pv->tags->Count()); }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override { return m_pv->tags->Describe(index, out); }

private:
    uint32_t UserFlags(CZrUser_Item &item)
    {
        m_user->Record().flags = 0;
        m_user->ItemFlags(item);
        return m_user->Record().flags;
    }

    // The links of the item, listed again only when another item is asked about.
    const std::vector<CZrUser_Item> &Links(void *item)
    {
        pv_SchematicConnection &record = m_user->Record();
        CZrUser_Item asked(item);
        const char *cached = IdentOf(record.cached);
        // A null identity, from an unset or cleared item or a failed Ident, does not count as a
        // match, so the links are listed again. Identities are compared as pointers, not as text.
        if (!cached || cached != IdentOf(asked)) {
            record.cached = asked;
            record.links.clear();
            m_user->CollectLinks(asked);
        }
        return record.links;
    }

    pv_Meta_SchematicConnection *m_pv;
    std::unique_ptr<CZrSchematicConnection> m_user;
};

} // namespace

CZrMeta_SchematicConnection_Core::CZrMeta_SchematicConnection_Core(const char *name)
    : m_pv(std::make_unique<pv_Meta_SchematicConnection>())
{
    SetType("server");
    SetName(name);
    SetGuid(&IID_IZrSchematicConnection);
    m_pv->tags = &Tags();
    m_pv->core = this;
}

// The walk runs before m_pv is freed. Clearing owner makes a record's destructor skip the
// unlinking, which would otherwise write into the freed list head.
CZrMeta_SchematicConnection_Core::~CZrMeta_SchematicConnection_Core()
{
    // Connections still alive keep their records: they no longer belong to a list.
    for (pv_SchematicConnection *c = m_pv->first; c; c = c->next)
        c->owner = nullptr;
}

void CZrMeta_SchematicConnection_Core::SetGraph(const char *graph, bool flag8, bool link)
{
    m_pv->graph = graph ? graph : "";
    m_pv->flag8 = flag8;
    m_pv->link = link;
}

// Fixed flags for one type and flags from the user object exclude each other, so this and
// SetCustomItemFlags switch each other off. The value is 1, or 2 with alternate, and add4 adds 4:
// both arguments true give 6.
void CZrMeta_SchematicConnection_Core::SetItemType(const char *type, bool alternate, bool add4)
{
    m_pv->itemType = type ? type : "";
    m_pv->itemTypeMode = true;
    m_pv->customItemFlags = false;
    m_pv->itemFlags = (alternate ? 2u : 1u) + (add4 ? 4u : 0u);
}

void CZrMeta_SchematicConnection_Core::SetCustomItemFlags()
{
    m_pv->customItemFlags = true;
    m_pv->itemTypeMode = false;
}

// Clearing the cached item is enough to force a new listing; the old links stay in the record
// until Links next runs.
void CZrMeta_SchematicConnection_Core::InvalidateAll()
{
    for (pv_SchematicConnection *c = m_pv->first; c; c = c->next) {
        c->seen = false;
        c->cached.Clear();
    }
}

CZrGenericPolymorph *CZrMeta_SchematicConnection_Core::BuildObject(std::unique_ptr<PolymorphList>)
{
    auto polymorph =
        std::make_unique<CZrMetagenPolymorph<meta_SchematicConnectionServer, pv_Meta_SchematicConnection>>(m_pv.get());
    polymorph->AddFace<CZrImpl_SchematicConnection>().AddFace<CZrImpl_TagDescription>();
    return CZrThisModule::Instance().Keep(std::move(polymorph));
}
