#include <orvo/interface_names.hpp>

// Every ABI header that declares an interface (the build reads them out of the folder).
#include "abi_includes.inc"

#include <array>
#include <utility>

namespace orvo {
namespace {

using NamedInterface = std::pair<const ZrGuid *, std::string_view>;

// Every interface the ABI headers declare (the build reads them out of the headers).
#define ORVO_ABI_INTERFACE(I) NamedInterface{&IID_##I, #I},
constexpr std::array kNames{
#include "abi_interfaces.inc"
};
#undef ORVO_ABI_INTERFACE

} // namespace

std::string_view interfaceName(const ZrGuid &iid)
{
    for (const auto &[id, name] : kNames)
        if (ZrGuidEqual(id, &iid))
            return name;
    return {};
}

} // namespace orvo
