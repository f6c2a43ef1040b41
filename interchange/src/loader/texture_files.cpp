// Candidates in order: the stored name; relative names joined to the FBX file's folder; the
// file beside the FBX file when the stored name points into that folder; the file name in
// each folder where an earlier texture was found.
#include "texture_files.hpp"

#include <fbx/fbx.hpp>

#include <algorithm>
#include <filesystem>

namespace {

// One '/' between the parts unless the first ends in a separator; an empty folder adds nothing.
std::string Join(const std::string &folder, std::string_view name)
{
    if (folder.empty())
        return fbx::FbxPathUtils::Clean(std::string(name).c_str()).Buffer();
    std::string joined = folder;
    if (joined.back() != '/' && joined.back() != '\\')
        joined += '/';
    joined += name;
    return fbx::FbxPathUtils::Clean(joined.c_str()).Buffer();
}

bool IsFile(const std::string &path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The last path component, with either separator.
std::string_view LastComponent(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

void TextureFolders::Add(const std::string &folder)
{
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end())
        m_folders.push_back(folder);
}

std::string FolderOf(std::string_view path)
{
    size_t cut = path.rfind('/');
    if (cut == std::string_view::npos)
        cut = path.rfind('\\');
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

TextureFile ResolveTextureFile(const char *stored, const char *relative, const std::string &fbxFolder,
                               const TextureFolders &folders)
{
    const std::string name = stored ? stored : "";
    const std::string relativeName = relative ? relative : "";
    TextureFile file;
    const auto tryPath = [&file](std::string path) {
        file.path = std::move(path);
        file.found = IsFile(file.path);
        return file.found;
    };

    if (tryPath(name))
        return file;
    const bool isRelative = fbx::FbxPathUtils::IsRelative(name.c_str());
    if (isRelative && !name.empty() && tryPath(Join(fbxFolder, name)))
        return file;
    // Writers store both names; the relative one still holds when the scene and its images
    // were moved together.
    if (!relativeName.empty() && fbx::FbxPathUtils::IsRelative(relativeName.c_str()) &&
        tryPath(Join(fbxFolder, relativeName)))
        return file;
    const std::string_view fileName = LastComponent(name);
    if (!isRelative && !fbxFolder.empty() && name.find(fbxFolder) != std::string::npos && !fileName.empty() &&
        tryPath(Join(fbxFolder, fileName)))
        return file;
    if (!fileName.empty())
        for (const std::string &folder : folders.List())
            if (tryPath(Join(folder, fileName)))
                return file;
    return file;
}
