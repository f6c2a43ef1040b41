#include <orvo/log_records.hpp>

#include <memory>
#include <stdexcept>

namespace orvo {

void LogRecords::makeRoom(std::string_view text)
{
    // No block may reach the indexes kept for no entry and the top level.
    if (size_ > kTopLevelEntry - kBlockEntries || text.size() > UINT32_MAX)
        throw std::length_error("log full");
    if (size_ % kBlockEntries == 0) {
        auto *block = reinterpret_cast<LogRecord *>(regions_.take(kBlockEntries * sizeof(LogRecord)));
        std::uninitialized_default_construct_n(block, kBlockEntries);   // writes nothing
        blocks_.push_back(block);
    }
}

} // namespace orvo
