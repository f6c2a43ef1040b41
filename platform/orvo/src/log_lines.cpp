#include <orvo/log_lines.hpp>

#include <algorithm>
#include <new>

namespace orvo {

const LogLine *LogLines::store(ZrResult kind, std::string_view text)
{
    constexpr std::size_t kAlign = alignof(LogLine);
    const std::size_t bytes = (sizeof(LogLine) + text.size() + kAlign - 1) & ~(kAlign - 1);
    std::byte *at = at_;
    if (bytes > left_) {
        // A line longer than a block gets a block of its own; the open block stays open.
        const std::size_t size = std::max(bytes, kBlockSize);
        at = regions_.take(size);
        if (size == kBlockSize) {
            at_ = at + bytes;
            left_ = size - bytes;
        }
    } else {
        at_ += bytes;
        left_ -= bytes;
    }
    auto *line = new (at) LogLine{static_cast<std::uint32_t>(text.size()), kind};
    if (!text.empty())   // an empty view may have no address
        std::memcpy(line + 1, text.data(), text.size());
    return line;
}

} // namespace orvo
