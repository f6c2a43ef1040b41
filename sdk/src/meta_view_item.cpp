/*
 * Builds two host-facing faces, one drawing a view item in 3D and one listing the assets of an
 * instance, each passing host calls to a user object. A core's constructor fills a record with a
 * pointer to itself; BuildObject hands that record to BuildFace, which leaves the polymorph with
 * the module. When a face is spawned, its constructor asks the core for a new user object. The
 * item is filled in afterwards, through SetAggregateData, so user constructors cannot rely on it.
 */
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/meta_package.hpp>
#include <zrsdk/meta_view_item.hpp>
#include <zrsdk/this_module.hpp>

namespace {

// The aggregated faces take the item of the package instance that the host asked.
template <class S, class R>
class CZrMetaPackagePolymorph : public CZrMetagenPolymorph<S, R> {
public:
    using CZrMetagenPolymorph<S, R>::CZrMetagenPolymorph;
    // Poly_QueryInterface calls this once the aggregated instance is made, with the outer object's
    // AggregateData. That is null unless the outer polymorph overrides it, and the item then stays
    // as constructed. Non-null data must be a CZrPackage, since the cast is unchecked.
    void SetAggregateData(void *object, void *data) override
    {
        if (data)
            static_cast<S *>(object)->item.SetFrom(static_cast<CZrPackage *>(data)->item.RawPointer());
    }
};

class meta_ViewItem3D : public CZrImpl_ViewItem3D {
public:
    // The record is kept as a raw pointer because the optional draws read its flags on each call,
    // so the core owning it has to outlive the face.
    explicit meta_ViewItem3D(pv_Meta_ViewItem3D *pv) : m_pv(pv), m_user(pv->core->NewUserObject()) {}

    ZrResult Draw(void *read, void *strokes, int32_t flags, const double *xyz) override
    {
        CZrUser_ChannelRead channels(read);
        CZrUser_StrokeDraw draw(strokes);
        CZrVector3d where;
        // Without a position the user object still gets a pointer to where, holding its
        // default-constructed value, so a null xyz cannot be told apart there.
        if (xyz)
            where.Set(xyz[0], xyz[1], xyz[2]);
        m_user->Draw(item, channels, draw, flags, &where);
        return ZR_OK;
    }
    ZrResult DrawPlain(void *read, void *strokes) override
    {
        // The flag is read before the wrappers are made, so a core that did not opt in answers
        // ZR_E_NOTIMPL without touching read or strokes.
        if (!m_pv->drawPlain)
            return ZR_E_NOTIMPL;
        CZrUser_ChannelRead channels(read);
        CZrUser_StrokeDraw draw(strokes);
        m_user->DrawPlain(item, channels, draw);
        return ZR_OK;
    }
    int32_t TestAnswer() override { return m_pv->testAnswer ? 0 : 1; }
    ZrResult DrawNumbered(void *read, void *strokes, int32_t number) override
    {
        if (!m_pv->drawNumbered)
            return ZR_E_NOTIMPL;
        CZrUser_ChannelRead channels(read);
        CZrUser_StrokeDraw draw(strokes);
        m_user->DrawNumbered(item, channels, draw, number);
        return ZR_OK;
    }

    CZrUser_Item item;

private:
    pv_Meta_ViewItem3D *m_pv;
    std::unique_ptr<CZrViewItem3D> m_user;
};

class meta_InstanceAssets : public CZrImpl_InstanceAssets {
public:
    explicit meta_InstanceAssets(pv_Meta_InstanceAssets *pv) : m_user(pv->core->NewUserObject()) {}

    ZrResult AssetCount(int32_t *outCount) override
    {
        // Each count rebuilds the list from scratch; without the clear, a second call would append
        // the same assets again. The host has to ask for the count first: until then the list is
        // empty and At refuses index 0.
        m_user->Assets().clear();
        m_user->CollectAssets(item);
        *outCount = static_cast<int32_t>(m_user->Assets().size());
        return ZR_OK;
    }
    ZrResult AssetByIndex(int32_t index, int32_t *outFlag, const char **outSecond, char *buffer, uint32_t length) override
    {
        // The second text is handed out as a pointer into the record, so it holds only until the
        // next AssetCount clears the list. The first text is copied and may be cut to the buffer.
        const AssetRecord &record = At(index);
        *outFlag = record.flag ? 1 : 0;
        *outSecond = record.second.c_str();
        return CopyStringToBuffer(record.text, buffer, length);
    }
    ZrResult AssetExtraText(int32_t index, char *buffer, uint32_t length) override
    {
        const AssetRecord &record = At(index);
        // An empty extra text is reported as not found, so the host can tell it from a copied one;
        // AddAsset stores a null extra as empty.
        if (record.extra.empty())
            return ZR_E_NOTFOUND;
        return CopyStringToBuffer(record.extra, buffer, length);
    }
    ZrResult AssetText(int32_t value, char *buffer, uint32_t length) override
    {
        return CopyStringToBuffer(m_user->AssetText(item, value), buffer, length);
    }
    ZrResult AssetAction(void *first, void *second) override
    {
        m_user->AssetAction(item, first, second);
        return ZR_OK;
    }

    CZrUser_Item item;

private:
    const AssetRecord &At(int32_t index) const
    {
        const auto &assets = m_user->Assets();
        // The cast folds both bounds into one test: index -1 becomes 4294967295, which is not
        // below a size of, say, 3, and ZR_E_OUTOFRANGE is thrown.
        ThrowIfFalse(static_cast<uint32_t>(index) < assets.size(), ZR_E_OUTOFRANGE);
        return assets[static_cast<size_t>(index)];
    }

    std::unique_ptr<CZrInstanceAssets> m_user;
};

// S is the implementing class, Face the interface it answers and R the core's record passed to S.
// Keep takes ownership, so callers get a pointer they must not delete.
template <class S, class Face, class R>
CZrGenericPolymorph *BuildFace(R *record)
{
    auto polymorph = std::make_unique<CZrMetaPackagePolymorph<S, R>>(record);
    polymorph->template AddFace<Face>();
    return CZrThisModule::Instance().Keep(std::move(polymorph));
}

} // namespace

CZrMeta_ViewItem3D_Core::CZrMeta_ViewItem3D_Core() : m_pv(std::make_unique<pv_Meta_ViewItem3D>())
{
    SetType("interface");
    SetGuid(&IID_IZrPackageInstance);
    // Has to be set before a face is spawned, because the face's constructor calls NewUserObject
    // through it.
    m_pv->core = this;
}

CZrMeta_ViewItem3D_Core::~CZrMeta_ViewItem3D_Core() = default;

CZrGenericPolymorph *CZrMeta_ViewItem3D_Core::BuildObject(std::unique_ptr<PolymorphList>)
{
    return BuildFace<meta_ViewItem3D, CZrImpl_ViewItem3D>(m_pv.get());
}

void CZrInstanceAssets::AddAsset(const char *text, const char *second, const char *extra, bool flag)
{
    // Null texts become empty strings here, since constructing a std::string from null is
    // undefined.
    m_assets.push_back({text ? text : "", second ? second : "", extra ? extra : "", flag});
}

CZrMeta_InstanceAssets_Core::CZrMeta_InstanceAssets_Core() : m_pv(std::make_unique<pv_Meta_InstanceAssets>())
{
    SetType("interface");
    SetGuid(&IID_IZrPackageInstance);
    m_pv->core = this;
}

CZrMeta_InstanceAssets_Core::~CZrMeta_InstanceAssets_Core() = default;

CZrGenericPolymorph *CZrMeta_InstanceAssets_Core::BuildObject(std::unique_ptr<PolymorphList>)
{
    return BuildFace<meta_InstanceAssets, CZrImpl_InstanceAssets>(m_pv.get());
}
