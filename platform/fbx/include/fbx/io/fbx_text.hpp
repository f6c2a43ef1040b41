// Text and path helpers at the component's boundary.
//
//   char *utf8 = nullptr;
//   fbx::FbxAnsiToUTF8(name, utf8);   ...   fbx::FbxFree(utf8);   // new text, freed by the caller
//   fbx::FbxPathUtils::Clean("C:\\maps\\..\\wood.png");            // "C:/wood.png"
//   fbx::FbxPathUtils::GetRelativePath("/scenes", "/scenes/maps/wood.png");   // "maps/wood.png"
//
// The system code page of this platform is UTF-8, so the conversions copy the text as it is.
#pragma once

#include <fbx/scene/fbx_containers.hpp>

namespace fbx {

void FbxAnsiToUTF8(const char *in, char *&out, const char *locale = nullptr);
void FbxUTF8ToAnsi(const char *in, char *&out, const char *locale = nullptr);
void FbxFree(void *text);

struct FbxPathUtils
{
    // Forward slashes, no "." parts, ".." folded into the folder before it.
    static FbxString Clean(const char *path);
    // `path` relative to the folder `fromFolder`; the cleaned path when it has no relation.
    static FbxString GetRelativePath(const char *fromFolder, const char *path);
    static FbxString GetFileName(const char *path, bool withExtension = true);
    static FbxString GetFolderName(const char *path);
    static bool IsRelative(const char *path);
    static bool Exist(const char *path);
};

} // namespace fbx
