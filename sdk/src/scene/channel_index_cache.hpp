// Channel indexes the builder has asked the host for, by channel layout, so items laid out
// alike ask once per channel name; the same for the integers that channels' text hints give.
//
// A layout stands for the channels an item has: those of its type, then those of each
// package added to it, in the order they were added. Items with the same layout have the
// same channels at the same indexes, and channels are only ever appended, so an index found
// on one item of a layout holds on every item that starts with that layout.
//
//   ChannelIndexCache cache;
//   uint32_t layout = cache.TypeLayout(typeCode);
//   layout = cache.PackageLayout(layout, "glDraw");
//   int32_t index;
//   if (!cache.Find(layout, "size", index)) { /* ask the host */ cache.Remember(layout, "size", index); }
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ChannelIndexCache {
public:
    static constexpr uint32_t kNoLayout = 0xFFFFFFFFu;

    uint32_t TypeLayout(uint32_t typeCode);
    uint32_t PackageLayout(uint32_t layout, std::string_view package);
    // Whether the index of the named channel is known for the layout.
    bool Find(uint32_t layout, const char *name, int32_t &index) const;
    void Remember(uint32_t layout, const char *name, int32_t index);
    // The indexes of a vector's channels (prefix.X, prefix.Y ... by the component letters, at
    // most kVectorWidth), when all are known for the layout.
    static constexpr std::size_t kVectorWidth = 4;
    bool FindVector(uint32_t layout, const char *prefix, const char *components, int32_t *indexes) const;
    void RememberVector(uint32_t layout, const char *prefix, const char *components, const int32_t *indexes);
    // The integer the hints of the layout's channel give for the text, when known.
    bool FindHint(uint32_t layout, int32_t channel, const char *text, int32_t &value) const;
    void RememberHint(uint32_t layout, int32_t channel, const char *text, int32_t value);

private:
    struct Layout {
        uint32_t base;      // kNoLayout for a type's own layout
        uint32_t typeCode;  // types only
        std::string package;
    };
    struct Entry {
        uint64_t hash = 0;
        uint32_t layout = kNoLayout;
        int32_t index = -1;
        std::string name;
    };

    // The last answer for a name at this address: callers pass the same literals again and
    // again, so most look-ups end here after comparing the text.
    struct Recent {
        const char *name = nullptr;
        uint32_t layout = kNoLayout;
        uint32_t entry = 0;
    };
    static constexpr std::size_t kRecent = 256;

    static std::size_t RecentSlot(uint32_t layout, const char *name);
    static uint64_t Hash(uint32_t layout, const char *name, std::size_t &length);
    const Entry *Slot(uint64_t hash, uint32_t layout, std::string_view name, std::size_t &slot) const;
    void Grow();

    struct HintValue {
        uint32_t layout;
        int32_t channel;
        int32_t value;
        std::string text;
    };

    struct VectorIndexes {
        uint32_t layout;
        int32_t index[kVectorWidth];
        std::string prefix;
        std::string components;
    };

    std::vector<Layout> layouts_;
    std::vector<VectorIndexes> vectors_;   // a load writes a few vectors on a few layouts
    std::vector<HintValue> hints_;   // a load writes a few hinted channels with a few texts
    std::vector<Entry> entries_;   // open addressing; a power of two long, at most half full
    std::size_t used_ = 0;
    mutable std::vector<Recent> recent_;
};
