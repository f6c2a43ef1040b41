/*
 * Picks the first map of a type by letting the enumeration fail at its first visit.
 */
#include "first_map.hpp"

#include <zrsdk/visitor.hpp>

namespace {

class CFirstMapVisitor : public CZrImpl_AbstractVisitor {
public:
    ZrResult Evaluate() override { return ZR_E_FAILED; }
};

} // namespace

bool SelectFirstMap(const CZrUser_MeshMap &maps, uint32_t mapType)
{
    maps.FilterByType(mapType);
    CFirstMapVisitor first;
    VisitWith(first, [&](void *visitor) { return maps.Enumerate(0, visitor, nullptr); });
    // The enumeration's own result is ignored, since it fails on purpose; the accessor's ID tells
    // whether a map was selected.
    return maps.ID() != 0;
}
