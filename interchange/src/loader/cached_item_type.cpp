/*
 * Looks the name up through the scene service until a nonzero code comes back, then answers from
 * code_.
 */
#include "cached_item_type.hpp"

#include <zrsdk/global_cache.hpp>

#include <orvo_abi/scene.h>

uint32_t CachedItemType::Code()
{
    if (code_ == 0)
        if (auto *service = GetGlobalService<vt_IZrSceneService>())
            if (ZR_FAILED((*service)->ItemTypeLookup(service, name_, &code_)))
                code_ = 0;
    return code_;
}
