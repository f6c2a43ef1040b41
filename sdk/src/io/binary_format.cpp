/*
 * Writes numbers and strings to a file as raw bytes through a COutputFile that holds the stream.
 * Each write asks that object for its target and does nothing when output is off or no file is
 * open, so trouble shows in the result of Open or in IsBad, not in the write calls.
 */
#include <zrsdk/file_format.hpp>

#include "output_file.hpp"

#include <cstring>

namespace {

// Values go out as they lie in memory: the host's byte order, no swapping.
template <class T>
void WriteValue(const COutputFile &file, const T &value)
{
    if (std::ofstream *out = file.Target())
        out->write(reinterpret_cast<const char *>(&value), sizeof value);
}

} // namespace

CZrBinaryFormat::CZrBinaryFormat() : m_file(std::make_unique<COutputFile>()) {}

CZrBinaryFormat::~CZrBinaryFormat() { m_file->Close(); }

bool CZrBinaryFormat::Open(const char *fileName)
{
    Close();
    const bool good = m_file->Open(fileName, std::ios::binary);
    m_fileName = m_file->Name().c_str();
    return good;
}

void CZrBinaryFormat::EnableOutput(bool on) { m_file->Enable(on); }

bool CZrBinaryFormat::IsBad() { return m_file->IsBad(); }

void CZrBinaryFormat::Close() { m_file->Close(); }

void CZrBinaryFormat::WriteInt(int32_t value) { WriteValue(*m_file, value); }

void CZrBinaryFormat::WriteInt2(uint32_t value) { WriteValue(*m_file, value); }

void CZrBinaryFormat::WriteDouble(double value) { WriteValue(*m_file, value); }

void CZrBinaryFormat::WriteFloat(float value) { WriteValue(*m_file, value); }

void CZrBinaryFormat::WriteString(const char *text)
{
    // The terminating zero goes out too and no length is stored: "abc" takes 4 bytes, an empty
    // string 1.
    if (std::ofstream *out = m_file->Target())
        out->write(text, static_cast<std::streamsize>(std::strlen(text) + 1));
}

// Text after an embedded zero is not written, because the length is measured again as a C string.
void CZrBinaryFormat::WriteStdString(const std::string &text) { WriteString(text.c_str()); }
