// Output faces of scene savers: an abstract file format and two concrete ones.
//
//   class CMySaver : public CZrSceneSaver, public CZrLineFormat {
//       CZrFileFormat *FileFormat() override { return this; }
//       const char *TokenSeparator() override { return " "; }
//       ZrResult SaveScene() override { WriteToken("v"); WriteFloat(1.5); EndLine(); return 0; }
//   };
//
// Neither format writes a header or a trailer: a file holds exactly what the writers put in.
// While output is disabled (the saver's counting pass) or no file is open, writers write
// nothing. Failures are never thrown: the stream keeps them and IsBad reports them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CZrFileFormat {
public:
    virtual ~CZrFileFormat() = default;
    virtual bool Open(const char *fileName) = 0;
    virtual void EnableOutput(bool on) = 0;
    virtual bool IsBad() = 0;
    virtual void Close() = 0;

    // The name of the open file; null before the first Open.
    const char *FileName() const { return m_fileName; }

protected:
    const char *m_fileName = nullptr;
};

class COutputFile;

// A text file written as lines of tokens; numbers as "%d" and "%g" with a '.' decimal mark.
class CZrLineFormat : public CZrFileFormat {
public:
    CZrLineFormat();
    ~CZrLineFormat() override;
    CZrLineFormat(const CZrLineFormat &) = delete;
    CZrLineFormat &operator=(const CZrLineFormat &) = delete;

    bool Open(const char *fileName) override;
    void EnableOutput(bool on) override;
    bool IsBad() override;
    void Close() override;

    // Written between two tokens of a line when a writer is asked to separate; "" here.
    virtual const char *TokenSeparator();
    virtual void WriteRaw(const char *text);
    virtual void WriteSeparator();
    // Ends the line unless nothing was written on it; force writes an empty line too.
    virtual void EndLine(bool force = false);
    virtual void WriteInt(int32_t value, bool separate = true);
    // The same 32 bits as WriteInt writes, so a value read back as a signed integer matches.
    virtual void WriteInt2(uint32_t value, bool separate = true);
    virtual void WriteFloat(double value, bool separate = true);
    virtual void WriteToken(const char *text, bool separate = true);
    virtual void WriteTokenString(const std::string &text, bool separate = true);
    // Quotes a text holding a blank or a tab, with \" for its quotes; others go as they are.
    virtual void WriteQuoted(const char *text, bool separate = true);

    bool AtLineStart() const { return m_lineStart; }

protected:
    bool m_lineStart = true;

private:
    std::unique_ptr<COutputFile> m_file;
};

// A file of raw values in the host's byte order: 4-byte integers and floats, 8-byte doubles,
// texts with their terminating zero byte.
class CZrBinaryFormat : public CZrFileFormat {
public:
    CZrBinaryFormat();
    ~CZrBinaryFormat() override;
    CZrBinaryFormat(const CZrBinaryFormat &) = delete;
    CZrBinaryFormat &operator=(const CZrBinaryFormat &) = delete;

    bool Open(const char *fileName) override;
    void EnableOutput(bool on) override;
    bool IsBad() override;
    void Close() override;

    virtual void WriteInt(int32_t value);
    virtual void WriteInt2(uint32_t value);
    virtual void WriteDouble(double value);
    virtual void WriteFloat(float value);
    virtual void WriteString(const char *text);
    virtual void WriteStdString(const std::string &text);

private:
    std::unique_ptr<COutputFile> m_file;
};

// Numbers as the line format writes them.
std::string FloatToString(double value);
void FloatToString(double value, std::string &out);
std::string IntToString(int32_t value);
