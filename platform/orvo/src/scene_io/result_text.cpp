/*
 * Formats a result code as 0x and eight uppercase hexadecimal digits.
 */
#include "scene_io/result_text.hpp"

#include <cstdio>

namespace orvo {

std::string resultText(ZrResult code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

} // namespace orvo
