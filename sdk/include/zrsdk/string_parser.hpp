// A character cursor with token readers, and the number grammar they use.
//
//   CZrParseString text("mesh; light");
//   std::string name;
//   while (text.ReadUntil(name, ";")) text.Next();   // "mesh", then " light" ends the text
//   double d; ParseDouble("1,5e2", d);               // 150: '.' and ',' are decimal marks
//
// A subclass supplies Current (zero at the end) and Next; every reader leaves the cursor on
// the first character it did not consume. White space is tab, line feed and blank only: a
// carriage return is an ordinary character.
#pragma once

#include <zrsdk/object.hpp>

#include <cstdint>
#include <string>

class CZrStringParser : public CZrObject {
public:
    virtual char Current() = 0;
    virtual void Next() = 0;

    bool AtEnd() { return Current() == '\0'; }
    void SkipWhite();
    // True when stopped on white space, false at the end.
    bool SkipToWhite();
    // The characters up to white space or the end; leading white space is not skipped.
    bool ReadToken(std::string &out);
    // Reads up to a character of the stop set (not consumed); answers it, or zero at the end.
    char ReadUntil(std::string &out, const char *stopSet);
    // Skips white space, then consumes the character when it is the one asked for.
    bool Expect(char c);
    // An optional '-' (blanks may follow it) and decimal digits; out unchanged without digits.
    bool ReadInt(int32_t &out);
    bool ReadUnsigned(uint32_t &out);
    // The next token, read by the number grammar; the whole token is consumed either way.
    bool ReadDouble(double &out);
    bool ReadFloat(float &out);

    static bool IsSpace(char c) { return c == '\t' || c == '\n' || c == ' '; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsOneOf(char c, const char *set);
    static char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
    static char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

private:
    // Decimal digits under the cursor, consumed; false when there is none.
    bool ReadDigits(uint32_t &out);
};

// A cursor over a text held in a string.
class CZrParseString : public CZrStringParser {
public:
    CZrParseString() = default;
    explicit CZrParseString(std::string text) : m_text(std::move(text)) {}

    void SetText(std::string text)
    {
        m_text = std::move(text);
        m_pos = 0;
    }
    char Current() override { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    void Next() override
    {
        if (m_pos < m_text.size())
            ++m_pos;
    }
    size_t Position() const { return m_pos; }

private:
    std::string m_text;
    size_t m_pos = 0;
};

// Blanks, an optional sign, blanks, digits, a fraction after '.' or ',', an exponent after
// 'e' or 'E' (ignored without digits); what follows the number is ignored. Fails without a
// digit and without a decimal mark, and for a null text; out is unchanged then.
bool ParseDouble(const char *text, double &out);
bool ParseDouble(const std::string &text, double &out);
bool ParseFloat(const char *text, float &out);
bool ParseFloat(const std::string &text, float &out);
