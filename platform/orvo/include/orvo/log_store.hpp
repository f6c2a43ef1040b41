// The host's event log, kept in memory: named subsystems holding entries with a kind,
// a text and nested child entries. Entries are addressed by index and live as long as the
// store; readers get copies.
//
//   orvo::LogStore log;                                   // has "io-status" and "logsys"
//   const orvo::LogEntryId entry = log.newEntry(ZR_LOG_INFO, "fbx2013: load/save");
//   log.nest(entry, log.newEntry(ZR_LOG_INFO, "Testing"));
//   log.append("io-status", entry);
//   log.append("logsys", ZR_LOG_WARNING, "Mesh has no normals");
//   log.print(std::cout);
//
// An entry is placed once: nesting or appending an entry that already has a place, or
// nesting an entry under itself or one of its children, is refused. That keeps the log a
// tree, so printing always ends. Writers may work from several threads at once; read
// entries (or print) once they are done.
#pragma once

#include <orvo/log_records.hpp>
#include <orvo/spin_lock.hpp>

#include <orvo_abi/result.h>

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// A copy of an entry and its nested entries, as read back.
struct LogEntry {
    ZrResult kind = ZR_LOG_INFO;   // 1 information, 2 warning, a failure code: error
    std::string text;
    std::vector<std::shared_ptr<const LogEntry>> children;
};

class LogStore {
public:
    // The subsystems the host offers by default.
    static constexpr std::string_view kStatusSubsystem = "io-status";
    static constexpr std::string_view kEventSubsystem = "logsys";
    // Lines modules write for the user (IZrLogService::WriteLine), one entry each.
    static constexpr std::string_view kOutputSubsystem = "output";

    LogStore();
    explicit LogStore(const std::vector<std::string> &subsystems);

    bool hasSubsystem(std::string_view name) const;

    // An entry not yet placed; it stays unread until nested or appended.
    LogEntryId newEntry(ZrResult kind, std::string_view text)
    {
        std::lock_guard hold(lock_);
        return records_.add(kind, text);
    }
    // The same, answering `then(entry)`, called within the same hold of the writers' lock.
    template <class Then> auto newEntry(ZrResult kind, std::string_view text, Then then)
    {
        std::lock_guard hold(lock_);
        return then(records_.add(kind, text));
    }
    // The lock every write takes, for state kept beside the store (the entry faces) that is
    // written with it: one lock a write instead of two.
    SpinLock &writersLock() const { return lock_; }

    // ZR_OK, ZR_E_NOTFOUND for an unknown subsystem, ZR_E_INVALID for an entry already placed
    // or not of this store.
    ZrResult append(std::string_view subsystem, LogEntryId entry);
    // A new top-level entry of the subsystem.
    ZrResult append(std::string_view subsystem, ZrResult kind, std::string_view text);
    // ZR_OK, or ZR_E_INVALID when the child is placed already, would make a cycle or either
    // is not of this store.
    ZrResult nest(LogEntryId parent, LogEntryId child);

    // Appends a line to the output without its final newline.
    void writeLine(std::string_view text);
    // The output lines from position `from` on.
    std::vector<std::string> lines(std::size_t from = 0) const;

    // A copy of a subsystem's top-level entries (empty for an unknown one).
    std::vector<std::shared_ptr<const LogEntry>> entries(std::string_view subsystem) const;
    // Each entry of the subsystem in order, every one followed by its nested entries, with its
    // depth (0 at the top), copying nothing: for logs of millions of lines. The visitor must
    // not call the store.
    using Visitor = std::function<void(int depth, ZrResult kind, std::string_view text)>;
    void visit(std::string_view subsystem, const Visitor &visitor) const;

    // Every subsystem that holds entries, then its entries indented by depth.
    void print(std::ostream &out) const;

    static std::string_view kindName(ZrResult kind);

private:
    std::shared_ptr<const LogEntry> copyOf(LogEntryId id) const;
    bool isAbove(LogEntryId entry, LogEntryId below) const;
    void walk(const std::vector<LogEntryId> &tops, const Visitor &visitor) const;

    mutable SpinLock lock_;
    LogRecords records_;
    std::map<std::string, std::vector<LogEntryId>, std::less<>> subsystems_;
};

} // namespace orvo
