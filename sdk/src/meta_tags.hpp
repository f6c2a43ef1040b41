// The tag face of servers built from descriptions: the core's tags, read when the host asks.
#pragma once

#include <zrsdk/meta.hpp>

#include <orvo_abi/module.h>

// The key and value of row `index`; the identifier is left as the caller set it.
inline ZrResult DescribeMetaTag(const TagList *tags, uint32_t index, ZrTagDescRecord *out)
{
    if (!tags || index >= tags->Count())
        return ZR_E_OUTOFRANGE;
    out->type = (*tags)[index].key.c_str();
    out->info = (*tags)[index].value.c_str();
    return ZR_OK;
}

inline uint32_t MetaTagCount(const TagList *tags)
{
    return tags ? static_cast<uint32_t>(tags->Count()) : 0;
}
