// What every host face does with the arguments a module passes: out pointers and texts that
// must be there, tag lists answered by index, and visitors called back.
#pragma once

#include <orvo/scene/mesh_accessors.hpp>
#include <orvo/scene/scene_error.hpp>
#include <orvo/scene/tag_list.hpp>

#include <orvo_abi/visitor.h>

#include <cstddef>
#include <cstdint>

namespace orvo {

// An out argument a module must pass; a null one is ZR_E_INVALID.
template <class T>
T &outArg(T *out)
{
    if (!out)
        scene::fail(ZR_E_INVALID);
    return *out;
}

inline const char *textArg(const char *text)
{
    if (!text)
        scene::fail(ZR_E_INVALID);
    return text;
}

// IZrStringTag answers over a tag list, shared by items, polygons and triangle surfaces.
inline ZrResult tagGet(const char *text, const char **outText)
{
    outArg(outText) = text;
    return text ? ZR_OK : ZR_E_NOTFOUND;
}

inline ZrResult tagByIndex(const scene::TagList &tags, int32_t index, uint32_t *outTagType, const char **outText)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tags.size())
        return ZR_E_OUTOFRANGE;
    outArg(outTagType) = tags[static_cast<std::size_t>(index)].first;
    outArg(outText) = tags[static_cast<std::size_t>(index)].second;
    return ZR_OK;
}

// A module's visitor as the accessors call it: synchronously, once per element.
inline scene::Visitor visitorOf(void *visitor)
{
    auto **v = static_cast<vt_IZrVisitor **>(visitor);
    if (!v)
        scene::fail(ZR_E_INVALID);
    return [v] { return (*v)->Evaluate(v); };
}

} // namespace orvo
