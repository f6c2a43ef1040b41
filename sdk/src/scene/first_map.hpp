// Selects the first vertex map of a type on a map accessor: the enumeration is stopped by a
// failing first visit, which leaves the accessor on that map. The type filter stays set.
#pragma once

#include <zrsdk/wrappers.hpp>

bool SelectFirstMap(const CZrUser_MeshMap &maps, uint32_t mapType);
