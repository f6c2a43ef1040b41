/*
 * Reads a text file line by line and offers the current line through Current and Next. ReadLine
 * fetches a physical line, copies it to the buffer that the hooks work on, lets them join, trim or
 * skip it, and then sets the cursor to its start. Read errors and a monitor's refusal are stored
 * in the file's result, and after a failure ReadLine refuses to go on.
 */
#include <zrsdk/file_parser.hpp>

#include "input_file.hpp"

#include <cstring>

CZrLineParser::CZrLineParser() : m_file(std::make_unique<CInputFile>()) {}

CZrLineParser::~CZrLineParser() { m_file->Close(); }

bool CZrLineParser::Open(const char *fileName)
{
    Close();
    const bool opened = m_file->Open(fileName);
    m_fileName = m_file->Name().c_str();
    return opened && !Failed();
}

void CZrLineParser::SetMonitor(void *monitor) { m_file->SetMonitor(monitor); }

bool CZrLineParser::Failed() { return ZR_FAILED(m_file->result); }

ZrResult CZrLineParser::Result() { return m_file->result; }

void CZrLineParser::Close()
{
    m_file->Close();
    m_cursor = nullptr;
}

char CZrLineParser::Current() { return m_cursor ? *m_cursor : '\0'; }

void CZrLineParser::Next()
{
    // Stays on the terminator, so the cursor cannot run out of the buffer.
    if (m_cursor && *m_cursor)
        ++m_cursor;
}

// Appends to the given line instead of replacing it, which ReadLine uses to join lines. Line feed,
// zero byte, carriage return and carriage return plus line feed all end a line.
bool CZrLineParser::ReadPhysicalLine(std::string &line, bool &atEnd)
{
    std::FILE *f = m_file->File();
    for (;;) {
        const int c = std::fgetc(f);
        ++m_file->read;
        if (c == EOF) {
            atEnd = true;
            break;
        }
        if (c == '\n' || c == '\0')
            break;
        if (c == '\r') {
            const int after = std::fgetc(f);
            if (after == EOF)
                atEnd = true;
            // A character that belongs to the next line is put back uncounted; it is counted when
            // it is read again.
            if (after == '\n' || after == '\0' || after == EOF)
                ++m_file->read;
            else
                std::ungetc(after, f);
            break;
        }
        line += static_cast<char>(c);
    }
    if (std::ferror(f)) {
        m_file->result = ZR_E_READ;
        return false;
    }
    return true;
}

void CZrLineParser::CopyToBuffer(const std::string &line)
{
    if (!m_line || m_capacity < line.size() + 1) {
        // The spare room saves allocations: a line of 10 characters gets 34 bytes, which then
        // serve lines of up to 33.
        m_capacity = line.size() + 24;
        m_line = std::make_unique<char[]>(m_capacity);
    }
    std::memcpy(m_line.get(), line.c_str(), line.size() + 1);
}

void CZrLineParser::Trim()
{
    char *line = m_line.get();
    size_t length = std::strlen(line);
    size_t start = 0;
    while (start < length && IsSpace(line[start]))
        ++start;
    while (length > start && IsSpace(line[length - 1]))
        --length;
    // Source and target overlap, hence memmove. For "  ab " start is 2 and length 4, so 2
    // characters move.
    std::memmove(line, line + start, length - start);
    line[length - start] = '\0';
}

bool CZrLineParser::ReadLine(bool endIsError)
{
    if (Failed())
        return false;
    // The cursor points into the buffer that CopyToBuffer may replace, and after a failed read
    // Current must answer '\0'.
    m_cursor = nullptr;
    if (!m_file->File() || std::ferror(m_file->File())) {
        m_file->result = ZR_E_READ;
        return false;
    }
    if (!m_file->ReportProgress())
        return false;

    bool atEnd = false;
    for (;;) {
        m_pending.clear();
        if (!ReadPhysicalLine(m_pending, atEnd))
            return false;
        // A last line without a line end still has text and is delivered; the next call then finds
        // nothing and ends here.
        if (m_pending.empty() && atEnd) {
            if (endIsError)
                m_file->result = ZR_E_READ;
            return false;
        }
        CopyToBuffer(m_pending);
        // At the end of the file the hook sees its own text once more; a hook that still asks
        // for more then ends the line instead of waiting for input that cannot come.
        bool askedAtEnd = false;
        while (JoinNextLine()) {
            if (atEnd) {
                if (askedAtEnd)
                    break;
                askedAtEnd = true;
                continue;
            }
            // Starts from the buffer, not from the old m_pending, so that changes the hook made
            // there are kept before the next line is appended.
            m_pending.assign(m_line.get());
            if (!ReadPhysicalLine(m_pending, atEnd))
                return false;
            CopyToBuffer(m_pending);
        }
        if (TrimWhiteSpace())
            Trim();
        if (SkipBlankLines()) {
            // Tests with a separate pointer, so a line that is not blank keeps its leading white
            // space.
            const char *c = m_line.get();
            while (IsSpace(*c))
                ++c;
            if (!*c)
                continue;
        }
        if (IgnoreLine())
            continue;
        m_cursor = m_line.get();
        return true;
    }
}
