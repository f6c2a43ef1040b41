/*
 * Reads raw values in the host's byte order and zero-terminated strings from a file. The number
 * readers are ReadBytes with the size of their type. A short read shows in the return value and
 * leaves the stored result code alone, so Failed and Result do not report it.
 */
#include <zrsdk/file_parser.hpp>

#include "input_file.hpp"

CZrBinaryParser::CZrBinaryParser() : m_file(std::make_unique<CInputFile>()) {}

CZrBinaryParser::~CZrBinaryParser() { m_file->Close(); }

bool CZrBinaryParser::Open(const char *fileName)
{
    Close();
    const bool opened = m_file->Open(fileName);
    m_fileName = m_file->Name().c_str();
    return opened && !Failed();
}

void CZrBinaryParser::SetMonitor(void *monitor) { m_file->SetMonitor(monitor); }

bool CZrBinaryParser::Failed() { return ZR_FAILED(m_file->result); }

ZrResult CZrBinaryParser::Result() { return m_file->result; }

void CZrBinaryParser::Close()
{
    m_file->Close();
    m_state = 0;
}

bool CZrBinaryParser::ReadBytes(void *buffer, int32_t count)
{
    std::FILE *f = m_file->File();
    if (!f)
        return false;
    // A null buffer skips count bytes from the current position instead of reading them.
    if (!buffer)
        return std::fseek(f, count, SEEK_CUR) == 0;
    // A negative count must stop here, since the cast to size_t below would turn it into a huge
    // one.
    if (count <= 0)
        return count == 0;
    return std::fread(buffer, 1, static_cast<size_t>(count), f) == static_cast<size_t>(count);
}

uint32_t CZrBinaryParser::StringLength()
{
    std::FILE *f = m_file->File();
    if (!f)
        return 0;
    const long start = std::ftell(f);
    uint32_t length = 0;
    for (int c = std::fgetc(f); c != EOF && c != 0; c = std::fgetc(f))
        ++length;
    // The scan is undone, so a following ReadString starts at the same byte. The terminator is not
    // counted: "abc" gives 3 but needs a buffer of 4.
    std::clearerr(f);
    std::fseek(f, start, SEEK_SET);
    return length;
}

bool CZrBinaryParser::ReadString(char *buffer, uint32_t limit)
{
    std::FILE *f = m_file->File();
    if (!f)
        return false;
    // A limit of 0 means no limit. A string that fills the limit gets no terminator: limit 3 on
    // "abcd" stores "abc" and leaves the file at 'd'.
    for (uint32_t i = 0; limit == 0 || i < limit; ++i) {
        const int c = std::fgetc(f);
        if (c == EOF)
            return false;
        buffer[i] = static_cast<char>(c);
        if (c == 0)
            break;
    }
    return true;
}

bool CZrBinaryParser::ReadFloat(float &out) { return ReadBytes(&out, sizeof out); }

bool CZrBinaryParser::ReadDouble(double &out) { return ReadBytes(&out, sizeof out); }

bool CZrBinaryParser::ReadUnsigned(uint32_t &out) { return ReadBytes(&out, sizeof out); }

bool CZrBinaryParser::ReadInt(int32_t &out) { return ReadBytes(&out, sizeof out); }
