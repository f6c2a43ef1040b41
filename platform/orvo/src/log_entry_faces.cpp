#include <orvo/host_services.hpp>
#include <orvo/log_entry_faces.hpp>

namespace orvo {

void *LogEntryFaces::take(const void *table, LogEntryId entry, std::shared_ptr<HostServices> services)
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
    face->services = std::move(services);
    face->refs.store(1, std::memory_order_relaxed);
    ++held_;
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
    if (count == 0) {
        // The services may go with the last face, and the pool with them: nothing of the face
        // is touched once it is back in the pool.
        const std::shared_ptr<HostServices> services = std::move(face->services);
        services->logFaces.giveBack(face);
    }
    return count;
}

void LogEntryFaces::giveBack(LogEntryFace *face)
{
    std::lock_guard hold(lock_);
    face->table = nullptr;
    face->entry = kNoLogEntry;
    face->nextFree = free_;
    free_ = face;
    --held_;
}

std::size_t LogEntryFaces::held() const
{
    std::lock_guard hold(lock_);
    return held_;
}

} // namespace orvo
