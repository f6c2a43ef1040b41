#include <orvo/log_records.hpp>

#include <stdexcept>

namespace orvo {

void LogRecords::makeRoom(std::string_view text)
{
    // No block may reach the indexes kept for no entry and the top level.
    if (size_ > kTopLevelEntry - kBlockEntries || text.size() > UINT32_MAX)
        throw std::length_error("log full");
    if (size_ % kBlockEntries == 0)
        blocks_.push_back(std::make_unique_for_overwrite<LogRecord[]>(kBlockEntries));
}

} // namespace orvo
