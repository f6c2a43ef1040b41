/*
 * Stores the last value reported for each hint: a repeated call overwrites the earlier one, and a
 * range end never reported stays an empty optional instead of zero.
 */
#include "commands/ui_hints.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrUIHints)

namespace orvo {
namespace {

constexpr vt_IZrUIHints kTable = hostTable_IZrUIHints<HostUIHints>();

} // namespace

HostUIHints::HostUIHints()
{
    addFace(IID_IZrUIHints, face_, &kTable, this);
}

ZrResult HostUIHints::MinInt(int32_t value)
{
    minInt = value;
    return ZR_OK;
}

ZrResult HostUIHints::MaxInt(int32_t value)
{
    maxInt = value;
    return ZR_OK;
}

ZrResult HostUIHints::MinFloat(double value)
{
    minFloat = value;
    return ZR_OK;
}

ZrResult HostUIHints::MaxFloat(double value)
{
    maxFloat = value;
    return ZR_OK;
}

ZrResult HostUIHints::ChannelFlags(uint32_t flags)
{
    channelFlags = flags;
    return ZR_OK;
}

ZrResult HostUIHints::Class(const char *name)
{
    className = name ? name : "";
    return ZR_OK;
}

ZrResult HostUIHints::StringList(const char *const *list)
{
    // Clearing first makes a new list replace the old one. A null entry ends the list, and a null
    // list leaves no labels.
    labels.clear();
    for (const char *const *label = list; label && *label; ++label)
        labels.emplace_back(*label);
    return ZR_OK;
}

} // namespace orvo
