// The readers and writers the component offers: one FBX reader (binary and ASCII, told apart
// by content) and two FBX writers, binary and ASCII, each writing four file versions.
//
//   int format = -1;
//   if (registry->DetectReaderFileFormat(path, format) && registry->ReaderIsFBX(format)) ...
//   for (int i = 0; i < registry->GetWriterFormatCount(); ++i)
//       registry->GetWriterFormatDescription(i);    // "FBX binary (*.fbx)", "FBX ascii (*.fbx)"
//   registry->GetWritableVersions(i);                // {"FBX201300", ..., nullptr}
#pragma once

#include <cstdint>

namespace fbx {

class FbxIOPluginRegistry
{
public:
    int GetReaderFormatCount() const { return 1; }
    bool ReaderIsFBX(int format) const { return format == kFbxReader; }
    const char *GetReaderFormatExtension(int format) const;
    const char *GetReaderFormatDescription(int format) const;
    int FindReaderIDByExtension(const char *extension) const;
    // Looks at the file's first bytes; false when it is no FBX file (or cannot be read).
    bool DetectReaderFileFormat(const char *fileName, int &format) const;

    int GetWriterFormatCount() const { return kWriterCount; }
    bool WriterIsFBX(int format) const { return format >= 0 && format < kWriterCount; }
    const char *GetWriterFormatExtension(int format) const;
    const char *GetWriterFormatDescription(int format) const;
    int FindWriterIDByDescription(const char *description) const;
    // Null-terminated list of the version names the writer accepts, or null.
    const char *const *GetWritableVersions(int format) const;
    bool WriterIsAscii(int format) const { return format == kAsciiWriter; }

    // File version a writable version name stands for ("FBX201300" -> 7300); 0 when unknown.
    static std::uint32_t FileVersionOfName(const char *versionName);

    static constexpr int kFbxReader = 0;
    static constexpr int kBinaryWriter = 0;
    static constexpr int kAsciiWriter = 1;
    static constexpr int kWriterCount = 2;
};

} // namespace fbx
