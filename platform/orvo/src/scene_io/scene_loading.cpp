/*
 * Loads a file into a scene, either through the host's own format or through the loaders that
 * modules offer. The path is checked first, so that loaders see only files that could be opened.
 * Each candidate is then asked to recognize the file, and the first that does so must also load
 * it: a refusal moves the search on, but a failed load throws. Loaders come in two interface
 * forms, and each form has its own function for the sequence of recognizing, loading and cleaning
 * up.
 */
#include <orvo/scene_io.hpp>

#include <orvo/scene_file.hpp>

#include "faces/loader_info_object.hpp"
#include "scene_io/module_packages.hpp"
#include "scene_io/result_text.hpp"

#include <orvo_abi/loader.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>
#include <system_error>

namespace orvo {
namespace {

enum class Offer { Refused, Loaded };

// Cleanup has run whatever the answers; a failed load after recognition ends the search.
Offer outcome(ZrResult recognized, ZrResult loaded, const std::string &name, const std::string &file)
{
    // Recognition is tested first because the load result is still ZR_OK when no load was tried,
    // and would otherwise pass for success.
    if (ZR_FAILED(recognized))
        return Offer::Refused;
    if (ZR_FAILED(loaded))
        throw SceneIoError("loader " + name + " failed to load " + file + " (" + resultText(loaded) + ")");
    return Offer::Loaded;
}

// A loader that answers the record interface (IZrLoader1).
Offer offerToRecordLoader(const InterfaceRef &instance, const std::string &file, HostScene &scene,
                          const LoadRequest &request, const std::string &name)
{
    auto *loader = instance.as<vt_IZrLoader1>();
    // The same record goes to both calls, so what Recognize stores in it is there for LoadObject.
    // Its file name points into the caller's string, which outlives both.
    ZrLoaderInfoRecord record{};
    record.fileName = file.c_str();
    record.monitor = request.monitor;
    const ZrResult recognized = (*loader)->Recognize(loader, &record);
    ZrResult loaded = ZR_OK;
    if (ZR_SUCCEEDED(recognized))
        loaded = (*loader)->LoadObject(loader, &record, scene.sceneInterface());
    (*loader)->Cleanup(loader);
    return outcome(recognized, loaded, name, file);
}

// A loader built on the library's scene-loader base (IZrLoader with a loader-info object).
Offer offerToBaseLoader(const InterfaceRef &instance, const std::string &file, HostScene &scene,
                        const LoadRequest &request, const std::string &name)
{
    auto *loader = instance.as<vt_IZrLoader>();
    auto *info = new LoaderInfoObject;
    const ZrResult recognized = (*loader)->Recognize(loader, file.c_str(), info->primaryInterface());
    // The info object serves recognition only; this gives up the reference held here, on refusal
    // as well.
    info->release();
    ZrResult loaded = ZR_OK;
    if (ZR_SUCCEEDED(recognized))
        loaded = (*loader)->LoadObject(loader, nullptr, request.monitor, scene.sceneInterface());
    (*loader)->Cleanup(loader);
    return outcome(recognized, loaded, name, file);
}

// A file no loader can open gets its own reason, not a refusal by every loader.
void checkReadable(const std::filesystem::path &file)
{
    const std::string path = file.string();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // Tested before the error code, which may also be set for a missing file and would give a less
    // plain message.
    if (status.type() == std::filesystem::file_type::not_found)
        throw SceneIoError("cannot read " + path + ": no such file");
    if (status.type() == std::filesystem::file_type::directory)
        throw SceneIoError("cannot read " + path + ": it is a directory");
    if (ec)
        throw SceneIoError("cannot read " + path + ": " + ec.message());
    // Pipes and devices are turned away before the open below, which could block on a pipe that
    // has no writer.
    if (status.type() != std::filesystem::file_type::regular)
        throw SceneIoError("cannot read " + path + ": not a regular file");
    // Opening is the real test of permission, since status can succeed on a file that this process
    // may not read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw SceneIoError("cannot read " + path + ": " + std::strerror(errno));
    ::close(fd);
}

} // namespace

std::string loadScene(const Host &host, HostScene &scene, const std::filesystem::path &file, const LoadRequest &request)
{
    const std::string path = file.string();
    // This also runs when a loader is named. Naming one skips the host's own format below, even
    // for a file that carries its magic.
    checkReadable(file);
    // The host's own file needs no loader.
    if (request.loader.empty() && isSceneFile(file)) {
        readSceneFile(host, scene, file);
        return kSceneFileFormat;
    }

    // The scene is the file's from the start, so a loader may ask for its path; packages the
    // loader adds come from the modules.
    scene.model().setFilePath(path);
    scene.setPackageSource(modulePackages(host));
    const ServerDirectory &servers = host.services().servers;
    // Record loaders are placed ahead of base loaders, so they get the first chance when both
    // kinds would recognize the file.
    std::vector<ServerDirectory::Entry> loaders = servers.withInterface(IID_IZrLoader1);
    for (auto &candidate : servers.withInterface(IID_IZrLoader))
        loaders.push_back(std::move(candidate));
    bool named = false;
    for (const ServerDirectory::Entry &candidate : loaders) {
        if (!request.loader.empty() && candidate.name != request.loader)
            continue;
        // Set before the instance is made, so a loader that exists but cannot be created is
        // reported as not recognising the file, not as an unknown name.
        named = true;
        void *object = nullptr;
        if (ZR_FAILED(candidate.generate(candidate.name.c_str(), *candidate.firstInterface, &object)) || !object)
            continue;
        const InterfaceRef instance = InterfaceRef::adopt(object);
        // The interface the instance was made with decides which call sequence fits; the pointer
        // must not be used as the other form.
        const bool record = ZrGuidEqual(&*candidate.firstInterface, &IID_IZrLoader1);
        const Offer offer = record ? offerToRecordLoader(instance, path, scene, request, candidate.name)
                                   : offerToBaseLoader(instance, path, scene, request, candidate.name);
        if (offer == Offer::Loaded)
            return candidate.name;
    }
    // Reached when no candidate loaded the file. With a loader requested, the flag separates a
    // name that matched nothing from one that matched but did not take the file.
    if (!request.loader.empty() && !named)
        throw SceneIoError("no loader named " + request.loader);
    throw SceneIoError(request.loader.empty() ? "no loader recognises " + path
                                              : "loader " + request.loader + " does not recognise " + path);
}

} // namespace orvo
