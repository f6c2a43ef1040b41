// The loader-info object handed to loaders built on the library's scene-loader base: it
// records the class, flags and root type the loader reports when it recognises a file.
#pragma once

#include <orvo/host_object.hpp>

#include <orvo_abi/loader.h>

#include <string>

namespace orvo {

class LoaderInfoObject;

class SceneLoaderTargetFace {
public:
    explicit SceneLoaderTargetFace(LoaderInfoObject &owner) : o_(owner) {}
    ZrResult SetRootType(const char *typeName);

private:
    LoaderInfoObject &o_;
};

class LoaderInfoObject : public HostObject {
public:
    LoaderInfoObject();

    ZrResult SetClass(const ZrGuid *loadClass);
    ZrResult SetFlags(uint32_t flags);

    const ZrGuid *loadClass() const { return loadClass_; }
    uint32_t flags() const { return flags_; }
    const std::string &rootType() const { return rootType_; }

private:
    friend class SceneLoaderTargetFace;
    const ZrGuid *loadClass_ = nullptr;
    uint32_t flags_ = 0;
    std::string rootType_;
    SceneLoaderTargetFace targetImpl_{*this};
    HostFace face_, targetFace_;
};

} // namespace orvo
