// The adder's channels: one description for the package, its channel UI and the modifier.
#pragma once

#include <zrsdk/attribute_desc.hpp>

#include <string>

namespace descmod {

// What the modifier reads of an adder, filled by the description.
struct AdderValues {
    double a = 0.0;
    double b = 0.0;
    int32_t mode = 0;
    double gain = 0.0;
};

// The attribute indices of "out" and "summary" from the first one the description added.
constexpr int32_t kOutOffset = 4;
constexpr int32_t kSummaryOffset = 5;

// Set-up of a modifier node writes the evaluation offsets into it.
CZrAttributeDesc &AdderChannels();

} // namespace descmod
