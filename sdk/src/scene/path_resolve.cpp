/*
 * Tells absolute paths from relative ones, converts a path between its two spellings, and resolves
 * a relative path against the directory of a base path. Resolving joins both parts in the working
 * form, where one separator is enough, then writes the system form to the caller's buffer. The
 * functions share no state.
 */
#include <zrsdk/path_resolve.hpp>

#include "path_forms.hpp"

#include <algorithm>
#include <cstring>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

void CopyPathOut(char *out, const std::string &text)
{
    const size_t n = std::min(text.size(), kZrPathBuffer - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string WorkingForm(const std::string &path)
{
    std::string head;
    std::string rest = path;
    // "C:\a\b" gives head "C:" and rest "a/b"; "\\srv\a\b" gives head "srv:" and rest "a/b". Any
    // other path has no head and only gets its separators changed.
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) {
        head = path.substr(0, 2);
        rest = path.substr(3);
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        const size_t end = path.find_first_of("/\\", 2);
        head = path.substr(2, end == std::string::npos ? std::string::npos : end - 2) + ":";
        rest = end == std::string::npos ? std::string() : path.substr(end + 1);
    }
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return head + rest;
}

std::string SystemForm(const std::string &joined)
{
    std::string out;
    std::string rest = joined;
    const size_t colon = joined.find(':');
    if (colon != std::string::npos) {
        const std::string head = joined.substr(0, colon);
        // A one-letter head is a drive: "C:a/b" becomes "C:\a\b", while "srv:a/b" becomes
        // "\\srv\a\b".
        out = head.size() == 1 ? head + ":" : "\\\\" + head;
        rest = joined.substr(colon + 1);
        if (rest.empty() || !IsSeparator(rest[0]))
            out += '\\';
    }
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return out + rest;
}

bool IsAbsolutePath(const char *text)
{
    // Testing the characters in order stops at the terminator, so a short string is not read past
    // its end.
    if (!text || !text[0] || !text[1] || !text[2])
        return false;
    return (text[1] == ':' && IsSeparator(text[2])) || (IsSeparator(text[0]) && IsSeparator(text[1]));
}

bool IsAbsolutePath(const std::string &text) { return IsAbsolutePath(text.c_str()); }

std::string DirectoryOf(const std::string &base)
{
    size_t cut = base.rfind('/');
    if (cut == std::string::npos)
        cut = base.rfind('\\');
    // The separator stays on the directory; a base without one is returned whole.
    return cut == std::string::npos ? base : base.substr(0, cut + 1);
}

bool ResolveRelativePath(char *out, const char *path, const char *base)
{
    const std::string text = path ? path : "";
    if (IsAbsolutePath(text)) {
        CopyPathOut(out, text);
        return true;
    }
    const std::string directory = DirectoryOf(base ? base : "");
    std::string relative = text;
    if (relative.size() >= 2 && relative[0] == '.' && IsSeparator(relative[1]))
        relative.erase(0, 2);
    if (IsAbsolutePath(relative)) {
        CopyPathOut(out, relative);
        // False marks a path that was not joined, though the buffer is still filled.
        return false;
    }
    if (relative.empty()) {
        CopyPathOut(out, directory);
        return false;
    }
    std::string joined = WorkingForm(directory);
    // After a bare "C:" no separator is added, because SystemForm puts it back.
    if (!joined.empty() && joined.back() != '/' && joined.back() != ':')
        joined += '/';
    joined += WorkingForm(relative);
    CopyPathOut(out, SystemForm(joined));
    return true;
}
