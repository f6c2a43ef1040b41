// Counting the elements of a big array that meet a test, in a form the compiler turns into
// vector code at -O2 (fixed-size blocks; the loop over a whole array would stay scalar).
//
//   const std::size_t bad = fbx::util::countWhere(std::span<const int>(pvi), [&](int i) { return i >= n; });
#pragma once

#include <cstddef>
#include <span>

namespace fbx::util {

template <class T, class Test> std::size_t countWhere(std::span<const T> values, Test test)
{
    constexpr std::size_t kBlock = 64;
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + kBlock <= values.size(); i += kBlock) {
        unsigned inBlock = 0;
        for (std::size_t k = 0; k < kBlock; ++k)
            inBlock += test(values[i + k]) ? 1u : 0u;
        count += inBlock;
    }
    for (; i < values.size(); ++i)
        count += test(values[i]) ? 1u : 0u;
    return count;
}

} // namespace fbx::util
