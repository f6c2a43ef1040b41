// Interface identifiers as text: upper-case hex 8-4-4-4-12 with hyphens, no braces.
//
//   if (auto id = orvo::parseGuid("6376d941-9437-4cf8-b6ec-ab50791fe60f")) ...
//   std::string text = orvo::formatGuid(*id);   // "6376D941-9437-4CF8-B6EC-AB50791FE60F"
//
// Parsing accepts either case and nothing else: no braces, no blanks, no missing digits.
#pragma once

#include <orvo_abi/guid.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvo {

std::optional<ZrGuid> parseGuid(std::string_view text);
std::string formatGuid(const ZrGuid &id);

} // namespace orvo
