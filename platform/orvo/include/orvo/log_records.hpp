// The entries of a log, addressed by index: one record each in blocks that never move, their
// texts side by side in a growing text arena. A load writes millions of lines, so a line costs
// a record and its bytes, and the whole log goes with a few frees.
//
//   orvo::LogRecords records;
//   const orvo::LogEntryId id = records.add(ZR_LOG_INFO, "Loading nodes");
//   records[id].text();   // "Loading nodes", valid as long as the records are
#pragma once

#include <orvo_abi/result.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvo {

using LogEntryId = std::uint32_t;
inline constexpr LogEntryId kNoLogEntry = 0xFFFFFFFFu;
// The parent of an entry placed at the top of a subsystem; no entry has this index either.
inline constexpr LogEntryId kTopLevelEntry = 0xFFFFFFFEu;

// Texts appended one after another; a text never moves once written.
class LogTextArena {
public:
    std::string_view add(std::string_view text)
    {
        if (text.size() - 1 >= left_)   // empty, or not within the open block
            return addToNewBlock(text);
        char *const at = at_;
        std::memcpy(at, text.data(), text.size());
        at_ += text.size();
        left_ -= text.size();
        return {at, text.size()};
    }

private:
    std::string_view addToNewBlock(std::string_view text);

    static constexpr std::size_t kBlockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char *at_ = nullptr;
    std::size_t left_ = 0;
};

// Written whole when its entry is added, into a block left unwritten till then: a record is
// stored once, not once when its block is made and again when it is used.
struct LogRecord {
    const char *textData;
    std::uint32_t textSize;
    ZrResult kind;   // 1 information, 2 warning, a failure code: error
    LogEntryId parent;   // kNoLogEntry until placed, kTopLevelEntry once appended to a subsystem
    LogEntryId firstChild;
    LogEntryId lastChild;
    LogEntryId next;   // the next child of the same parent

    std::string_view text() const { return {textData, textSize}; }
    // Nested or appended once: a log writes millions of records, so this is no field of its own.
    bool placed() const { return parent != kNoLogEntry; }
};
static_assert(std::is_trivially_default_constructible_v<LogRecord>, "a new block is left unwritten");

class LogRecords {
public:
    // Throws std::length_error when the index space is used up.
    LogEntryId add(ZrResult kind, std::string_view text)
    {
        if (size_ % kBlockEntries == 0 || text.size() > UINT32_MAX)
            makeRoom(text);
        const std::string_view kept = texts_.add(text);
        (*this)[static_cast<LogEntryId>(size_)] = LogRecord{kept.data(), static_cast<std::uint32_t>(kept.size()), kind,
                                                            kNoLogEntry, kNoLogEntry, kNoLogEntry, kNoLogEntry};
        return static_cast<LogEntryId>(size_++);
    }

    bool has(LogEntryId id) const { return id < size_; }
    LogRecord &operator[](LogEntryId id) { return blocks_[id / kBlockEntries][id % kBlockEntries]; }
    const LogRecord &operator[](LogEntryId id) const { return blocks_[id / kBlockEntries][id % kBlockEntries]; }

private:
    // A new block of records, or std::length_error.
    void makeRoom(std::string_view text);

    static constexpr std::size_t kBlockEntries = 4096;
    std::vector<std::unique_ptr<LogRecord[]>> blocks_;
    std::size_t size_ = 0;
    LogTextArena texts_;
};

} // namespace orvo
