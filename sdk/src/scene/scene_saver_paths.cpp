// Paths against the saver's output file.
#include "path_forms.hpp"
#include "scene_saver_data.hpp"

namespace {

// The folder holding a working-form name: cut at its last '/'; a name without one (or with a
// ':' after it) keeps only its drive or share prefix.
std::string ParentOf(const std::string &working)
{
    const size_t slash = working.rfind('/');
    if (slash != std::string::npos && working.find(':', slash) == std::string::npos)
        return working.substr(0, slash);
    const size_t colon = working.find(':');
    return colon == std::string::npos ? std::string() : working.substr(0, colon + 1);
}

// The working-form path below the folder, or false.
bool Below(const std::string &path, const std::string &folder, std::string &rest)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    const bool boundary = path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/' ||
                          folder.back() == ':';
    if (!boundary)
        return false;
    size_t start = folder.size();
    while (start < path.size() && path[start] == '/')
        ++start;
    rest = path.substr(start);
    for (char &c : rest)
        if (c == '/')
            c = '\\';
    return true;
}

} // namespace

bool CZrSceneSaver::ResolvePath(char *out, const char *path)
{
    CZrFileFormat *format = FileFormat();
    const char *base = format ? format->FileName() : nullptr;
    return ResolveRelativePath(out, path, base ? base : "");
}

bool CZrSceneSaver::ResolvePath(std::string &path)
{
    char out[kZrPathBuffer];
    const bool resolved = ResolvePath(out, path.c_str());
    path = out;
    return resolved;
}

bool CZrSceneSaver::RelativePath(char *out, const char *path)
{
    const std::string given = path ? path : "";
    if (!::IsAbsolutePath(given)) {
        CopyPathOut(out, given);
        return true;
    }
    CZrFileFormat *format = FileFormat();
    const char *name = format ? format->FileName() : nullptr;
    const std::string target = WorkingForm(given);
    // The output's own folder first, then the one above it.
    const std::string folder = ParentOf(WorkingForm(name ? name : ""));
    std::string rest;
    if (Below(target, folder, rest) || Below(target, ParentOf(folder), rest)) {
        CopyPathOut(out, rest);
        return true;
    }
    CopyPathOut(out, SystemForm(target));
    return false;
}

bool CZrSceneSaver::RelativePath(std::string &path)
{
    char out[kZrPathBuffer];
    const bool relative = RelativePath(out, path.c_str());
    path = out;
    return relative;
}
