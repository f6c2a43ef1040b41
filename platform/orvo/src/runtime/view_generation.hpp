// What the host does with a view object a modifier published: it has every view type
// generated, from several threads at once, and reads what each type holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

constexpr int32_t kViewTypeCount = 4;

// Generate of each view type on `threadsPerType` threads each, all started together.
void generateViewTypes(void *viewObject, int threadsPerType);

struct ViewSummary {
    int32_t type;
    uint32_t state;              // GenerationState
    int32_t children;
    std::size_t points = 0;      // over the children the host made
    std::size_t elements = 0;
    uint32_t perElement = 0;
    uint64_t digest = 0;         // of the children's points and elements, in order
};

std::vector<ViewSummary> summarizeViews(void *viewObject);
// "view 0: 1 child, 24 points, 12 triangles, digest 0123456789abcdef"
std::string viewSummaryText(const ViewSummary &summary);

} // namespace orvo
