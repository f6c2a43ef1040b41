#include <orvo/log_records.hpp>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orvo {

std::string_view LogTextArena::add(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > left_) {
        // A text longer than a block gets a block of its own; the open block stays open.
        const std::size_t size = std::max(text.size(), kBlockSize);
        auto block = std::make_unique_for_overwrite<char[]>(size);
        char *data = block.get();
        blocks_.push_back(std::move(block));
        if (size != kBlockSize) {
            std::memcpy(data, text.data(), text.size());
            return {data, text.size()};
        }
        at_ = data;
        left_ = size;
    }
    std::memcpy(at_, text.data(), text.size());
    const std::string_view kept(at_, text.size());
    at_ += text.size();
    left_ -= text.size();
    return kept;
}

LogEntryId LogRecords::add(ZrResult kind, std::string_view text)
{
    if (size_ >= kNoLogEntry || text.size() > UINT32_MAX)
        throw std::length_error("log full");
    if (size_ % kBlockEntries == 0)
        blocks_.push_back(std::make_unique<LogRecord[]>(kBlockEntries));
    const std::string_view kept = texts_.add(text);
    LogRecord &record = (*this)[static_cast<LogEntryId>(size_)];
    record.textData = kept.data();
    record.textSize = static_cast<std::uint32_t>(kept.size());
    record.kind = kind;
    return static_cast<LogEntryId>(size_++);
}

} // namespace orvo
