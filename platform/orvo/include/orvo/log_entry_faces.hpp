// The IZrLogEntry objects handed to modules, pooled: a module asks for an entry per line
// and lets it go at once, so a face is taken from a free list and goes back to it, with no
// host object or allocation per line. While a module holds any face, the pool keeps the
// host services it belongs to alive, so a face itself costs no count of them.
//
//   void *iface = services->logFaces.take(&kEntryTable, entry, services);   // count 1
//   LogEntryFace *face = LogEntryFaces::faceOf(iface, &kEntryTable);          // its entry
//   LogEntryFaces::release(face);                                             // back to the pool
#pragma once

#include <orvo/log_records.hpp>
#include <orvo/spin_lock.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orvo {

struct HostServices;

struct LogEntryFace {
    const void *table = nullptr;   // must stay first: the module calls through it
    std::atomic<std::uint32_t> refs{0};
    LogEntryId entry = kNoLogEntry;
    HostServices *services = nullptr;   // set while the face is held
    LogEntryFace *nextFree = nullptr;
};

class LogEntryFaces {
public:
    // The pool is guarded by `lock`, the log store's (LogStore::writersLock), so a new entry
    // and its face take it once.
    explicit LogEntryFaces(SpinLock &lock) : lock_(lock) {}
    LogEntryFaces(const LogEntryFaces &) = delete;
    LogEntryFaces &operator=(const LogEntryFaces &) = delete;

    // A face of the entry with one reference, as an interface pointer; the caller holds the
    // lock. Every line a module writes takes one, so this stays in line but for a new block.
    void *take(const void *table, LogEntryId entry, const std::shared_ptr<HostServices> &services)
    {
        if (!free_)
            addBlock();
        LogEntryFace *face = free_;
        free_ = face->nextFree;
        face->nextFree = nullptr;
        face->table = table;
        face->entry = entry;
        face->services = services.get();
        face->refs.store(1, std::memory_order_relaxed);
        if (held_++ == 0)
            keepAlive_ = services;
        return face;
    }

    // The face behind an interface pointer when it has that table; null for anything else.
    static LogEntryFace *faceOf(void *iface, const void *table)
    {
        auto *face = static_cast<LogEntryFace *>(iface);
        return face && face->table == table ? face : nullptr;
    }
    static std::uint32_t addRef(LogEntryFace *face)
    {
        return face->refs.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    // Puts the face back in its pool when the count reaches 0; answers the new count.
    static std::uint32_t release(LogEntryFace *face);

    // Faces held by modules now.
    std::size_t held() const;

private:
    void addBlock();
    void giveBack(LogEntryFace *face);

    static constexpr std::size_t kBlockFaces = 64;
    SpinLock &lock_;
    std::vector<std::unique_ptr<LogEntryFace[]>> blocks_;
    LogEntryFace *free_ = nullptr;
    std::size_t held_ = 0;
    std::shared_ptr<HostServices> keepAlive_;   // set while any face is held
};

} // namespace orvo
