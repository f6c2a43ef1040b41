// The manager owns every object made through it and frees what is left when destroyed.
//
//   fbx::FbxManager *mgr = fbx::FbxManager::Create();
//   auto *ios = fbx::FbxIOSettings::Create(mgr, "IOSRoot");  mgr->SetIOSettings(ios);
//   auto *scene = fbx::FbxScene::Create(mgr, "");
//   ...
//   mgr->Destroy();                       // frees the scene, importer, exporter and the rest
//
// FbxManager::GetFileFormatVersion answers the newest file version the reader accepts. The
// manager sits with the objects it owns; its readers and writers come from the io layer.
#pragma once

#include <fbx/scene/fbx_containers.hpp>

#include <memory>
#include <unordered_map>
#include <vector>

namespace fbx {

class FbxObject;
class FbxClassId;
class FbxPropertyLayout;
class FbxIOSettings;
class FbxIOPluginRegistry;

class FbxManager
{
public:
    static FbxManager *Create();
    void Destroy();
    ~FbxManager();
    FbxManager(const FbxManager &) = delete;
    FbxManager &operator=(const FbxManager &) = delete;

    static void GetFileFormatVersion(int &major, int &minor, int &revision);

    FbxIOPluginRegistry *GetIOPluginRegistry() const;
    void SetIOSettings(FbxIOSettings *settings) { mIOSettings = settings; }
    FbxIOSettings *GetIOSettings() const { return mIOSettings; }

    int GetObjectCount() const { return static_cast<int>(mObjects.size()); }

    // Object ownership, used by FbxObject::Create and Destroy.
    void Adopt(FbxObject *object);
    void Release(FbxObject *object);
    FbxUInt64 NextUniqueId() { return ++mLastId; }
    // The names of the properties objects of this object's class are made with, taken from the
    // first one made, or the class's table with its defaults; null for a class without
    // properties.
    const std::shared_ptr<const FbxPropertyLayout> &ClassLayout(const FbxObject &object);

private:
    FbxManager();

    std::vector<std::unique_ptr<FbxObject>> mObjects;
    std::unordered_map<const FbxClassId *, std::shared_ptr<const FbxPropertyLayout>> mClassLayouts;
    FbxIOSettings *mIOSettings = nullptr;
    FbxUInt64 mLastId = 0;
    bool mDestroying = false;
};

} // namespace fbx
