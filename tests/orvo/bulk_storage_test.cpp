// The big mesh arrays: pages faulted in ahead of the writes, and growth when the system refuses
// memory.
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "orvo/scene/bulk_storage.hpp"
#include "orvo/scene/vertex_map.hpp"

using namespace orvo::scene;

namespace {

// Lets this process map only `headroom` more bytes; aborts when it cannot. For death-test
// children only: the limit stays for the rest of the process.
void limitAddressSpace(std::size_t headroom)
{
    unsigned long long kb = 0;
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1)
                break;
        std::fclose(status);
    }
    const rlimit limit{kb * 1024 + headroom, kb * 1024 + headroom};
    if (kb == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        std::abort();
}

constexpr std::size_t kMB = std::size_t{1} << 20;

// A big array that may not grow eightfold still grows when twice its size is there.
bool growsPastAnEightfoldRefusal()
{
    BulkVector<float> values;
    values.reserve(kMB);              // 4 MB, from the system
    values.resize(values.capacity()); // full, and untouched
    limitAddressSpace(24 * kMB);      // 8 MB more fits, 32 MB does not
    try {
        reserveMore(values, 1);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return values.capacity() > kMB;
}

// A growth refused halfway leaves the map as it was: no presence flags past the stored values
// for a later write to land on.
bool refusedMapGrowthKeepsTheMap()
{
    VertexMap map(kMapUV, "uv", 2);
    const std::array<float, 2> uv{0.25f, 0.5f};
    map.setPoint(0, uv.data());
    const std::size_t before = map.pointCapacity();
    limitAddressSpace(16 * kMB); // room for 4 MB of flags, not for 32 MB of values
    try {
        map.reservePoints(4 * kMB);
        return false;
    } catch (const std::bad_alloc &) {
    }
    return map.pointCapacity() == before && map.point(0) && map.point(0)[1] == 0.5f && map.pointValueCount() == 1;
}

} // namespace

// Each runs in a child process, whose address space it limits.
TEST(BulkStorageDeathTest, GrowthUnderAMemoryLimit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator ends the process when memory runs out instead of throwing";
#endif
    EXPECT_EXIT(_exit(growsPastAnEightfoldRefusal() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(_exit(refusedMapGrowthKeepsTheMap() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// Pages faulted in from the far end while the writer fills the map from the front, and a growth
// while that runs: every value written is read back.
TEST(BulkStorage, MapsFaultedInAheadKeepEveryValue)
{
    constexpr std::uint32_t corners = 1 << 20; // 12 MB of normals
    VertexMap map(kMapNormal, "normals", 3);
    map.reserveCorners(corners);
    for (std::uint32_t c = 0; c < corners; ++c) {
        const float n[3] = {float(c), 0.5f, -float(c)};
        map.setReservedCorner(c, n);
    }
    const float last[3] = {1, 2, 3};
    map.setCorner(corners + 10, last); // grows past the reservation
    for (std::uint32_t c = 0; c < corners; ++c) {
        const float *n = map.corner(c);
        ASSERT_TRUE(n) << c;
        ASSERT_EQ(n[0], float(c)) << c;
        ASSERT_EQ(n[2], -float(c)) << c;
    }
    ASSERT_TRUE(map.corner(corners + 10));
    EXPECT_EQ(map.corner(corners + 10)[2], 3.0f);
    EXPECT_FALSE(map.corner(corners + 5));

    // Over memory already written, faulting in changes nothing.
    BulkVector<std::uint32_t> filled(4 * kMB);
    for (std::size_t i = 0; i < filled.size(); ++i)
        filled[i] = static_cast<std::uint32_t>(i * 2654435761u);
    PagePrefault prefault;
    prefault.start(filled.data(), filled.size() * sizeof(std::uint32_t));
    prefault.wait();
    for (std::size_t i = 0; i < filled.size(); ++i)
        ASSERT_EQ(filled[i], static_cast<std::uint32_t>(i * 2654435761u)) << i;
}
