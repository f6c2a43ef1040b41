/*
 * Applies the same random changes to an FbxSmallList and to a std::vector, and compares the two
 * after each step, forwards and backwards. The vector is the model: it decides whether there is
 * something to erase or pop, so the list is not asked to shrink when empty.
 */
#include <fbx/scene/fbx_small_list.hpp>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Every change, on either side of the room kept inside, leaves the list as a vector would be.
TEST(SceneSmallList, FollowsAVectorThroughEveryChange)
{
    // The fixed seed makes a failing round and step come back on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        fbx::FbxSmallList<int *> list;
        std::vector<int *> expected;
        // The cells serve as addresses alone; their values are not read.
        int cells[64];
        for (int step = 0; step < 60; ++step) {
            // Half of the draws add an element, so lists tend to grow between the removals.
            switch (random() % 6) {
            case 0:
            case 1:
            case 2: {
                int *p = &cells[random() % 64];
                list.push_back(p);
                expected.push_back(p);
                break;
            }
            case 3:
                if (!expected.empty()) {
                    const std::size_t at = random() % expected.size();
                    list.erase(list.begin() + at);
                    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            case 4: {
                int *low = &cells[random() % 64];
                list.erase_if([&](int *p) { return p < low; });
                std::erase_if(expected, [&](int *p) { return p < low; });
                break;
            }
            // One draw in 24 clears the list (1/6 * 1/4).
            default:
                if (random() % 4 == 0) {
                    list.clear();
                    expected.clear();
                } else if (!expected.empty()) {
                    list.pop_back();
                    expected.pop_back();
                }
            }
            ASSERT_EQ(std::vector<int *>(list.begin(), list.end()), expected) << "round " << round << " step " << step;
            ASSERT_EQ(std::vector<int *>(list.rbegin(), list.rend()), std::vector<int *>(expected.rbegin(), expected.rend()));
            ASSERT_GE(list.capacity(), list.size());
        }
        list.reserve(list.capacity() + 10);
        EXPECT_EQ(std::vector<int *>(list.begin(), list.end()), expected); // kept through a move to the heap
    }
}

} // namespace
