// The host items made for FBX nodes, by node.
//
//   NodeItemTable table;
//   table.reserve(nodeCount);
//   table.insert_or_assign(node, std::move(nodeItem));
//   if (const auto found = table.find(node); found != table.end())
//       use(found->second.index);
//
// A load makes one entry for each FBX node, so the entries sit in one block in the order they
// were made and an open-addressing index finds them: no entry costs an allocation of its own.
// Adding an entry may move the others; nothing holds an entry across an addition.
#pragma once

#include <zrsdk/wrappers.hpp>

#include <fbx/fbx.hpp>

#include <cstdint>
#include <vector>

// The host item made for one FBX node, with the builder indexes of its transform items
// (0: not made).
struct NodeItem {
    CZrUser_Item item;
    int32_t index = 0;
    int32_t translationItem = 0;
    int32_t rotationItem = 0;
    int32_t scaleItem = 0;
    int32_t rotationOffsetItem = 0;
    int32_t rotationPivotItem = 0;
    int32_t rotationPivotInverseItem = 0;
    int32_t preRotationItem = 0;
    int32_t postRotationItem = 0;
    int32_t scalingOffsetItem = 0;
    int32_t scalingPivotItem = 0;
    int32_t scalingPivotInverseItem = 0;
};

class NodeItemTable {
public:
    struct Entry {
        fbx::FbxNode *first = nullptr;
        NodeItem second;
    };

    void reserve(std::size_t count);
    Entry *find(const fbx::FbxNode *node);
    const Entry *find(const fbx::FbxNode *node) const;
    Entry *end() { return nullptr; }
    const Entry *end() const { return nullptr; }
    // Appends the entry; the index takes it at the next look-up. The nodes stage adds every node
    // once and looks none up while it walks, so a big scene's walk probes no index.
    void insert_or_assign(fbx::FbxNode *node, NodeItem &&item);
    // The node's entry, made empty when it has none.
    NodeItem &operator[](fbx::FbxNode *node);
    std::size_t size() const;
    // Lets go of the entries (and the references their items hold) and of the storage.
    void clear();

private:
    static uint64_t Hash(const fbx::FbxNode *node);
    // The index slot that holds the node's entry, or the empty one where it would go.
    std::size_t SlotOf(const fbx::FbxNode *node) const;
    // Indexes the entries appended since the last look-up. A node appended again hands its new
    // item to its first entry, as an assignment would, and leaves a blank entry behind.
    void IndexAppended() const;
    void Rehash(std::size_t slots) const;

    // The index holds bits of each node's hash beside its entry, so a probe past other nodes
    // reads no entry: in a big scene each entry read is a miss in the cache.
    struct Slot {
        uint32_t entry = 0; // entry index + 1, 0 empty
        uint32_t tag = 0;   // the hash's high bits
    };
    static uint32_t TagOf(std::size_t hash) { return static_cast<uint32_t>(hash >> 32); }

    // Built on look-ups, so a const one may bring it up to date.
    mutable std::vector<Entry> entries_;
    mutable std::vector<Slot> slots_;   // a power of two long, at most half full
    mutable std::size_t indexed_ = 0;   // entries_ the index has taken
    mutable std::size_t blanks_ = 0;    // entries left blank by a node appended again
};
