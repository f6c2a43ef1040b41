// The host's heap set-up: a big scene's blocks, taken after it, lie in memory advised for huge
// pages, and freed ones are found again.
#include <orvo/memory_reuse.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The "VmFlags" line of the mapping that holds `address`, empty when none does.
std::string mappingFlags(const void *address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long begin = 0, end = 0;
        char dash = 0;
        if (std::sscanf(line.c_str(), "%lx%c%lx", &begin, &dash, &end) == 3 && dash == '-')
            inside = at >= begin && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line + ' ';
    }
    return {};
}

bool hugePagesOffered()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;   // the sanitizer's allocator is not glibc's heap
#else
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    return !text.empty() && text.find("[never]") == std::string::npos;
#endif
}

// In a child of its own: the set-up changes how the whole process allocates.
TEST(MemoryReuse, BigBlocksLieInHugePageMemoryAndComeBackAfterFree)
{
    if (!hugePagesOffered())
        GTEST_SKIP() << "huge pages are not offered to this process's heap";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            orvo::keepFreedMemoryForReuse();
            constexpr std::size_t kBlock = std::size_t{64} << 20;
            char *block = static_cast<char *>(std::malloc(kBlock));
            const bool advised = block && mappingFlags(block + kBlock / 2).find(" hg ") != std::string::npos;
            std::free(block);
            char *again = static_cast<char *>(std::malloc(kBlock));
            std::_Exit(advised && again == block ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
