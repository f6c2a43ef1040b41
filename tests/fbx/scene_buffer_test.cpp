// The large-array buffer: small and big sizes hold all their bytes, keep them through growth,
// and leave elements as written.
#include <fbx/scene/fbx_buffer.hpp>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(FbxBuffer, SmallAndBigSizesHoldEveryByte)
{
    for (std::size_t bytes : {kMiB, 2 * kMiB - 8, 2 * kMiB, 2 * kMiB + 8, 3 * kMiB + 8, 8 * kMiB + 8, 17 * kMiB + 8}) {
        SCOPED_TRACE(bytes);
        fbx::FbxBuffer<std::uint64_t> b;
        b.resize(bytes / 8);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = i * 2654435761u;
        // Growing moves every element into new storage.
        b.resize(b.size() + 1, 7);
        for (std::size_t i = 0; i + 1 < b.size(); ++i)
            ASSERT_EQ(b[i], i * 2654435761u) << i;
        EXPECT_EQ(b.back(), 7u);
    }
}

} // namespace
