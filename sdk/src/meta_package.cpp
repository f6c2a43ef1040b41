/*
 * Presents a described package to the host as a server object that hands out instances. The core's
 * constructor makes the instance polymorph, Prepare finds the channel description and may add a
 * channel UI child, and BuildObject gives both polymorphs their interface lists and the server to
 * the module. Attach then spawns a meta_PackageInstance, which forwards host calls to a user
 * object from NewUserObject. Server and core share their state through pv_Meta_Package. The
 * default package functions at the end need no description and work from one polymorph registered
 * by name.
 */
#include <zrsdk/meta_channel_ui.hpp>
#include <zrsdk/meta_package.hpp>
#include <zrsdk/this_module.hpp>

namespace {

class meta_PackageInstance;
class meta_PackageServer;

} // namespace

struct pv_Meta_Package {
    const TagList *tags = nullptr;
    CZrAttributeDesc *channels = nullptr;
    CZrMeta_Package_Core *core = nullptr;
    PolymorphList *serverInterfaces = nullptr;   // owned by the server polymorph
    std::unique_ptr<CZrGenericPolymorph> instancePolymorph;
    std::unique_ptr<PolymorphList> instanceInterfaces;
};

namespace {

class meta_PackageServer : public CZrImpl_Package, public CZrImpl_TagDescription {
public:
    explicit meta_PackageServer(pv_Meta_Package *pv) : m_pv(pv) {}

    ZrResult SetupChannels(void *addChannel) override
    {
        // No channel description, which is also the state before Prepare has run, means nothing to
        // add and counts as success.
        return m_pv->channels ? m_pv->channels->SetupChannels(addChannel) : ZR_OK;
    }
    ZrResult Attach(void **outInstance) override
    {
        InterfaceObject *spawned = m_pv->instancePolymorph->Spawn(nullptr);
        ThrowIfFalse(spawned != nullptr, ZR_E_FAILED);
        *outInstance = spawned;
        return ZR_OK;
    }
    ZrResult TestInterface(const ZrGuid *iid) override
    {
        // The question goes to the same polymorph that Attach spawns from, so the host can ask
        // before it attaches.
        return m_pv->instancePolymorph->TestInterface(iid) ? ZR_OK : ZR_NO;
    }
    uint32_t TagCount() override { return static_cast<uint32_t>(m_pv->tags->Count()); }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override { return m_pv->tags->Describe(index, out); }

private:
    pv_Meta_Package *m_pv;
};

class meta_PackageInstance : public CZrImpl_PackageInstance {
public:
    explicit meta_PackageInstance(pv_Meta_Package *pv) : m_user(pv->core->NewUserObject()) {}

    CZrPackage *User() const { return m_user.get(); }

    ZrResult Initialize(void *item, void *second) override
    {
        // The item is set before InitInstance so that the user object can already work with it
        // there.
        m_user->item.SetFrom(item);
        m_user->InitInstance(second);
        return ZR_OK;
    }
    void Cleanup() override {}
    ZrResult InstanceText(char *buffer, uint32_t length) override
    {
        std::string text;
        m_user->InstanceText(text);
        // Empty text means the user object has nothing to show; the host gets ZR_E_NOTIMPL and the
        // buffer is left as it was.
        if (text.empty())
            return ZR_E_NOTIMPL;
        return CopyToBuffer(text.c_str(), buffer, length);
    }
    ZrResult Entry6() override { return ZR_OK; }
    ZrResult TestItem(void *item) override
    {
        CZrUser_Item wrapped(item);
        return m_user->TestItem(wrapped) ? ZR_OK : ZR_NO;
    }
    ZrResult Notice8(void *item, uint32_t value) override
    {
        CZrUser_Item wrapped(item);
        m_user->OnNotice8(wrapped, value);
        return ZR_OK;
    }
    // The comma operator makes the user call first, drops its value and returns ZR_OK.
    ZrResult Notice9(void *a, void *b, void *c) override { return m_user->OnNotice9(a, b, c), ZR_OK; }
    ZrResult Notice10(void *a, void *b, void *c) override { return m_user->OnNotice10(a, b, c), ZR_OK; }
    void Notice11() override { m_user->OnNotice11(); }
    ZrResult Notice12(void *a, void *b, void *c) override { return m_user->OnNotice12(a, b, c), ZR_OK; }
    ZrResult Notice13(void *a, void *b, void *c) override { return m_user->OnNotice13(a, b, c), ZR_OK; }

private:
    std::unique_ptr<CZrPackage> m_user;
};

// Both polymorphs answer their own faces and aggregate what their list supports.
template <class T>
class ListedPolymorph : public CZrMetagenPolymorph<T, pv_Meta_Package> {
public:
    using CZrMetagenPolymorph<T, pv_Meta_Package>::CZrMetagenPolymorph;

    // The instances' aggregates (3D drawing, assets) take the item from the user object.
    void *AggregateData(void *object) override
    {
        // The result is a CZrPackage pointer turned into void, so an aggregate has to cast it back
        // to exactly that type; aggregates of the server get null.
        if constexpr (std::is_same_v<T, meta_PackageInstance>)
            return static_cast<meta_PackageInstance *>(object)->User();
        else
            return nullptr;
    }
};

} // namespace

CZrMeta_Package_Core::CZrMeta_Package_Core(const char *name) : m_pv(std::make_unique<pv_Meta_Package>())
{
    SetType("server");
    SetName(name);
    SetGuid(&IID_IZrPackage);
    m_pv->tags = &Tags();
    m_pv->core = this;
    auto instances = std::make_unique<ListedPolymorph<meta_PackageInstance>>(m_pv.get());
    instances->AddFace<CZrImpl_PackageInstance>();
    m_pv->instancePolymorph = std::move(instances);
}

CZrMeta_Package_Core::~CZrMeta_Package_Core() = default;

int32_t CZrMeta_Package_Core::Prepare()
{
    m_pv->channels = CZrMetaAttrDesc::Nearest(*this);
    // A channel UI made earlier ends the call here, so a second Prepare refreshes the description
    // pointer without adding a second child.
    if (!m_pv->channels || m_channelUI || !m_pv->channels->HasChannelUI())
        return 0;
    m_channelUI = std::make_unique<CZrMeta_ChannelUI<CZrChannelUI>>();
    AddChild(m_channelUI.get());
    return 0;
}

CZrGenericPolymorph *CZrMeta_Package_Core::BuildObject(std::unique_ptr<PolymorphList> serverInterfaces)
{
    // Taken before the list is moved into the server polymorph below; after that move the
    // unique_ptr would give null.
    m_pv->serverInterfaces = serverInterfaces.get();
    // The cast holds because the constructor stored exactly this type.
    auto *instances = static_cast<ListedPolymorph<meta_PackageInstance> *>(m_pv->instancePolymorph.get());
    instances->SetList(CollectInterfaces(&IID_IZrPackageInstance));
    auto server = std::make_unique<ListedPolymorph<meta_PackageServer>>(m_pv.get());
    server->SetList(std::move(serverInterfaces));
    server->AddFace<CZrImpl_Package>().AddFace<CZrImpl_TagDescription>();
    return CZrThisModule::Instance().Keep(std::move(server));
}

namespace {

constexpr const char *kDefaultInstances = "default_pkg_inst";

// Makes the shared polymorph on first use and registers it under kDefaultInstances, so later calls
// find the same one. Without a module cache it fails with ZR_E_FAILED.
CZrGenericPolymorph &DefaultInstances()
{
    ThrowIfFalse(ModuleCache() != nullptr, ZR_E_FAILED);
    if (CZrGenericPolymorph *found = FindNamedPolymorph(kDefaultInstances))
        return *found;
    auto *made = new CZrPolymorph<CZrImpl_PackageInstance>();
    AddNamedPolymorph(kDefaultInstances, made);
    made->AddFace<CZrImpl_PackageInstance>();
    return *made;
}

} // namespace

ZrResult DefaultPackageTestInterface(const ZrGuid *iid)
{
    return DefaultInstances().TestInterface(iid) ? ZR_OK : ZR_NO;
}

// Spawns from the polymorph that DefaultPackageTestInterface asks, so both rest on the same faces.
// The output is written only once the spawn has succeeded.
ZrResult DefaultPackageAttach(void **outInstance)
{
    InterfaceObject *spawned = DefaultInstances().Spawn(nullptr);
    ThrowIfFalse(spawned != nullptr, ZR_E_FAILED);
    *outInstance = spawned;
    return ZR_OK;
}
