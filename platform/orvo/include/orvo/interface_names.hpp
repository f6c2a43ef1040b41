// The names of the host interfaces, for listings.
//
//   std::string_view name = orvo::interfaceName(IID_IZrLoader1);   // "IZrLoader1"
#pragma once

#include <orvo_abi/guid.h>

#include <string_view>

namespace orvo {

// Empty for an identifier the host does not know.
std::string_view interfaceName(const ZrGuid &iid);

} // namespace orvo
