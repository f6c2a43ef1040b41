// Where the image of a file texture is on this machine. Files carry the paths of the machine
// that wrote them, so the stored name is tried first, then names relative to the FBX file,
// then the folders in which earlier textures of the same load were found.
//
//   TextureFolders folders;                       // one per load
//   TextureFile file = ResolveTextureFile(texture->GetFileName(), texture->GetRelativeFileName(),
//                                         FolderOf(fbxFileName), folders);
//   if (file.found) folders.Add(FolderOf(file.path));
//
// When no candidate exists the answer is the last one tried, with found false.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TextureFile {
    std::string path;
    bool found = false;
};

// The folder texts of one load, each once, in the order they were added.
class TextureFolders {
public:
    void Add(const std::string &folder);
    const std::vector<std::string> &List() const { return m_folders; }
    void Clear() { m_folders.clear(); }

private:
    std::vector<std::string> m_folders;
};

// The text before the last '/', else before the last '\\', else empty.
std::string FolderOf(std::string_view path);

TextureFile ResolveTextureFile(const char *stored, const char *relative, const std::string &fbxFolder,
                               const TextureFolders &folders);
