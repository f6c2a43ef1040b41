// Paths met in scene files, resolved against the file being loaded or saved. Results are in
// the system's form: a drive ("C:\") or share ("\\server\") prefix and '\' separators.
//
//   char out[kZrPathBuffer];
//   ResolveRelativePath(out, "tex\\wood.png", "D:/scenes/set.abc");   // D:\scenes\tex\wood.png
//
// Buffers hold kZrPathBuffer characters; longer results are cut to fit, terminated.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kZrPathBuffer = 1024;

// A drive path ("C:\", "c:/") or a network path (two separators and a name).
bool IsAbsolutePath(const char *text);
bool IsAbsolutePath(const std::string &text);
// The base up to and including its last '/' (else its last '\'); the whole base without either.
std::string DirectoryOf(const std::string &base);
// True when the path was absolute or was joined to the base's folder; false when the path
// came back unchanged (absolute after a leading ".\") or as the bare folder (empty path).
bool ResolveRelativePath(char *out, const char *path, const char *base);
