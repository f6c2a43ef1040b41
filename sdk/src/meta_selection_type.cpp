/*
 * Describes a selection type to the host and offers the calls that change its selection. GetObject
 * builds the polymorph for the host's instances, which answer from pv_Meta_SelectionType and from
 * the handler given by the core's NewHandler. Select, Deselect, Clear and TypeRequest go the other
 * way, to the host's selection service, and name the type by the number derived from the
 * constructor's code. Service() fetches that service when needed, so these calls throw if the host
 * does not provide it.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/id4.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/meta_selection_type.hpp>

#include "meta_tags.hpp"

#include <memory>
#include <vector>

struct pv_Meta_SelectionType {
    const TagList *tags = nullptr;
    std::string name;
    CZrMeta_SelectionType_Core *core = nullptr;
    vt_IZrSelectionService **service = nullptr;
    int32_t typeCode = -1;
    bool flag = false;
    std::vector<std::unique_ptr<CZrGenericPolymorph>> built;
};

// One host instance of a described selection type, answering through its handler.
class impl_SelectionType_Server : public CZrImpl_SelectionType, public CZrImpl_TagDescription {
public:
    explicit impl_SelectionType_Server(pv_Meta_SelectionType *meta) : m_meta(meta), m_handler(meta->core->NewHandler())
    {
    }

    // Without a handler the type reports size 0, and Compare and Entry7 likewise answer 0.
    uint32_t Size() override { return m_handler ? m_handler->Size() : 0; }
    uint32_t Flags() override { return m_meta->flag ? 1 : 0; }
    const char *TypeName() override { return m_meta->name.c_str(); }
    int32_t Compare(const void *a, const void *b) override { return m_handler ? m_handler->Compare(a, b) : 0; }
    int32_t Entry7(void *argument) override { return m_handler ? m_handler->Entry7(argument) : 0; }

    uint32_t TagCount() override { return MetaTagCount(m_meta->tags); }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override
    {
        return DescribeMetaTag(m_meta->tags, index, out);
    }

private:
    pv_Meta_SelectionType *m_meta;
    CZrSelectionTypeHandler *m_handler;   // the core's
};

CZrMeta_SelectionType_Core::CZrMeta_SelectionType_Core(const char *name, const char *code)
    : m_pv(new pv_Meta_SelectionType)
{
    SetType("server");
    SetName(name);
    SetGuid(&IID_IZrSelectionType);
    // The same code goes out as a tag and becomes the numeric type code below, so the description
    // and the service calls refer to one type.
    SetTag("selType.codeID4", code);
    m_pv->tags = &Tags();
    m_pv->name = name;
    m_pv->core = this;
    m_pv->service = GetGlobalService<vt_IZrSelectionService>();
    m_pv->typeCode = static_cast<int32_t>(StringToID4(code));
}

CZrMeta_SelectionType_Core::~CZrMeta_SelectionType_Core()
{
    delete m_pv;
}

void CZrMeta_SelectionType_Core::SetFlag(bool on)
{
    m_pv->flag = on;
}

int32_t CZrMeta_SelectionType_Core::TypeCode() const
{
    return m_pv->typeCode;
}

// Cores are made before the host's context arrives: the service comes on first use.
vt_IZrSelectionService **CZrMeta_SelectionType_Core::Service()
{
    if (!m_pv->service)
        m_pv->service = GetGlobalService<vt_IZrSelectionService>();
    if (!m_pv->service)
        throw ZrResult(ZR_E_INVALID);
    return m_pv->service;
}

void CZrMeta_SelectionType_Core::Select(const void *packet, bool add)
{
    vt_IZrSelectionService **service = Service();
    const uint32_t type = static_cast<uint32_t>(m_pv->typeCode);
    // Without add, the current selection of this type is cleared first. If that fails the
    // exception leaves here, and the new packet is not selected.
    if (!add)
        ThrowIfFailed((*service)->Clear(service, type));
    ThrowIfFailed((*service)->Select(service, type, packet));
}

void CZrMeta_SelectionType_Core::Deselect(const void *packet)
{
    vt_IZrSelectionService **service = Service();
    // The service is a pointer to a function table pointer, so it is passed again as the first
    // argument, in the place of this.
    ThrowIfFailed((*service)->Deselect(service, static_cast<uint32_t>(m_pv->typeCode), packet));
}

void CZrMeta_SelectionType_Core::Clear()
{
    vt_IZrSelectionService **service = Service();
    ThrowIfFailed((*service)->Clear(service, static_cast<uint32_t>(m_pv->typeCode)));
}

void CZrMeta_SelectionType_Core::TypeRequest()
{
    vt_IZrSelectionService **service = Service();
    ThrowIfFailed((*service)->Entry14(service, static_cast<uint32_t>(m_pv->typeCode)));
}

CZrGenericPolymorph *CZrMeta_SelectionType_Core::GetObject()
{
    auto polymorph = std::make_unique<CZrMetagenPolymorph<impl_SelectionType_Server, pv_Meta_SelectionType>>(m_pv);
    polymorph->AddFace<CZrImpl_SelectionType>().AddFace<CZrImpl_TagDescription>();
    // The polymorph works with m_pv as a raw pointer while m_pv owns the polymorph, so both end
    // together in the core's destructor. The caller borrows the returned pointer and must not
    // delete it.
    m_pv->built.push_back(std::move(polymorph));
    return m_pv->built.back().get();
}
