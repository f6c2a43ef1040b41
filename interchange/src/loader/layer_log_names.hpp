// The names the mesh stages log for a layer element's mapping and reference modes.
//
//   log.LogDetail("mapping:%s reference:%s", MappingName(*element), ReferenceName(*element));
#pragma once

#include <fbx/fbx.hpp>

#include <cstddef>

namespace layer_log_names {

inline const char *const kMappingNames[] = {"None", "ByControlPoint", "ByPolygonVertex", "ByPolygon", "ByEdge", "AllSame"};
inline const char *const kReferenceNames[] = {"Direct", "Index", "IndexToDirect"};

template <std::size_t N>
const char *TableName(const char *const (&table)[N], int code)
{
    return code >= 0 && static_cast<std::size_t>(code) < N ? table[code] : "";
}

} // namespace layer_log_names

inline const char *MappingName(const fbx::FbxLayerElement &e)
{
    return layer_log_names::TableName(layer_log_names::kMappingNames, static_cast<int>(e.GetMappingMode()));
}

inline const char *ReferenceName(const fbx::FbxLayerElement &e)
{
    return layer_log_names::TableName(layer_log_names::kReferenceNames, static_cast<int>(e.GetReferenceMode()));
}
