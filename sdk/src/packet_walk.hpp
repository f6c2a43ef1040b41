// The walk over the host's selected packets of one selection type, in the service's order.
#pragma once

#include <orvo_abi/selection.h>

// Calls `visit(packet)` for every selected packet until it answers false.
template <class Visit>
void WalkPackets(vt_IZrSelectionService **service, uint32_t type, Visit &&visit)
{
    if (!service)
        return;
    void *packet = nullptr;
    for (void *handle = (*service)->Next(service, nullptr, type, &packet); handle;
         handle = (*service)->Next(service, handle, type, &packet))
        if (!visit(packet))
            return;
}

// A packet translation of the selection type's name into the wrapper; empty when the host has none.
template <class Wrapper>
void AllocateTranslation(vt_IZrSelectionService **service, const char *typeName, Wrapper &into)
{
    void *made = nullptr;
    if (service && ZR_SUCCEEDED((*service)->AllocatePacketTranslation(service, typeName, &made)) && made)
        into.TakeFrom(made);
}
