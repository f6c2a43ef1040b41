/*
 * Gives access to the scene that is current in the host's selection, and to its channels for
 * reading or editing. The constructor looks up the service, the type code and the packet
 * translation once; GetScene uses them to turn the current packet into a scene, and Access builds
 * both channel calls on that.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/scene_selection.hpp>

#include "packet_walk.hpp"

CZrSceneSelection::CZrSceneSelection() : m_service(GetGlobalService<vt_IZrSelectionService>())
{
    if (m_service)
        m_type = (*m_service)->LookupType(m_service, "cinema");
    AllocateTranslation(m_service, "cinema", m_translation);
}

bool CZrSceneSelection::GetScene(CZrUser_Scene &out)
{
    if (!m_service || !m_translation.IsSet())
        return false;
    void *packet = (*m_service)->Current(m_service, m_type);
    void *raw = nullptr;
    if (!packet || ZR_FAILED(m_translation.Scene(packet, &raw)) || !raw)
        return false;
    return out.TakeFrom(raw);
}

bool CZrSceneSelection::Access(CZrLocalizedObject &out, const char *action)
{
    CZrUser_Scene scene;
    if (!GetScene(scene))
        return false;
    // m_service needs no test here, because GetScene has already failed without it.
    const double time = (*m_service)->Time(m_service);
    void *raw = nullptr;
    if (ZR_FAILED(scene.Channels(action, time, &raw)) || !raw)
        return false;
    return out.TakeFrom(raw);
}

bool CZrSceneSelection::GetChannelRead(CZrLocalizedObject &out)
{
    return Access(out, nullptr);
}

bool CZrSceneSelection::GetChannels(CZrLocalizedObject &out, const char *action)
{
    // Null is what GetChannelRead passes for reading, so a missing action is replaced.
    return Access(out, action ? action : "edit");
}
