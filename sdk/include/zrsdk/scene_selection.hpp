// The scene the host's selection designates, and channel access to it at the selection's time.
//
//   CZrSceneSelection selected;
//   CZrUser_ChannelRead read;
//   if (selected.GetChannelRead(read)) ...          // the evaluated state
//   selected.GetChannels(write, nullptr);           // the "edit" action
//
// Each answers false, leaving the caller's wrapper as it was, when there is no such scene.
#pragma once

#include <zrsdk/wrappers.hpp>

class CZrSceneSelection {
public:
    CZrSceneSelection();

    bool GetScene(CZrUser_Scene &out);
    bool GetChannelRead(CZrLocalizedObject &out);
    bool GetChannels(CZrLocalizedObject &out, const char *action);

private:
    bool Access(CZrLocalizedObject &out, const char *action);

    vt_IZrSelectionService **m_service;
    CZrUser_ScenePacketTranslation m_translation;
    uint32_t m_type = 0;
};
