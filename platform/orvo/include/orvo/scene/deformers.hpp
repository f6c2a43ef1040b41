// Skin deformers read from the links the import makes.
//
//   bone -> influence and influence -> mesh in "deformers"; influence -> deform group in "deformTree";
//   each influence's "name" channel names the mesh's 'WGHT' map holding its weights.
//
//   for (Item *member : deformGroupMembers(group)) influenceLocator(*member);
//   auto weights = pointWeights(group, 0, point);      // (member position, weight) pairs
#pragma once

#include <cstdint>
#include <vector>

#include "orvo/scene/item.hpp"

namespace orvo::scene {

// The influences of a deform group, in link order.
std::vector<Item *> deformGroupMembers(const Item &group);
// The mesh items the group's influences deform, each once, in order of first link.
std::vector<Item *> deformedItems(const Item &group);
// The locator that drives an influence, or null.
Item *influenceLocator(const Item &influence);

struct InfluenceWeight {
    std::uint32_t member; // position in deformGroupMembers
    float weight;
};
// The weights a point of the group's mesh at `meshIndex` (in deformedItems) has from each
// member; ZR_E_OUTOFRANGE for a mesh index or point past the end.
std::vector<InfluenceWeight> pointWeights(const Item &group, std::size_t meshIndex, std::uint32_t point);

} // namespace orvo::scene
