// The hints object the host hands to IZrAttributesUI::UIHints: it keeps what a command says of
// an argument's range and choices, so the command line can be checked against them.
#pragma once

#include <orvo/host_object.hpp>

#include <orvo_abi/attributes.h>

#include <optional>
#include <string>
#include <vector>

namespace orvo {

class HostUIHints : public HostObject {
public:
    HostUIHints();

    ZrResult MinInt(int32_t value);
    ZrResult MaxInt(int32_t value);
    ZrResult MinFloat(double value);
    ZrResult MaxFloat(double value);
    ZrResult ChannelFlags(uint32_t flags);
    ZrResult Class(const char *className);
    ZrResult StringList(const char *const *labels);

    std::optional<int32_t> minInt, maxInt;
    std::optional<double> minFloat, maxFloat;
    uint32_t channelFlags = 0;
    std::string className;
    std::vector<std::string> labels;   // a choice popup: label i stands for the value i

private:
    HostFace face_;
};

} // namespace orvo
