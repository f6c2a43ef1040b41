/*
 * Offers two interfaces on one object and stores what their setters receive, for the accessors to
 * read back.
 */
#include "faces/loader_info_object.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrLoaderInfo)
ORVO_HOST_TABLE(IZrSceneLoaderTarget)

namespace orvo {
namespace {

constexpr vt_IZrLoaderInfo kInfoTable = hostTable_IZrLoaderInfo<LoaderInfoObject>();
constexpr vt_IZrSceneLoaderTarget kTargetTable = hostTable_IZrSceneLoaderTarget<SceneLoaderTargetFace>();

} // namespace

LoaderInfoObject::LoaderInfoObject()
{
    addFace(IID_IZrLoaderInfo, face_, &kInfoTable, this);
    addFace(IID_IZrSceneLoaderTarget, targetFace_, &kTargetTable, &targetImpl_);
}

ZrResult LoaderInfoObject::SetClass(const ZrGuid *loadClass)
{
    // Keeps the pointer, not a copy, so the caller's ZrGuid must outlive its use here.
    loadClass_ = loadClass;
    return ZR_OK;
}

ZrResult LoaderInfoObject::SetFlags(uint32_t flags)
{
    flags_ = flags;
    return ZR_OK;
}

ZrResult SceneLoaderTargetFace::SetRootType(const char *typeName)
{
    // Assigning a null pointer to std::string is undefined, so null is refused first.
    if (!typeName)
        return ZR_E_INVALID;
    o_.rootType_ = typeName;
    return ZR_OK;
}

} // namespace orvo
