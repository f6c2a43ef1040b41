// Builds a host command from a command string and reads the values of one of its arguments.
//
//   CZrCommandQueryReader reader("select.type item");
//   if (reader.Query(0))
//       for (unsigned i = 0; i < reader.Count(); ++i) { reader.SetIndex(i); use(reader.GetInt()); }
//
// Getters other than GetString never report a failed host call; GetString throws it.
#pragma once

#include <zrsdk/wrappers.hpp>

#include <memory>
#include <string>

struct pv_CommandQueryReader;

class CZrCommandQueryReader {
public:
    explicit CZrCommandQueryReader(const char *command);
    ~CZrCommandQueryReader();
    CZrCommandQueryReader(const CZrCommandQueryReader &) = delete;
    CZrCommandQueryReader &operator=(const CZrCommandQueryReader &) = delete;

    CZrUser_Attributes &Attributes();
    bool Query(int32_t argument);
    // The value type name of the last queried argument, or null.
    const char *ArgumentType();
    uint32_t Count();
    void SetIndex(int32_t index);
    int32_t GetInt();
    double GetFloat();
    char *GetText(char *buffer, uint32_t length);
    ZrResult GetString(std::string &out);
    ZrResult ResetArguments();
    // The hint table of argument 1 (a fixed index); 0x80000000 without attributes.
    ZrResult Hints(const ZrTextHint *&out);

private:
    std::unique_ptr<pv_CommandQueryReader> m_record;
};
