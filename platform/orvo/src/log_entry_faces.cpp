#include <orvo/host_services.hpp>
#include <orvo/log_entry_faces.hpp>

namespace orvo {

void LogEntryFaces::addBlock()
{
    blocks_.push_back(std::make_unique<LogEntryFace[]>(kBlockFaces));
    LogEntryFace *block = blocks_.back().get();
    for (std::size_t i = 0; i < kBlockFaces; ++i)
        block[i].nextFree = i + 1 < kBlockFaces ? &block[i + 1] : nullptr;
    free_ = block;
}

std::uint32_t LogEntryFaces::release(LogEntryFace *face)
{
    // The only holder needs no atomic step to learn it is the last: nobody else can add one.
    if (face->refs.load(std::memory_order_acquire) == 1) {
        face->refs.store(0, std::memory_order_relaxed);
        face->services->logFaces.giveBack(face);
        return 0;
    }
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
