/*
 * Stands in for the item an instance refers to. Type tests and channel lookups are answered here
 * from the source item, while a query for any interface but its own is passed to that item's
 * interface.
 */
#include "faces/instance_source_object.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrMeshInstanceSource)

namespace orvo {
namespace {

constexpr vt_IZrMeshInstanceSource sourceTable()
{
    vt_IZrMeshInstanceSource table = hostTable_IZrMeshInstanceSource<InstanceSourceObject>();
    // Replaces the generated query entry; without this, requests would not reach the source item.
    table.QueryInterface = &InstanceSourceObject::query;
    return table;
}

constexpr vt_IZrMeshInstanceSource kSourceTable = sourceTable();

} // namespace

// adopt takes over the reference itemInterface returns.
InstanceSourceObject::InstanceSourceObject(SceneFaces &faces, scene::Item &source)
    : source_(source), item_(InterfaceRef::adopt(faces.itemInterface(source)))
{
    addFace(IID_IZrMeshInstanceSource, face_, &kSourceTable, this);
}

ZrResult InstanceSourceObject::TestTypeName(const char *typeName)
{
    const scene::TypeCode type = source_.scene().types().lookup(textArg(typeName));
    // A type name the scene does not know is answered with ZR_NO, not an error.
    return type != scene::kUnknownType && source_.scene().isA(source_, type) ? ZR_YES : ZR_NO;
}

ZrResult InstanceSourceObject::ChannelLookup(const char *name, int32_t *outChannel)
{
    std::uint32_t index = 0;
    // Set first, so a failed lookup leaves -1.
    outArg(outChannel) = -1;
    if (!source_.findChannel(textArg(name), index))
        return ZR_E_NOTFOUND;
    *outChannel = static_cast<int32_t>(index);
    return ZR_OK;
}

ZrResult InstanceSourceObject::query(vt_IZrMeshInstanceSource **self, const ZrGuid *iid, void **out)
{
    auto *object = static_cast<InstanceSourceObject *>(HostObject::fromInterface(self));
    // A null iid also goes on to the item.
    if (iid && ZrGuidEqual(iid, &IID_IZrMeshInstanceSource))
        return object->queryInterface(iid, out);
    return ZrQueryInterface(object->item_.get(), iid, out);
}

} // namespace orvo
