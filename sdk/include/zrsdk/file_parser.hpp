// Input faces of scene loaders: an abstract file parser, a line parser with token readers
// over the current line, and a binary parser.
//
//   class CMyParser : public CZrLineParser {
//       bool SkipBlankLines() override { return true; }
//       bool IgnoreLine() override { return Line()[0] == '#'; }
//   };
//   CMyParser p;
//   if (p.Open("scene.txt"))
//       while (p.ReadLine()) { std::string word; p.ReadToken(word); double v; p.ReadDouble(v); }
//   if (p.Failed()) return p.Result();
//
// The result code is 1 while no file is open (not a failure), 0 once one is, and the first
// failure afterwards: 0x80000017 for a file that cannot be opened, 0x84000001 for a read
// error, or the code of a monitor that refused a step. Files hold no header and are read in
// the host's byte order. With a monitor the parser starts it with the file size; the line
// parser steps it by the bytes read, at the start of each ReadLine.
#pragma once

#include <zrsdk/object.hpp>
#include <zrsdk/string_parser.hpp>

#include <orvo_abi/result.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class CZrFileParser : public CZrObject {
public:
    virtual bool Open(const char *fileName) = 0;
    // Keeps the object when it offers IZrMonitor (null or another object empties it).
    virtual void SetMonitor(void *monitor) = 0;
    virtual bool Failed() = 0;
    virtual ZrResult Result() = 0;
    virtual void Close() = 0;

    // The name of the file last opened; null before the first Open.
    const char *FileName() const { return m_fileName; }

protected:
    const char *m_fileName = nullptr;
};

class CInputFile;

class CZrLineParser : public CZrStringParser, public CZrFileParser {
public:
    CZrLineParser();
    ~CZrLineParser() override;
    CZrLineParser(const CZrLineParser &) = delete;
    CZrLineParser &operator=(const CZrLineParser &) = delete;

    bool Open(const char *fileName) override;
    void SetMonitor(void *monitor) override;
    bool Failed() override;
    ZrResult Result() override;
    void Close() override;

    // The character under the cursor; zero at the end of the line and while there is none.
    char Current() override;
    void Next() override;
    // Reads the next line the hooks accept and puts the cursor on its first character. A
    // line ends at a line feed, a carriage return (with a line feed after it), a zero byte or
    // the end of the file. False when no line is left; endIsError then stores 0x84000001.
    virtual bool ReadLine(bool endIsError = false);
    // Hooks, false here; they may look at and change the line buffer in place.
    virtual bool IgnoreLine() { return false; }
    virtual bool JoinNextLine() { return false; }
    virtual bool TrimWhiteSpace() { return false; }
    virtual bool SkipBlankLines() { return false; }

protected:
    // The current line, zero-terminated, and the room it has; null before the first line.
    char *Line() const { return m_line.get(); }
    size_t LineCapacity() const { return m_capacity; }

private:
    bool ReadPhysicalLine(std::string &line, bool &atEnd);
    void CopyToBuffer(const std::string &line);
    void Trim();

    std::unique_ptr<CInputFile> m_file;
    std::unique_ptr<char[]> m_line;
    size_t m_capacity = 0;
    char *m_cursor = nullptr;
    std::string m_pending;   // the physical line being read, kept for its room
};

class CZrBinaryParser : public CZrFileParser {
public:
    CZrBinaryParser();
    ~CZrBinaryParser() override;
    CZrBinaryParser(const CZrBinaryParser &) = delete;
    CZrBinaryParser &operator=(const CZrBinaryParser &) = delete;

    bool Open(const char *fileName) override;
    void SetMonitor(void *monitor) override;
    bool Failed() override;
    ZrResult Result() override;
    void Close() override;

    // Reads count bytes; a null buffer skips them (a signed offset) and answers true.
    bool ReadBytes(void *buffer, int32_t count);
    // Bytes before the next zero byte or the end of the file; the position does not move.
    uint32_t StringLength();
    // Reads through the first zero byte, or limit bytes (0: no limit), which may leave the
    // text unterminated; false when the file ends first.
    bool ReadString(char *buffer, uint32_t limit = 0);
    bool ReadFloat(float &out);
    bool ReadDouble(double &out);
    bool ReadUnsigned(uint32_t &out);
    bool ReadInt(int32_t &out);

protected:
    // For subclasses; Close sets it to 0.
    int32_t m_state = 0;

private:
    std::unique_ptr<CInputFile> m_file;
};
