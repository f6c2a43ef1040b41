/*
 * Writes text tokens to a file, line by line. The token writers put the separator in front when
 * asked and pass their text to WriteRaw, which notes in m_lineStart that the line has begun;
 * EndLine sets the flag again. The flag keeps separators away from the start of a line and stops
 * an unforced EndLine from writing an empty line.
 */
#include <zrsdk/file_format.hpp>

#include "output_file.hpp"

#include <cstring>

CZrLineFormat::CZrLineFormat() : m_file(std::make_unique<COutputFile>()) {}

CZrLineFormat::~CZrLineFormat() { m_file->Close(); }

bool CZrLineFormat::Open(const char *fileName)
{
    Close();
    const bool good = m_file->Open(fileName, std::ios::openmode{});
    m_fileName = m_file->Name().c_str();
    m_lineStart = true;
    return good;
}

void CZrLineFormat::EnableOutput(bool on) { m_file->Enable(on); }

bool CZrLineFormat::IsBad() { return m_file->IsBad(); }

void CZrLineFormat::Close() { m_file->Close(); }

const char *CZrLineFormat::TokenSeparator() { return ""; }

void CZrLineFormat::WriteRaw(const char *text)
{
    // Suppressed text must not count as the start of a line, or the next token would get a
    // separator with nothing before it.
    if (!m_file->Enabled())
        return;
    if (std::ofstream *out = m_file->Target())
        *out << text;
    m_lineStart = false;
}

void CZrLineFormat::WriteSeparator()
{
    if (!m_lineStart)
        WriteRaw(TokenSeparator());
}

void CZrLineFormat::EndLine(bool force)
{
    if (force || !m_lineStart)
        WriteRaw("\n");
    // Has to follow WriteRaw, which clears the flag even for the newline.
    m_lineStart = true;
}

void CZrLineFormat::WriteInt(int32_t value, bool separate)
{
    if (separate)
        WriteSeparator();
    WriteRaw(IntToString(value).c_str());
}

void CZrLineFormat::WriteInt2(uint32_t value, bool separate) { WriteInt(static_cast<int32_t>(value), separate); }

void CZrLineFormat::WriteFloat(double value, bool separate)
{
    if (separate)
        WriteSeparator();
    WriteRaw(FloatToString(value).c_str());
}

void CZrLineFormat::WriteToken(const char *text, bool separate)
{
    if (separate)
        WriteSeparator();
    WriteRaw(text);
}

void CZrLineFormat::WriteTokenString(const std::string &text, bool separate) { WriteToken(text.c_str(), separate); }

void CZrLineFormat::WriteQuoted(const char *text, bool separate)
{
    if (separate)
        WriteSeparator();
    // Text without a blank or tab goes out bare. Otherwise it is wrapped and inner quotes are
    // escaped: say "hi" becomes "say \"hi\"".
    if (!std::strpbrk(text, " \t")) {
        WriteRaw(text);
        return;
    }
    std::string quoted = "\"";
    for (const char *c = text; *c; ++c) {
        if (*c == '"')
            quoted += '\\';
        quoted += *c;
    }
    quoted += '"';
    WriteRaw(quoted.c_str());
}
