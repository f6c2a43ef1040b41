/*
 * Counts the memory an import claims against a limit; Take throws when a claim would pass it,
 * TryTake returns false.
 */
#include <fbx/io/fbx_memory_budget.hpp>

namespace fbx {

namespace {

// Rounds up, so a single byte shows as 1 MiB and not as 0.
std::string Mebibytes(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

} // namespace

void FbxMemoryBudget::Take(std::uint64_t bytes, const std::string &where)
{
    if (!TryTake(bytes))
        Refuse(bytes, where);
}

bool FbxMemoryBudget::TryTake(std::uint64_t bytes)
{
    std::uint64_t used = mUsed.load(std::memory_order_relaxed);
    do {
        // Subtracting avoids the overflow that used + bytes could have. A failed exchange reloads
        // used, so the test is repeated against the newest count when several threads take at
        // once.
        if (bytes > mLimit - used)
            return false;
    } while (!mUsed.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

void FbxMemoryBudget::Refuse(std::uint64_t bytes, const std::string &where) const
{
    throw FbxMemoryBudgetExceeded("out of memory budget at " + where + ": " + Mebibytes(bytes) +
                                  " more would pass the import's " + Mebibytes(mLimit) + " (" + Mebibytes(Used()) +
                                  " taken)");
}

} // namespace fbx
