// The nodes stage's table of host items by FBX node.
#include "loader/node_item_table.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Distinct node addresses, 16 bytes apart as objects are, never dereferenced.
std::vector<fbx::FbxNode *> Nodes(std::vector<std::byte> &storage, std::size_t count)
{
    storage.assign(count * 16, std::byte{0});
    std::vector<fbx::FbxNode *> nodes;
    for (std::size_t i = 0; i < count; ++i)
        nodes.push_back(reinterpret_cast<fbx::FbxNode *>(storage.data() + i * 16));
    return nodes;
}

NodeItem ItemAt(int32_t index)
{
    NodeItem item;
    item.index = index;
    item.rotationItem = index + 1;
    return item;
}

} // namespace

// Growing from empty, sized up front, and in a different order: each node keeps its own entry.
TEST(NodeItemTable, EveryNodeFindsItsOwnEntryThroughGrowth)
{
    std::vector<std::byte> storage;
    const std::vector<fbx::FbxNode *> nodes = Nodes(storage, 5000);
    for (const std::size_t reserved : {std::size_t{0}, nodes.size()}) {
        NodeItemTable table;
        table.reserve(reserved);
        EXPECT_EQ(table.find(nodes[0]), table.end());
        // Every other node first, then the rest backwards. Look-ups between additions index what came before them, growing the index as it goes.
        for (std::size_t i = 0; i < nodes.size(); i += 2) {
            table.insert_or_assign(nodes[i], ItemAt(static_cast<int32_t>(i)));
            if (i % 194 == 0) {
                const std::size_t earlier = i / 4 * 2;
                ASSERT_EQ(table.find(nodes[earlier])->second.index, static_cast<int32_t>(earlier)) << i;
            }
        }
        for (std::size_t i = nodes.size() - 1; i < nodes.size(); i -= 2)
            table.insert_or_assign(nodes[i], ItemAt(static_cast<int32_t>(i)));
        ASSERT_EQ(table.size(), nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto found = table.find(nodes[i]);
            ASSERT_NE(found, table.end()) << i;
            EXPECT_EQ(found->first, nodes[i]);
            EXPECT_EQ(found->second.index, static_cast<int32_t>(i));
            EXPECT_EQ(found->second.rotationItem, static_cast<int32_t>(i + 1));
        }
        int other = 0;
        EXPECT_EQ(table.find(reinterpret_cast<fbx::FbxNode *>(&other)), table.end());
    }
}

TEST(NodeItemTable, ANodeAddedAgainReplacesItsEntryAndClearForgetsAll)
{
    std::vector<std::byte> storage;
    const std::vector<fbx::FbxNode *> nodes = Nodes(storage, 3);
    NodeItemTable table;
    table.insert_or_assign(nodes[0], ItemAt(7));
    table.insert_or_assign(nodes[0], ItemAt(9));
    table[nodes[1]].index = -1;   // as a merge reuses an item
    EXPECT_EQ(table[nodes[2]].index, 0);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.find(nodes[0])->second.index, 9);
    EXPECT_EQ(table.find(nodes[1])->second.index, -1);
    const NodeItemTable &seen = table;
    EXPECT_EQ(seen.find(nodes[2])->second.rotationItem, 0);
    // Added again once the index has it, and again before a look-up.
    table.insert_or_assign(nodes[2], ItemAt(11));
    table.insert_or_assign(nodes[2], ItemAt(12));
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.find(nodes[2])->second.index, 12);
    EXPECT_EQ(table.find(nodes[0])->second.index, 9);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(nodes[0]), table.end());
    table.insert_or_assign(nodes[1], ItemAt(4));
    EXPECT_EQ(table.find(nodes[1])->second.index, 4);
}
