// Host scenes saved through the module's saver, and the written files read back by the FBX
// component and by Assimp.
//
//   orvo::Host &host = SharedHost();
//   SetSaveOption(host, "units", 4);
//   orvo::HostScene scene;  ...build or load...
//   fs::path out = SaveScene(host, scene, dir / "out.fbx");     // throws SceneIoError on failure
//   ReadBack file(out);  file.scene->GetRootNode() ...
#pragma once

#include "loaded_scene.hpp"

#include <fbx/fbx.hpp>

#include <orvo/host_scene.hpp>
#include <orvo/interface_ref.hpp>
#include <orvo_abi/saver.h>
#include <orvo/scene/scene.hpp>
#include <orvo/scene_io.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace interchange_test {

inline void SetSaveOption(orvo::Host &host, const std::string &name, int value)
{
    host.services().userValues.set("sceneio.fbx.save." + name, orvo::UserValueType::Integer, std::to_string(value));
}

inline void SetSaveScale(orvo::Host &host, double scale)
{
    host.services().userValues.set("sceneio.fbx.save.scale", orvo::UserValueType::Float, std::to_string(scale));
}

inline std::filesystem::path SaveScene(orvo::Host &host, orvo::HostScene &scene, const std::filesystem::path &out,
                                       void *monitor = nullptr)
{
    orvo::saveScene(host, scene, out, {"", monitor});
    return out;
}

// A fresh instance of the module's FBX saver, to drive its entry points directly; empty when the
// host has none.
inline orvo::InterfaceRef NewSaver(orvo::Host &host)
{
    for (const auto &entry : host.services().servers.withInterface(IID_IZrSaver)) {
        void *object = nullptr;
        if (entry.name == "fbx2013" && entry.generate("fbx2013", IID_IZrSaver, &object) == ZR_OK)
            return orvo::InterfaceRef::adopt(object);
    }
    return {};
}

// A written file as the FBX component reads it.
struct ReadBack {
    explicit ReadBack(const std::filesystem::path &path)
    {
        importer = fbx::FbxImporter::Create(manager.get(), "");
        scene = fbx::FbxScene::Create(manager.get(), "");
        ok = importer->Initialize(path.c_str(), -1, nullptr) && importer->Import(scene);
        if (!ok)
            error = importer->GetStatus().GetErrorString();
        importer->GetFileVersion(major, minor, revision);
    }
    fbx::FbxNode *Node(const char *name) const { return scene->FindNodeByName(name); }

    struct ManagerDeleter {
        void operator()(fbx::FbxManager *m) const { m->Destroy(); }
    };
    std::unique_ptr<fbx::FbxManager, ManagerDeleter> manager{fbx::FbxManager::Create()};
    fbx::FbxImporter *importer = nullptr;
    fbx::FbxScene *scene = nullptr;
    bool ok = false;
    std::string error;
    int major = 0, minor = 0, revision = 0;
};

// A locator with its own translation, rotation (radians) and scale.
inline orvo::scene::Item &AddLocator(orvo::scene::Scene &model, const char *name, orvo::scene::Item *parent,
                                     const orvo::scene::Vec3 &pos = {0, 0, 0},
                                     const orvo::scene::Vec3 &rot = {0, 0, 0},
                                     const orvo::scene::Vec3 &scl = {1, 1, 1}, const char *type = "locator")
{
    using orvo::scene::TransformKind;
    orvo::scene::Item &item = model.addItem(type);
    item.setName(name);
    if (parent)
        item.setParent(parent);
    const orvo::scene::ChannelAccess setup = model.channels(orvo::scene::Action::Setup);
    model.setTransformVector(item, setup, TransformKind::Scale, scl);
    model.setTransformVector(item, setup, TransformKind::Rotation, rot);
    model.setTransformVector(item, setup, TransformKind::Translation, pos);
    return item;
}

} // namespace interchange_test
