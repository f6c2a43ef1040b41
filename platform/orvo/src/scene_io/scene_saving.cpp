#include <orvo/scene_io.hpp>

#include <orvo/scene_file.hpp>

#include "scene_io/result_text.hpp"

#include <orvo_abi/module.h>
#include <orvo_abi/saver.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>
#include <system_error>

namespace orvo {
namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The text of one tag of a server instance's description, if it has it.
std::optional<std::string> instanceTag(const InterfaceRef &instance, const char *tag)
{
    const InterfaceRef tags = instance.query(IID_IZrTagDescription);
    if (!tags)
        return std::nullopt;
    auto *t = tags.as<vt_IZrTagDescription>();
    const uint32_t count = (*t)->TagCount(t);
    for (uint32_t i = 0; i < count; ++i) {
        ZrTagDescRecord row{nullptr, nullptr, nullptr};
        if (ZR_FAILED((*t)->DescribeTag(t, i, &row)))
            break;
        if (row.type && row.info && std::strcmp(row.type, tag) == 0)
            return std::string(row.info);
    }
    return std::nullopt;
}

struct ChosenSaver {
    std::string name;
    InterfaceRef instance;
};

ChosenSaver chooseSaver(const Host &host, const std::filesystem::path &file, const std::string &wanted)
{
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    std::string known;   // "name (.ext)" of every saver, for the message when none fits
    for (const ServerDirectory::Entry &candidate : host.services().servers.withInterface(IID_IZrSaver)) {
        if (!wanted.empty() && candidate.name != wanted)
            continue;
        void *object = nullptr;
        if (ZR_FAILED(candidate.generate(candidate.name.c_str(), IID_IZrSaver, &object)) || !object)
            continue;
        InterfaceRef instance = InterfaceRef::adopt(object);
        if (!wanted.empty())
            return {candidate.name, std::move(instance)};
        const auto dosType = instanceTag(instance, "saver.dosType");
        if (dosType && !extension.empty() && lowered(*dosType) == lowered(extension))
            return {candidate.name, std::move(instance)};
        known += (known.empty() ? "" : ", ") + candidate.name + (dosType ? " (." + *dosType + ")" : "");
    }
    if (!wanted.empty())
        throw SceneIoError("no saver named " + wanted);
    if (known.empty())
        throw SceneIoError("no saver writes ." + extension + " files: the loaded modules offer no saver");
    throw SceneIoError("no saver writes ." + extension + " files; the savers are " + known + " (name one with --saver)");
}

// Where the old output waits while the saver writes the new one in its place: a folder of its
// own beside the output, so moving in and out stays on one file system. The saver is given
// the output's own path, which files record.
std::filesystem::path asideFolder(const std::filesystem::path &file)
{
    return file.parent_path() / (".orvo-partial-" + std::to_string(::getpid()) + "-" + file.filename().string());
}

// Files a saver writes beside its output take their names from it ("<output>.xml").
std::vector<std::filesystem::path> companions(const std::filesystem::path &file)
{
    std::vector<std::filesystem::path> found;
    const std::string prefix = file.filename().string();
    std::error_code ec;
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(file.parent_path() / name);
    }
    return found;
}

void discard(const std::filesystem::path &folder)
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Moves the named files back from the folder aside, then takes the folder away.
void restore(const std::filesystem::path &folder, const std::vector<std::filesystem::path> &names,
             const std::filesystem::path &to)
{
    std::error_code ec;
    for (const auto &name : names)
        std::filesystem::rename(folder / name, to / name, ec);
    discard(folder);
}

// A device or pipe is written in place: renaming over it would replace the node itself.
std::string saveInPlace(ChosenSaver &saver, HostScene &scene, const std::filesystem::path &file, void *monitor)
{
    auto *save = saver.instance.as<vt_IZrSaver>();
    const ZrResult rc = (*save)->Save(save, scene.sceneInterface(), file.string().c_str(), monitor);
    if (ZR_FAILED(rc))
        throw SceneIoError("saver " + saver.name + " failed to write " + file.string() + " (" + resultText(rc) + ")");
    return saver.name;
}

} // namespace

std::string saveScene(const Host &host, HostScene &scene, const std::filesystem::path &file, const SaveRequest &request)
{
    if (request.saver.empty() && isSceneFileName(file)) {
        writeSceneFile(host, scene, file);
        return kSceneFileFormat;
    }
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status))
        throw SceneIoError("cannot write " + file.string() + ": it is a directory");
    const std::filesystem::path outputFolder = file.parent_path().empty() ? "." : file.parent_path();
    if (!std::filesystem::is_directory(outputFolder, ec))
        throw SceneIoError("cannot write " + file.string() + ": the folder " + outputFolder.string() + " does not exist");
    ChosenSaver saver = chooseSaver(host, file, request.saver);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return saveInPlace(saver, scene, file, request.monitor);
    const std::filesystem::path folder = asideFolder(file);
    discard(folder);
    if (!std::filesystem::create_directory(folder, ec))
        throw SceneIoError("cannot write " + file.string() + ": " + (ec ? ec.message() : "the folder is not writable"));
    // The old output and its companions wait aside; a failed save puts them back.
    std::vector<std::filesystem::path> aside;
    std::vector<std::filesystem::path> old = companions(file);
    if (std::filesystem::exists(status))
        old.push_back(file);
    for (const auto &path : old) {
        std::filesystem::rename(path, folder / path.filename(), ec);
        if (ec) {
            restore(folder, aside, file.parent_path());
            throw SceneIoError("cannot write " + file.string() + ": " + ec.message());
        }
        aside.push_back(path.filename());
    }

    auto *save = saver.instance.as<vt_IZrSaver>();
    const std::string fileText = file.string();
    ZrResult rc;
    {
            rc = (*save)->Save(save, scene.sceneInterface(), fileText.c_str(), request.monitor);
    }
    const bool written = ZR_SUCCEEDED(rc) && std::filesystem::is_regular_file(file, ec);
    if (!written) {
        // What the saver left is partial: it goes, and the old output comes back.
        std::filesystem::remove(file, ec);
        for (const auto &companion : companions(file))
            std::filesystem::remove(companion, ec);
        restore(folder, aside, file.parent_path());
        if (ZR_FAILED(rc))
            throw SceneIoError("saver " + saver.name + " failed to write " + file.string() + " (" + resultText(rc) + ")");
        throw SceneIoError("saver " + saver.name + " reported success but wrote no file for " + file.string());
    }
    // Companions of the old output that the new save did not write again stay.
    std::vector<std::filesystem::path> kept;
    for (const auto &name : aside)
        if (file.filename() != name && !std::filesystem::exists(file.parent_path() / name, ec))
            kept.push_back(name);
    restore(folder, kept, file.parent_path());
    return saver.name;
}

} // namespace orvo
