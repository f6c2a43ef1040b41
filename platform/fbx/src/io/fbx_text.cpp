/*
 * Copies C strings into buffers that FbxFree releases, and cleans, splits and relates paths as
 * plain text, with Exist alone asking the disk. Cleaning and splitting go through pathOf, which
 * turns backslashes into slashes so that Windows paths work on other systems.
 */
#include <fbx/io/fbx_text.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fbx {

namespace {

// Null input gives an empty string; null comes back only when malloc fails. The buffer has to come
// from malloc because FbxFree calls free.
char *copyText(const char *in)
{
    const std::size_t n = in ? std::strlen(in) : 0;
    auto *out = static_cast<char *>(std::malloc(n + 1));
    if (out) {
        if (n)
            std::memcpy(out, in, n);
        out[n] = '\0';
    }
    return out;
}

std::filesystem::path pathOf(const char *text)
{
    std::string s = text ? text : "";
    std::replace(s.begin(), s.end(), '\\', '/');
    return std::filesystem::path(s);
}

} // namespace

// Both directions copy the bytes unchanged and ignore the last argument. The old value of out is
// overwritten, not freed.
void FbxAnsiToUTF8(const char *in, char *&out, const char *) { out = copyText(in); }
void FbxUTF8ToAnsi(const char *in, char *&out, const char *) { out = copyText(in); }
void FbxFree(void *text) { std::free(text); }

FbxString FbxPathUtils::Clean(const char *path)
{
    std::string s = pathOf(path).lexically_normal().generic_string();
    // Normalising keeps a slash at the end, so "a/b/" is cut to "a/b", while a lone "/" stays.
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

FbxString FbxPathUtils::GetRelativePath(const char *fromFolder, const char *path)
{
    // From "/a/b" to "/a/c/d.png" gives "../c/d.png". The result is empty when no relative path
    // can be formed, as between an absolute and a relative one, and the cleaned path is returned
    // instead.
    const std::filesystem::path rel = pathOf(path).lexically_normal().lexically_relative(pathOf(fromFolder).lexically_normal());
    return rel.empty() ? Clean(path) : FbxString(rel.generic_string());
}

FbxString FbxPathUtils::GetFileName(const char *path, bool withExtension)
{
    const std::filesystem::path p = pathOf(path);
    // The stem loses only the last extension: "a.b.png" gives "a.b".
    return (withExtension ? p.filename() : p.stem()).string();
}

FbxString FbxPathUtils::GetFolderName(const char *path) { return pathOf(path).parent_path().generic_string(); }

bool FbxPathUtils::IsRelative(const char *path)
{
    const std::string s = path ? path : "";
    // Drive letters count as absolute too: files carry paths of other systems.
    if (s.size() >= 2 && s[1] == ':')
        return false;
    return !s.starts_with('/') && !s.starts_with('\\');
}

bool FbxPathUtils::Exist(const char *path)
{
    // With an error code exists does not throw on a file system error, and the answer is then
    // false.
    std::error_code ec;
    return path && std::filesystem::exists(path, ec);
}

} // namespace fbx
