// Result codes as exceptions, identifier helpers, and texts handed across the host boundary.
//
//   ThrowIfFailed((*svc)->Lookup(svc, name, &raw));        // throws the failing code
//   try { ... } catch (ZrResult code) { return code; }     // what every host entry does
//   return CopyToBuffer(m_name.c_str(), buffer, length);   // 0x8000001E when cut short
//   std::string text;
//   ZrResult rc = ReadHostText([&](char *b, uint32_t n) { return get(b, n); }, text);
//
// Library code reports a failure by throwing the code itself (a ZrResult, by value).
#pragma once

#include <orvo_abi/interface.h>

#include <cstdint>
#include <string>
#include <vector>

inline void ThrowIfFailed(ZrResult code)
{
    if (ZR_FAILED(code))
        throw ZrResult(code);
}

inline void ThrowCodeIfFailed(ZrResult code, ZrResult toThrow)
{
    if (ZR_FAILED(code))
        throw ZrResult(toThrow);
}

inline void ThrowIfFalse(bool flag, ZrResult toThrow)
{
    if (!flag)
        throw ZrResult(toThrow);
}

// Lets an optional host operation that is not implemented pass.
inline void ThrowIfFailedExceptNotImpl(ZrResult code)
{
    if (code != ZR_E_NOTIMPL)
        ThrowIfFailed(code);
}

// 0 when equal; otherwise the difference of the first differing field (only the test
// against 0 has a meaning).
int32_t CompareGuid(const ZrGuid *a, const ZrGuid *b);

void SetGuid(ZrGuid &guid, uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0, uint8_t b1, uint8_t b2,
             uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7);

// Null, or the identifier that stands for any interface.
inline bool IsAnyGuid(const ZrGuid *guid) { return ZrGuidIsAny(guid) != 0; }

// Whether two host objects are one object: both are asked for the any-interface identifier
// and the answers compared. A null argument answers false; a failing query is thrown.
bool SameObject(void *a, void *b);

// Calls the object's release entry and answers the count it reports.
int32_t ReleaseObject(void *object);

// Copies the text with its NUL; when it does not fit, copies length - 1 bytes and a NUL
// and answers 0x8000001E. A zero length writes nothing and answers 0x8000001E.
ZrResult CopyToBuffer(const char *text, char *buffer, uint32_t length);
ZrResult CopyStringToBuffer(const std::string &text, char *buffer, uint32_t length);

// Reads a text from a host getter that answers 0x8000001E while the buffer is too small:
// starts at `initial` bytes and doubles. On success `out` holds the text; on failure it is
// unchanged. The answer is the getter's last answer; a getter still refusing a buffer of
// 2 GiB ends the loop with 0x8000001E rather than overflowing the length.
template <class Getter>
ZrResult ReadHostText(Getter &&get, std::string &out, uint32_t initial = 1024)
{
    std::vector<char> buffer;
    uint32_t length = initial ? initial : 1;
    for (;;) {
        buffer.assign(length, '\0');
        const ZrResult code = get(buffer.data(), length);
        if (code != ZR_E_SHORTBUFFER) {
            if (!ZR_FAILED(code)) {
                buffer.back() = '\0';
                out.assign(buffer.data());
            }
            return code;
        }
        if (length >= 0x80000000u)
            return code;
        length *= 2;
    }
}
