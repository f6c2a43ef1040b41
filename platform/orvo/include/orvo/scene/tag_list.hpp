// Text tags keyed by a four-letter code, as items, polygons and surfaces carry them.
//
//   TagList tags;
//   setTag(tags, kTagMaterial, pool.intern("wood"));
//   findTag(tags, kTagMaterial);          // "wood", or null when absent
#pragma once

#include <utility>
#include <vector>

#include "orvo/scene/four_cc.hpp"

namespace orvo::scene {

using TagList = std::vector<std::pair<FourCC, const char *>>;

inline const char *findTag(const TagList &tags, FourCC type)
{
    for (const auto &tag : tags)
        if (tag.first == type)
            return tag.second;
    return nullptr;
}

// Replaces the text of a tag type already present, else appends it.
inline void setTag(TagList &tags, FourCC type, const char *text)
{
    for (auto &tag : tags)
        if (tag.first == type) {
            tag.second = text;
            return;
        }
    tags.emplace_back(type, text);
}

} // namespace orvo::scene
