// The host's selection of one selection type named by text, and its type-wide requests.
//
//   CZrAnySelection edges("edge");
//   edges.Clear();
//
// Built inside host calls (the selection service must exist); requests answer the service's
// result code, 0x80000003 without a service.
#pragma once

#include <zrsdk/object.hpp>

#include <orvo_abi/selection.h>

class CZrAnySelection : public CZrObject {
public:
    explicit CZrAnySelection(const char *typeName);

    ZrResult Clear();
    // The service's type-wide request (entry 14) for the type.
    ZrResult TypeRequest();

protected:
    vt_IZrSelectionService **m_service;
    uint32_t m_type = 0;
};
