// Whether a layer element's values are all finite numbers. Text files may spell out nan and
// inf; the mesh stages leave such an element out rather than pass the numbers on. The FBX
// reader checks arrays as it decodes them; only arrays written since are scanned here.
//
//   if (!FiniteValues(*normals)) log.LogWarning(...);
#pragma once

#include <fbx/fbx.hpp>

#include <algorithm>
#include <cmath>

template <class T> bool FiniteValues(const fbx::FbxLayerElementTemplate<T> &element)
{
    const auto &array = element.GetDirectArray();
    if (const auto known = array.KnownAllFinite())
        return *known;
    const auto &scalars = array.Scalars();
    return std::all_of(scalars.begin(), scalars.end(), [](auto v) { return std::isfinite(static_cast<double>(v)); });
}
