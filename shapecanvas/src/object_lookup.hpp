// Finding this module's own object behind a host object: only objects whose interface comes
// from the polymorph's own record are taken, so a foreign object is never read as ours.
#pragma once

#include <zrsdk/polymorph.hpp>

namespace VectorTools {

// The implementation object behind the object's face `iid` when that face is a record of the
// polymorph; null otherwise (also for null arguments).
void *ObjectBehind(void *object, const ZrGuid *iid, const CZrGenericPolymorph *polymorph);

} // namespace VectorTools
