/*
 * Queries an object for one interface and gives out the implementation pointer only if the
 * returned face carries the table recorded in the polymorph.
 */
#include "object_lookup.hpp"

#include <zrsdk/result.hpp>

namespace VectorTools {

void *ObjectBehind(void *object, const ZrGuid *iid, const CZrGenericPolymorph *polymorph)
{
    if (!object || !polymorph)
        return nullptr;
    const PolymorphInterface *record = polymorph->FindInterface(iid);
    void *face = nullptr;
    if (!record || ZR_FAILED(ZrQueryInterface(object, iid, &face)) || !face)
        return nullptr;
    auto *interfaceObject = static_cast<InterfaceObject *>(face);
    void *behind = interfaceObject->table == record->table ? interfaceObject->object : nullptr;
    // The query's reference is given back here, so the returned pointer keeps nothing alive.
    ReleaseObject(face);
    return behind;
}

} // namespace VectorTools
