// Base64 as the ASCII encoding stores raw blobs (embedded media "Content").
//
//   std::string text = fbx::doc::encodeBase64(bytes);
//   if (auto bytes = fbx::doc::decodeBase64(text)) ...   // empty on a character outside the alphabet
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fbx::doc {

std::string encodeBase64(std::string_view bytes);
// White space is skipped; padding is optional.
std::optional<std::string> decodeBase64(std::string_view text);

} // namespace fbx::doc
