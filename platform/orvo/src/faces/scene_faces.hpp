// The host objects of one scene. Items, meshes, triangle groups, graphs and the scene itself
// each get one object, kept until the scene is closed, so the same interface pointer comes back
// every time (savers key maps by item pointers). Objects hold the shared state, the cache holds
// one reference on each; close() drops those references and breaks the cycle. After close a
// request makes a fresh object that only the receiver holds.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene/scene_error.hpp>

#include <orvo_abi/value.h>
#include <orvo_abi/visitor.h>
#include <orvo/scene/mesh_accessors.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvo {

// An out argument a module must pass; a null one is ZR_E_INVALID.
template <class T>
T &outArg(T *out)
{
    if (!out)
        scene::fail(ZR_E_INVALID);
    return *out;
}

inline const char *textArg(const char *text)
{
    if (!text)
        scene::fail(ZR_E_INVALID);
    return text;
}

// IZrStringTag answers over a tag list, shared by items, polygons and triangle surfaces.
inline ZrResult tagGet(const char *text, const char **outText)
{
    outArg(outText) = text;
    return text ? ZR_OK : ZR_E_NOTFOUND;
}

inline ZrResult tagByIndex(const scene::TagList &tags, int32_t index, uint32_t *outTagType, const char **outText)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tags.size())
        return ZR_E_OUTOFRANGE;
    outArg(outTagType) = tags[static_cast<std::size_t>(index)].first;
    outArg(outText) = tags[static_cast<std::size_t>(index)].second;
    return ZR_OK;
}

// A module's visitor as the accessors call it: synchronously, once per element.
inline scene::Visitor visitorOf(void *visitor)
{
    auto **v = static_cast<vt_IZrVisitor **>(visitor);
    if (!v)
        scene::fail(ZR_E_INVALID);
    return [v] { return (*v)->Evaluate(v); };
}

class SceneFaces : public std::enable_shared_from_this<SceneFaces> {
public:
    explicit SceneFaces(std::shared_ptr<scene::Scene> scene) : scene_(std::move(scene)) {}
    ~SceneFaces();

    scene::Scene &scene() const { return *scene_; }

    // Interface pointers with one reference for the receiver.
    void *sceneInterface();
    void *itemInterface(scene::Item &item);
    void *meshInterface(scene::Mesh &mesh);
    void *triangleGroupInterface(scene::TriangleGroup &group);
    // Null for a graph the scene does not have.
    void *graphInterface(std::string_view name);

    // The item behind an interface pointer a module passes in: any face of one of this scene's
    // items. Throws ZR_E_INVALID for anything else, so an item of another scene never gets in.
    scene::Item &itemOf(void *iface) const;
    scene::Item *itemOrNull(void *iface) const { return iface ? &itemOf(iface) : nullptr; }

    // Makes a package the scene does not know yet known to it, when a source can (a module's
    // package server); false when none can.
    using PackageSource = std::function<bool(scene::Scene &, std::string_view)>;
    void setPackageSource(PackageSource source);
    bool providePackage(std::string_view name);

    // The channel's hint table in the interface's layout, ended by {-1, null}; null without hints.
    const ZrTextHint *hintTable(const scene::ChannelDef &def);

    void close();

private:
    template <class Object, class Model>
    void *cached(const Model &model);

    std::shared_ptr<scene::Scene> scene_;
    std::mutex mutex_;
    bool closed_ = false;
    std::unordered_map<const void *, HostObject *> objects_;
    std::unordered_map<const scene::ChannelDef *, std::vector<ZrTextHint>> hints_;
    PackageSource packageSource_;
};

} // namespace orvo
