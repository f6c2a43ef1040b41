// What the readers do to an object's property storage beyond the public calls: take a template's
// values whole, and size the storage for what a file writes.
#pragma once

#include <fbx/scene/fbx_object.hpp>

#include <memory>
#include <vector>

namespace fbx {

class FbxObjectAccess
{
public:
    // Each property's storage to read, in order.
    static std::vector<const FbxPropertyData *> Properties(const FbxObject &o)
    {
        std::vector<const FbxPropertyData *> all(static_cast<std::size_t>(o.GetPropertyCount()));
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = o.PropertyAt(i);
        return all;
    }
    static void Share(FbxObject &o, const std::shared_ptr<const FbxPropertyLayout> &layout)
    {
        o.ShareProperties(layout);
    }
    // Room for `count` values of its own, for an object that shares its layout's and has none
    // yet: a file's record says how many it may write, where growing by guess would leave half
    // of the room idle.
    static void ReserveOwnValues(FbxObject &o, std::size_t count)
    {
        if (o.mShared && o.mProperties.capacity() == 0)
            o.mProperties.reserve(count);
    }
};

} // namespace fbx
