/*
 * Publishes a described notifier to the host: GetObject builds a polymorph for
 * impl_Notifier_Server instances, and an instance passes arguments and clients on to the user
 * notifier made by the core's NewUserObject. Instances share pv_Meta_Notifier with the core,
 * reading the name and tags from it and registering their user notifiers in its live set, which
 * ForEachNotifier walks. An instance uses that record even in its destructor, so the core has to
 * outlive its instances.
 */
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/meta_notifier.hpp>

#include "meta_tags.hpp"

#include <memory>
#include <set>
#include <vector>

struct pv_Meta_Notifier {
    const TagList *tags = nullptr;
    CZrMeta_Notifier_Core *core = nullptr;
    std::string name;
    std::set<CZrNotifier_Core *> live;
    std::vector<std::unique_ptr<CZrGenericPolymorph>> built;
};

// One host instance of a described notifier, owning its user notifier.
class impl_Notifier_Server : public CZrImpl_Notifier, public CZrImpl_TagDescription {
public:
    explicit impl_Notifier_Server(pv_Meta_Notifier *meta) : m_meta(meta), m_user(meta->core->NewUserObject())
    {
        // NewUserObject may return null; such an instance still answers Name and the tag calls,
        // while calls through User() throw ZR_E_NOOBJECT.
        if (m_user)
            meta->live.insert(m_user.get());
    }
    // The body runs before m_user is destroyed, so the set drops the pointer while the notifier
    // still exists.
    ~impl_Notifier_Server() override { m_meta->live.erase(m_user.get()); }

    ZrResult Name(const char **out) override
    {
        *out = m_meta->name.c_str();
        return ZR_OK;
    }
    ZrResult SetArgs(const char *args) override
    {
        m_args = args ? args : "";
        User().SetArgs(args);
        return ZR_OK;
    }
    ZrResult Args(const char **out) override
    {
        *out = m_args.c_str();
        return ZR_OK;
    }
    ZrResult AddClient(void *client) override
    {
        CZrUser_CommandEvent event(client);
        if (!event.IsSet())
            return ZR_E_NOINTERFACE;
        // A client added again keeps its first entry.
        User().Clients().emplace(client, std::move(event));
        return ZR_OK;
    }
    ZrResult RemoveClient(void *client) override
    {
        User().Clients().erase(client);
        return ZR_OK;
    }

    uint32_t TagCount() override { return MetaTagCount(m_meta->tags); }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override
    {
        return DescribeMetaTag(m_meta->tags, index, out);
    }

private:
    CZrNotifier_Core &User()
    {
        if (!m_user)
            throw ZrResult(ZR_E_NOOBJECT);
        return *m_user;
    }

    pv_Meta_Notifier *m_meta;
    std::string m_args;
    std::unique_ptr<CZrNotifier_Core> m_user;
};

CZrMeta_Notifier_Core::CZrMeta_Notifier_Core(const char *name) : m_pv(new pv_Meta_Notifier)
{
    SetType("server");
    SetName(name);
    SetGuid(&IID_IZrNotifier);
    m_pv->tags = &Tags();
    m_pv->core = this;
    m_pv->name = name;
}

CZrMeta_Notifier_Core::~CZrMeta_Notifier_Core()
{
    delete m_pv;
}

void CZrMeta_Notifier_Core::ForEachNotifier()
{
    // A visit may release an instance: walk a copy.
    const std::set<CZrNotifier_Core *> live = m_pv->live;
    // The count test skips a notifier whose instance was released by an earlier visit; its stale
    // pointer in the copy is compared but not dereferenced.
    for (CZrNotifier_Core *notifier : live)
        if (m_pv->live.count(notifier))
            VisitNotifier(*notifier);
}

CZrGenericPolymorph *CZrMeta_Notifier_Core::GetObject()
{
    auto polymorph = std::make_unique<CZrMetagenPolymorph<impl_Notifier_Server, pv_Meta_Notifier>>(m_pv);
    polymorph->AddFace<CZrImpl_Notifier>().AddFace<CZrImpl_TagDescription>();
    // Growing the vector moves the unique_ptrs, not the polymorphs, so pointers returned earlier
    // stay valid until the core is destroyed.
    m_pv->built.push_back(std::move(polymorph));
    return m_pv->built.back().get();
}
