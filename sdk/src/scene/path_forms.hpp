// The two spellings of a path the resolvers work with: the working form ("C:rest" for a
// drive, "server:rest" for a share, '/' separators) and the system form ("C:\rest",
// "\\server\rest", '\' separators).
#pragma once

#include <string>

std::string WorkingForm(const std::string &path);
std::string SystemForm(const std::string &working);
// Copies into a kZrPathBuffer buffer, cut to fit and terminated.
void CopyPathOut(char *out, const std::string &text);
