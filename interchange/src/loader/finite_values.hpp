// Whether a layer element's values are all finite numbers. Text files may spell out nan and
// inf; the mesh stages leave such an element out rather than pass the numbers on.
//
//   if (!FiniteValues(*normals)) log.LogWarning(...);
#pragma once

#include <fbx/fbx.hpp>

#include <algorithm>
#include <cmath>

template <class T> bool FiniteValues(const fbx::FbxLayerElementTemplate<T> &element)
{
    const auto &scalars = element.GetDirectArray().Scalars();
    return std::all_of(scalars.begin(), scalars.end(), [](auto v) { return std::isfinite(static_cast<double>(v)); });
}
