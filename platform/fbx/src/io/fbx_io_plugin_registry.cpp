/*
 * Answers which FBX formats and versions can be read and written, and tells whether a file on disk
 * is FBX by looking at its first bytes. The exporter uses it to check writer ids, list version
 * names and turn a name into a file version. Unknown ids and names are answered with null, -1, 0
 * or false, not with an error.
 */
#include <fbx/io/fbx_io_plugin_registry.hpp>

#include <fbx/document/binary_format.hpp>
#include <fbx/scene/fbx_manager.hpp>

#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace fbx {

namespace {

// Entry i here belongs to entry i of kVersionNumbers, so both arrays change together: "FBX201200"
// at index 1 stands for 7200. The null at the end is needed because callers walk the names without
// a count.
constexpr const char *kVersions[] = {"FBX201300", "FBX201200", "FBX201100", "FBX201000", nullptr};
constexpr std::uint32_t kVersionNumbers[] = {7300, 7200, 7100, 7000};

// ASCII files open with comments and then the header section.
bool looksLikeAsciiFbx(std::string_view head)
{
    // Steps over a UTF-8 byte order mark and then blanks, so the tests below see the first real
    // text.
    std::size_t i = 0;
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    head.remove_prefix(i);
    if (head.starts_with("; FBX") || head.starts_with(";FBX"))
        return true;
    // Any other opening comment is not enough by itself, as many text formats use semicolons; the
    // header section's name must also occur in the bytes handed in.
    return (head.starts_with(";") || head.starts_with("FBXHeaderExtension")) &&
           head.find("FBXHeaderExtension") != std::string_view::npos;
}

} // namespace

// The registry holds no state, so every manager hands out the same one.
FbxIOPluginRegistry *FbxManager::GetIOPluginRegistry() const
{
    // Built on first use, which the language makes thread-safe. It belongs to this function, so
    // callers must not delete it.
    static FbxIOPluginRegistry registry;
    return &registry;
}

void FbxManager::GetFileFormatVersion(int &major, int &minor, int &revision)
{
    // Describes the newest version that can be read; the versions that can be written are those in
    // kVersions.
    major = static_cast<int>(doc::kNewestReadVersion / 1000);
    minor = static_cast<int>(doc::kNewestReadVersion / 100 % 10);
    revision = static_cast<int>(doc::kNewestReadVersion % 100);
}

const char *FbxIOPluginRegistry::GetReaderFormatExtension(int format) const
{
    return format == kFbxReader ? "fbx" : nullptr;
}

const char *FbxIOPluginRegistry::GetReaderFormatDescription(int format) const
{
    return format == kFbxReader ? "FBX (*.fbx)" : nullptr;
}

int FbxIOPluginRegistry::FindReaderIDByExtension(const char *extension) const
{
    // The match is exact: "fbx" is found, ".fbx" and "FBX" are not.
    return extension && std::strcmp(extension, "fbx") == 0 ? kFbxReader : -1;
}

// The format is set only when the result is true.
bool FbxIOPluginRegistry::DetectReaderFileFormat(const char *fileName, int &format) const
{
    if (!fileName)
        return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer puts the stream in a failed state, but gcount still tells how
    // much arrived, so short files are judged by their real bytes.
    head.resize(static_cast<std::size_t>(in.gcount()));
    // The byte after the magic tells the byte order, so only the text part is compared.
    const std::string_view magic = doc::kBinaryMagic.substr(0, 21);
    if (std::string_view(head).starts_with(magic) || looksLikeAsciiFbx(head)) {
        format = kFbxReader;
        return true;
    }
    return false;
}

const char *FbxIOPluginRegistry::GetWriterFormatExtension(int format) const
{
    return WriterIsFBX(format) ? "fbx" : nullptr;
}

const char *FbxIOPluginRegistry::GetWriterFormatDescription(int format) const
{
    switch (format) {
    case kBinaryWriter: return "FBX binary (*.fbx)";
    case kAsciiWriter: return "FBX ascii (*.fbx)";
    default: return nullptr;
    }
}

int FbxIOPluginRegistry::FindWriterIDByDescription(const char *description) const
{
    // A null description skips the loop. Every id below kWriterCount needs a description, because
    // strcmp gets it without a null check.
    for (int i = 0; i < kWriterCount && description; ++i)
        if (std::strcmp(GetWriterFormatDescription(i), description) == 0)
            return i;
    return -1;
}

const char *const *FbxIOPluginRegistry::GetWritableVersions(int format) const
{
    return WriterIsFBX(format) ? kVersions : nullptr;
}

// Gives 0 for null or an unlisted name.
std::uint32_t FbxIOPluginRegistry::FileVersionOfName(const char *versionName)
{
    for (int i = 0; versionName && kVersions[i]; ++i)
        if (std::strcmp(kVersions[i], versionName) == 0)
            return kVersionNumbers[i];
    return 0;
}

} // namespace fbx
