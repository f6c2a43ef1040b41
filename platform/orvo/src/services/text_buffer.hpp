// Copying a text into a caller's buffer, as every host text getter does.
#pragma once

#include <orvo_abi/result.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvo {

// 0 when the text and its NUL fit; otherwise as much as fits, a NUL, and 0x8000001E so the
// caller asks again with a larger buffer.
inline ZrResult copyToBuffer(std::string_view text, char *buffer, std::uint32_t size)
{
    if (!buffer)
        return ZR_E_INVALID;
    if (size == 0)
        return ZR_E_SHORTBUFFER;
    if (text.size() < size) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return ZR_OK;
    }
    std::memcpy(buffer, text.data(), size - 1);
    buffer[size - 1] = '\0';
    return ZR_E_SHORTBUFFER;
}

} // namespace orvo
