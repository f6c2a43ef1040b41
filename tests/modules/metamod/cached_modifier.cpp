// "metamod.cached": an item modifier whose element keeps a cache with the host's evaluation.
#include "metamod.hpp"

#include <zrsdk/item_modifier.hpp>
#include <zrsdk/this_module.hpp>

namespace metamod {
namespace {

struct RunCache : CZrObject {
    int32_t runs = 0;
};

class CachedElement : public CZrModifierElement {
public:
    // Channel index that AddChannelName fills in NewElement.
    int32_t total = -1;

    CZrObject *NewCache() override { return new RunCache; }
    ZrResult EvaluateCached(CZrUser_Evaluation &, CZrUser_Attributes &attributes, CZrObject *cache, int existed) override
    {
        // The cast relies on the cache handed in being one that NewCache made.
        auto *runs = static_cast<RunCache *>(cache);
        ++runs->runs;
        // The count goes into the tens and existed into the units: a new cache gives 1 * 10 + 0 =
        // 10, the next run 2 * 10 + 1 = 21.
        return attributes.SetInt(static_cast<uint32_t>(total), runs->runs * 10 + existed);
    }
};

class CachedServer : public CZrItemModifierServer {
public:
    const char *ItemType() override { return kMarkerType; }
    CZrModifierElement *NewElement(CZrUser_Evaluation &evaluation, void *item) override
    {
        auto element = std::make_unique<CachedElement>();
        // This may throw, so the unique_ptr keeps the element until its channel is added;
        // release() then passes ownership to the caller.
        ThrowIfFailed(evaluation.AddChannelName(item, "total", 2, &element->total));
        return element.release();
    }
};

} // namespace

void RegisterCached()
{
    AddServer("metamod.cached", MakeServerPolymorph<CachedServer, CZrImpl_EvalModifier, CZrImpl_TagDescription>());
}

} // namespace metamod
