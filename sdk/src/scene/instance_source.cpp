/*
 * Looks up the source item of a mesh instance and holds its reference while answering questions
 * about it.
 */
#include "instance_source.hpp"

CInstanceSource::CInstanceSource(vt_IZrSceneService **service, void *instance)
{
    void *raw = nullptr;
    // On failure m_source stays unset and both queries below answer false.
    if (!service || !instance || ZR_FAILED((*service)->ItemLookup(service, instance, &raw)) || !raw)
        return;
    m_source = static_cast<vt_IZrMeshInstanceSource **>(raw);
    m_item.SetFrom(raw);
}

CInstanceSource::~CInstanceSource()
{
    // The wrapper lets go before the reference from ItemLookup is released, so it does not outlast
    // the item.
    m_item.Clear();
    if (m_source)
        ReleaseObject(m_source);
}

bool CInstanceSource::IsTriangleSurface() const
{
    return m_source && (*m_source)->TestTypeName(m_source, "triSurf") == ZR_YES;
}

bool CInstanceSource::MeshChannel(int32_t &channel) const
{
    // The channel is meaningful only when this returns true.
    return m_source && ZR_SUCCEEDED((*m_source)->ChannelLookup(m_source, "mesh", &channel));
}
