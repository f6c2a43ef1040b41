#include <orvo/log_lines.hpp>

#include <new>

namespace orvo {

const LogLine *LogLines::store(ZrResult kind, std::string_view text)
{
    auto *line = new (regions_.take(sizeof(LogLine) + text.size(), alignof(LogLine)))
        LogLine{static_cast<std::uint32_t>(text.size()), kind};
    if (!text.empty())   // an empty view may have no address
        std::memcpy(line + 1, text.data(), text.size());
    return line;
}

} // namespace orvo
