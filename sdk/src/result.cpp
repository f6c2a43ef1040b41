/*
 * Helpers for GUID comparison, object identity and copying text into host buffers. Failures from
 * the identity queries are thrown as ZrResult, while the copy functions return their code.
 */
#include <zrsdk/result.hpp>

#include <cstring>

int32_t CompareGuid(const ZrGuid *a, const ZrGuid *b)
{
    // The first differing field decides. Because data1 is compared as signed, 0x80000000 sorts
    // before 1.
    if (a->data1 != b->data1) {
        // Signed difference without overflow; callers only test against 0.
        const int64_t d = int64_t(int32_t(a->data1)) - int64_t(int32_t(b->data1));
        return d < 0 ? -1 : 1;
    }
    if (a->data2 != b->data2)
        return int32_t(a->data2) - int32_t(b->data2);
    if (a->data3 != b->data3)
        return int32_t(a->data3) - int32_t(b->data3);
    for (int i = 0; i < 8; ++i)
        if (a->data4[i] != b->data4[i])
            return int32_t(a->data4[i]) - int32_t(b->data4[i]);
    return 0;
}

void SetGuid(ZrGuid &guid, uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0, uint8_t b1, uint8_t b2,
             uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7)
{
    guid = ZrGuid{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
}

bool SameObject(void *a, void *b)
{
    // Null is never the same object, not even as another null.
    if (!a || !b)
        return false;
    void *identityA = nullptr;
    // Interface pointers of one object may differ, so both are asked for the any-interface
    // pointer. Each query adds a reference, which is released on both the normal and the failing
    // path.
    ThrowIfFailed(ZrQueryInterface(a, &ZR_IID_ANY, &identityA));
    void *identityB = nullptr;
    const ZrResult code = ZrQueryInterface(b, &ZR_IID_ANY, &identityB);
    if (ZR_FAILED(code)) {
        ReleaseObject(identityA);
        throw ZrResult(code);
    }
    const bool same = identityA == identityB;
    ReleaseObject(identityA);
    ReleaseObject(identityB);
    return same;
}

int32_t ReleaseObject(void *object)
{
    return ZrRelease(object);
}

ZrResult CopyToBuffer(const char *text, char *buffer, uint32_t length)
{
    // No room even for the terminator; length - 1 below would wrap around.
    if (length == 0)
        return ZR_E_SHORTBUFFER;
    const size_t size = std::strlen(text);
    // The text fits only with its terminator: with length 4, "abc" is copied whole, while "abcd"
    // becomes "abc" and reports ZR_E_SHORTBUFFER.
    if (size < length) {
        std::memcpy(buffer, text, size + 1);
        return ZR_OK;
    }
    std::memcpy(buffer, text, length - 1);
    buffer[length - 1] = '\0';
    return ZR_E_SHORTBUFFER;
}

ZrResult CopyStringToBuffer(const std::string &text, char *buffer, uint32_t length)
{
    return CopyToBuffer(text.c_str(), buffer, length);
}
