#include <orvo/host_services.hpp>
#include <orvo/log_entry_faces.hpp>

namespace orvo {

void *LogEntryFaces::take(const void *table, LogEntryId entry, const std::shared_ptr<HostServices> &services)
{
    std::lock_guard hold(lock_);
    if (!free_) {
        blocks_.push_back(std::make_unique<LogEntryFace[]>(kBlockFaces));
        LogEntryFace *block = blocks_.back().get();
        for (std::size_t i = 0; i < kBlockFaces; ++i)
            block[i].nextFree = i + 1 < kBlockFaces ? &block[i + 1] : nullptr;
        free_ = block;
    }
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

LogEntryFace *LogEntryFaces::faceOf(void *iface, const void *table)
{
    auto *face = static_cast<LogEntryFace *>(iface);
    return face && face->table == table ? face : nullptr;
}

std::uint32_t LogEntryFaces::addRef(LogEntryFace *face)
{
    return face->refs.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t LogEntryFaces::release(LogEntryFace *face)
{
    const std::uint32_t count = face->refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        face->services->logFaces.giveBack(face);
    return count;
}

void LogEntryFaces::giveBack(LogEntryFace *face)
{
    std::shared_ptr<HostServices> last;
    {
        std::lock_guard hold(lock_);
        face->table = nullptr;
        face->entry = kNoLogEntry;
        face->services = nullptr;
        face->nextFree = free_;
        free_ = face;
        if (--held_ == 0)
            last = std::move(keepAlive_);
    }
    // The services may go with the last face, and this pool with them: nothing of it is
    // touched once its lock is let go.
}

std::size_t LogEntryFaces::held() const
{
    std::lock_guard hold(lock_);
    return held_;
}

} // namespace orvo
