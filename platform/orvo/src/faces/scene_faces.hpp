// The host objects of one scene. Items, meshes, triangle groups, graphs and the scene itself
// each get one object, kept until the scene is closed, so the same interface pointer comes back
// every time (savers key maps by item pointers). Objects hold the shared state, the cache holds
// one reference on each; close() drops those references and breaks the cycle. Item objects sit
// in storage of the faces' own and keep the faces alive while any of them lives. After close a
// request makes a fresh object that only the receiver holds.
#pragma once

#include "faces/face_arguments.hpp"

#include <orvo/host_object.hpp>
#include <orvo/scene/scene.hpp>

#include <orvo_abi/value.h>

#include <atomic>
#include <functional>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvo {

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

    // Item objects report their birth and death: the last one gone lets the faces go.
    void itemObjectMade();
    void itemObjectGone();

private:
    template <class Object, class Model>
    void *cached(const Model &model);
    HostObject *makeItemObject(scene::Item &item);

    std::shared_ptr<scene::Scene> scene_;
    std::mutex mutex_;
    bool closed_ = false;
    std::unordered_map<const void *, HostObject *> objects_;
    // Item objects by the item's serial, and the optional faces of each type code (-1: not
    // asked yet): an item's interface is a plain index on the paths a load takes per item.
    std::vector<HostObject *> items_;
    std::vector<int> faceBits_;
    // Items live until the scene closes, so their objects are handed out from blocks given
    // back all at once.
    std::pmr::monotonic_buffer_resource itemStorage_{std::size_t(64) << 10};
    std::atomic<std::size_t> liveItems_{0};
    std::shared_ptr<SceneFaces> self_;   // set while liveItems_ is not 0
    std::unordered_map<const scene::ChannelDef *, std::vector<ZrTextHint>> hints_;
    PackageSource packageSource_;
};

} // namespace orvo
