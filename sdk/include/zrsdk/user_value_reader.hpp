// Reads one host user value by name.
//
//   CZrUserValueReader reader;
//   int format = reader.Lookup("sceneio.fbx.save.format") ? reader.GetInt() : 0;
//
// The numeric getters answer -1 (or -1.0) when no value is held or the host fails, so check
// Lookup first when a stored -1 must be told from a failure. Build readers inside host calls,
// after the host's context has arrived.
#pragma once

#include <orvo_abi/interface.h>

#include <memory>
#include <string>

struct pv_UserValueReader;

class CZrUserValueReader {
public:
    CZrUserValueReader();
    ~CZrUserValueReader();
    CZrUserValueReader(const CZrUserValueReader &) = delete;
    CZrUserValueReader &operator=(const CZrUserValueReader &) = delete;

    // A failed lookup keeps the value found before.
    bool Lookup(const char *name);
    int32_t GetInt();
    double GetFloat();
    // Lookup, then the getter: the value's number, or -1 (-1.0) when there is none.
    int32_t GetInt(const char *name) { return Lookup(name) ? GetInt() : -1; }
    double GetFloat(const char *name) { return Lookup(name) ? GetFloat() : -1.0; }
    // The host's text, or null.
    const char *GetText();
    // 0 and `out` unchanged without a value; otherwise the host's answer, a failure thrown.
    ZrResult GetString(std::string &out);

private:
    std::unique_ptr<pv_UserValueReader> m_record;
};
