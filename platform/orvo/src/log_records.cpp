#include <orvo/log_records.hpp>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orvo {

std::string_view LogTextArena::addToNewBlock(std::string_view text)
{
    if (text.empty())
        return {};
    // A text longer than a block gets a block of its own; the open block stays open.
    const std::size_t size = std::max(text.size(), kBlockSize);
    auto block = std::make_unique_for_overwrite<char[]>(size);
    char *data = block.get();
    blocks_.push_back(std::move(block));
    std::memcpy(data, text.data(), text.size());
    if (size == kBlockSize) {
        at_ = data + text.size();
        left_ = size - text.size();
    }
    return {data, text.size()};
}

void LogRecords::makeRoom(std::string_view text)
{
    // No block may reach the indexes kept for no entry and the top level.
    if (size_ > kTopLevelEntry - kBlockEntries || text.size() > UINT32_MAX)
        throw std::length_error("log full");
    if (size_ % kBlockEntries == 0)
        blocks_.push_back(std::make_unique_for_overwrite<LogRecord[]>(kBlockEntries));
}

} // namespace orvo
