// The entries of a log, addressed by index: one record each in blocks that never move, their
// kinds and texts in the log's lines. A load writes millions of lines, so a line costs a record
// and, unless it repeats one written lately, its bytes, and the whole log goes with a few frees.
//
//   orvo::LogRecords records;
//   const orvo::LogEntryId id = records.add(ZR_LOG_INFO, "Loading nodes");
//   records[id].text();   // "Loading nodes", valid as long as the records are
#pragma once

#include <orvo/log_lines.hpp>
#include <orvo/log_regions.hpp>

#include <orvo_abi/result.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvo {

using LogEntryId = std::uint32_t;
inline constexpr LogEntryId kNoLogEntry = 0xFFFFFFFFu;
// The parent of an entry placed at the top of a subsystem; no entry has this index either.
inline constexpr LogEntryId kTopLevelEntry = 0xFFFFFFFEu;

// Written whole when its entry is added, into a block left unwritten till then: a record is
// stored once, not once when its block is made and again when it is used. A log writes
// millions of records, so one takes 24 bytes: its kind and text sit in its line.
struct LogRecord {
    const LogLine *line;
    LogEntryId parent;   // kNoLogEntry until placed, kTopLevelEntry once appended to a subsystem
    LogEntryId firstChild;
    LogEntryId lastChild;
    LogEntryId next;   // the next child of the same parent

    std::string_view text() const { return line->text(); }
    ZrResult kind() const { return line->kind; }
    // Nested or appended once: this is no field of its own.
    bool placed() const { return parent != kNoLogEntry; }
};
static_assert(std::is_trivially_default_constructible_v<LogRecord>, "a new block is left unwritten");
static_assert(sizeof(LogRecord) == 24);

class LogRecords {
public:
    // Throws std::length_error when the index space is used up. Every line a module writes
    // comes here, so it stays in line in its caller.
    [[gnu::always_inline]] LogEntryId add(ZrResult kind, std::string_view text)
    {
        if (size_ % kBlockEntries == 0 || text.size() > UINT32_MAX)
            makeRoom(text);
        (*this)[static_cast<LogEntryId>(size_)] =
            LogRecord{lines_.add(kind, text), kNoLogEntry, kNoLogEntry, kNoLogEntry, kNoLogEntry};
        return static_cast<LogEntryId>(size_++);
    }

    bool has(LogEntryId id) const { return id < size_; }
    LogRecord &operator[](LogEntryId id) { return blocks_[id / kBlockEntries][id % kBlockEntries]; }
    const LogRecord &operator[](LogEntryId id) const { return blocks_[id / kBlockEntries][id % kBlockEntries]; }

private:
    // A new block of records, or std::length_error.
    void makeRoom(std::string_view text);

    static constexpr std::size_t kBlockEntries = 4096;
    LogRegions regions_;
    std::vector<LogRecord *> blocks_;
    std::size_t size_ = 0;
    LogLines lines_;
};

} // namespace orvo
