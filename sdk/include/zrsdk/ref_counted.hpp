// A small reference-counted object: the count starts at 1 and the last Release deletes it.
//
//   auto *shared = new CMyShared;   // derives from CZrRefCounted
//   shared->AddRef();  ...  shared->Release();
//
// Counts go through the host's atomic operations when the threading service can be had.
#pragma once

#include <zrsdk/object.hpp>

#include <cstdint>

class CZrRefCounted : public CZrObject {
public:
    int32_t AddRef();
    int32_t Release();

private:
    int32_t m_count = 1;
};
