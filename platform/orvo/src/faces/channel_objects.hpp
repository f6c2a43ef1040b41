// Channel access for one action and time: IZrChannelRead, and IZrChannelWrite for a named
// action. Values of object channels come back as the host objects of meshes and triangle
// groups; envelopes as IZrEnvelope objects with a key cursor (IZrKeyframe).
#pragma once

#include "faces/scene_faces.hpp"

#include <orvo_abi/channel.h>

namespace orvo {

class ChannelsObject;

class ChannelReadFace {
public:
    explicit ChannelReadFace(ChannelsObject &owner) : o_(owner) {}
    ZrResult Integer(void *item, int32_t channel, int32_t *out);
    ZrResult Double(void *item, int32_t channel, double *out);
    ZrResult ValueObject(void *item, int32_t channel, void **outValue);
    ZrResult String(void *item, int32_t channel, const char **outText);
    ZrResult Envelope(void *item, int32_t channel, void **outEnvelope);
    int32_t IsAnimated(void *item, int32_t channel);
    int32_t Flag(void *item, int32_t channel);

private:
    ChannelsObject &o_;
};

class ChannelWriteFace {
public:
    explicit ChannelWriteFace(ChannelsObject &owner) : o_(owner) {}
    ZrResult ValueObject(void *item, int32_t channel, void **outValue);
    ZrResult Integer(void *item, int32_t channel, int32_t value);
    ZrResult Double(void *item, int32_t channel, double value);
    ZrResult String(void *item, int32_t channel, const char *text);
    ZrResult Envelope(void *item, int32_t channel, void **outEnvelope);

private:
    ChannelsObject &o_;
};

class ChannelsObject : public HostObject {
public:
    ChannelsObject(std::shared_ptr<SceneFaces> faces, scene::Action action, double time);

    // The access behind a read or write face; throws ZR_E_INVALID for any other pointer.
    static const scene::ChannelAccess &accessOf(void *iface);
    static ChannelsObject &ownerOf(void *iface);
    // A locator's world matrix through this access. The evaluated state cannot change under a
    // read, so its worlds are kept: a parent's serves all its children.
    scene::Matrix4 worldMatrix(const scene::Item &locator);

    SceneFaces &faces() const { return *faces_; }
    const scene::ChannelAccess &access() const { return access_; }
    // The item and a checked channel index.
    scene::Item &item(void *iface) const { return faces_->itemOf(iface); }
    std::uint32_t channel(const scene::Item &item, int32_t channel) const;
    ZrResult valueObject(void *item, int32_t channel, void **outValue);
    ZrResult envelope(void *item, int32_t channel, void **outEnvelope);

private:
    std::shared_ptr<SceneFaces> faces_;
    scene::ChannelAccess access_;
    ChannelReadFace readImpl_{*this};
    ChannelWriteFace writeImpl_{*this};
    HostFace readFace_, writeFace_;
    std::unordered_map<const scene::Item *, scene::Matrix4> worlds_;
};

// Parses an action name: null is the evaluated state; ZR_E_INVALID for an unknown name.
scene::Action actionNamed(const char *name);

} // namespace orvo
