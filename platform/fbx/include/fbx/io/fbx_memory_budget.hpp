// What one import may allocate for decoded arrays and objects, so a small file cannot ask for
// gigabytes.
//
//   fbx::FbxMemoryBudget budget(settings->GetIntProp(kImportMemoryBudget, budget.kDefaultBytes));
//   budget.Take(bytes, "offset 1234 (record \"Vertices\")");   // before allocating them
//
// Take is safe to call from several threads at once; it throws FbxMemoryBudgetExceeded, which
// the importer turns into an eInsufficientMemory status saying "out of memory budget" and where.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace fbx {

class FbxMemoryBudgetExceeded : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class FbxMemoryBudget
{
public:
    // 1 GiB: eight times the decoded arrays of a million-triangle mesh, and room left for the
    // host's copy of the scene on a desktop with 8 GB.
    static constexpr std::int64_t kDefaultBytes = std::int64_t{1} << 30;

    explicit FbxMemoryBudget(std::int64_t limit = kDefaultBytes) : mLimit(limit > 0 ? std::uint64_t(limit) : 0) {}

    void Take(std::uint64_t bytes, const std::string &where);
    // The same, naming the place only when the bytes do not fit (most calls fit).
    template <std::invocable Where> void Take(std::uint64_t bytes, Where &&where)
    {
        if (!TryTake(bytes))
            Refuse(bytes, where());
    }
    std::uint64_t Used() const { return mUsed.load(std::memory_order_relaxed); }
    std::uint64_t Limit() const { return mLimit; }

private:
    bool TryTake(std::uint64_t bytes);
    [[noreturn]] void Refuse(std::uint64_t bytes, const std::string &where) const;

    const std::uint64_t mLimit;
    std::atomic<std::uint64_t> mUsed{0};
};

} // namespace fbx
