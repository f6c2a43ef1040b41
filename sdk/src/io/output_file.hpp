// The output file shared by the line and binary formats: kept name, stream, enabled flag.
#pragma once

#include <fstream>
#include <memory>
#include <string>

class COutputFile {
public:
    // Opens (created or truncated); answers whether the stream is good. The stream stays,
    // failed or not, until Close.
    bool Open(const char *fileName, std::ios::openmode mode);
    void Close();
    bool IsBad() const;
    // The stream to write to, or null while output is off or no file is open.
    std::ofstream *Target() const { return m_enabled ? m_stream.get() : nullptr; }
    bool Enabled() const { return m_enabled; }
    void Enable(bool on) { m_enabled = on; }
    const std::string &Name() const { return m_name; }

private:
    std::string m_name;
    bool m_enabled = false;
    std::unique_ptr<std::ofstream> m_stream;
};
