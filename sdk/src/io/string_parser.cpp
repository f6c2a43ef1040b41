/*
 * Cuts tokens and numbers out of a character source reached through Current and Next, where '\0'
 * means the end. The readers consume as they go and do not step back, so a failed ReadInt may
 * already have taken blanks and a minus sign. ReadDouble collects a whole token and hands it to
 * ParseDouble, which works on a plain C string and does not depend on the locale.
 */
#include <zrsdk/string_parser.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

void CZrStringParser::SkipWhite()
{
    while (IsSpace(Current()))
        Next();
}

bool CZrStringParser::SkipToWhite()
{
    for (char c = Current(); c && !IsSpace(c); c = Current())
        Next();
    return !AtEnd();
}

bool CZrStringParser::ReadToken(std::string &out)
{
    out.clear();
    for (char c = Current(); c && !IsSpace(c); c = Current()) {
        out += c;
        Next();
    }
    // False means that the token reached the end of the text, not that it is empty; ReadDouble
    // therefore tests the token itself.
    return !AtEnd();
}

char CZrStringParser::ReadUntil(std::string &out, const char *stopSet)
{
    out.clear();
    for (char c = Current(); c; c = Current()) {
        // The stop character is returned but not consumed. '\0' means the end came first, and out
        // holds the text either way.
        if (IsOneOf(c, stopSet))
            return c;
        out += c;
        Next();
    }
    return '\0';
}

bool CZrStringParser::Expect(char c)
{
    SkipWhite();
    // Expecting '\0' asks whether nothing but white space is left.
    if (c == '\0')
        return AtEnd();
    if (Current() != c)
        return false;
    Next();
    return true;
}

bool CZrStringParser::ReadDigits(uint32_t &out)
{
    if (!IsDigit(Current()))
        return false;
    // Saturates instead of wrapping, so an overlong digit string reads as the largest value.
    uint64_t value = 0;
    for (char c = Current(); IsDigit(c); c = Current()) {
        // 64 bits are needed here: the capped value times 10 plus 9 still fits, so the cap is
        // applied before anything can wrap.
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), 0xFFFFFFFFull);
        Next();
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool CZrStringParser::ReadInt(int32_t &out)
{
    SkipWhite();
    bool negative = false;
    if (Current() == '-') {
        negative = true;
        Next();
    }
    SkipWhite();
    uint32_t digits = 0;
    if (!ReadDigits(digits))
        return false;
    // The negative side reaches one further, so "-2147483648" is kept exactly, while "3000000000"
    // becomes 2147483647 and "-3000000000" becomes -2147483648.
    const int64_t limit = negative ? int64_t(std::numeric_limits<int32_t>::max()) + 1
                                   : std::numeric_limits<int32_t>::max();
    const int64_t value = std::min<int64_t>(digits, limit);
    out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

bool CZrStringParser::ReadUnsigned(uint32_t &out)
{
    SkipWhite();
    return ReadDigits(out);
}

bool CZrStringParser::ReadDouble(double &out)
{
    SkipWhite();
    std::string token;
    ReadToken(token);
    return !token.empty() && ParseDouble(token, out);
}

bool CZrStringParser::ReadFloat(float &out)
{
    double value = 0.0;
    if (!ReadDouble(value))
        return false;
    out = static_cast<float>(value);
    return true;
}

bool CZrStringParser::IsOneOf(char c, const char *set)
{
    // strchr also finds the terminator of the set, so '\0' must be ruled out first.
    return c != '\0' && set && std::strchr(set, c) != nullptr;
}

bool ParseDouble(const char *text, double &out)
{
    if (!text)
        return false;
    const char *p = text;
    auto skipBlanks = [&p] {
        while (*p == ' ' || *p == '\t')
            ++p;
    };
    skipBlanks();
    double sign = 1.0;
    if (*p == '-' || *p == '+')
        sign = *p++ == '-' ? -1.0 : 1.0;
    skipBlanks();

    const char *start = p;
    double value = 0.0;
    for (; CZrStringParser::IsDigit(*p); ++p)
        value = value * 10.0 + (*p - '0');
    // A comma counts as a decimal mark too. For "2,25" the loop adds 2 * 0.1 and 5 * 0.01 to 2.
    if (*p == '.' || *p == ',') {
        ++p;
        double weight = 0.1;
        for (; CZrStringParser::IsDigit(*p); ++p, weight /= 10.0)
            value += (*p - '0') * weight;
    }
    // The pointer has moved if there was a digit or a decimal mark, so both ".5" and "5." pass.
    if (p == start)
        return false;

    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        int expSign = 1;
        if (*q == '+' || *q == '-')
            expSign = *q++ == '-' ? -1 : 1;
        // An 'e' without digits after it is no exponent: "3e" gives 3. Text after the number is
        // ignored, so "12abc" gives 12.
        if (CZrStringParser::IsDigit(*q)) {
            // Capped well past any finite double, so no digit string overflows the count.
            int exponent = 0;
            for (; CZrStringParser::IsDigit(*q); ++q)
                exponent = std::min(exponent * 10 + (*q - '0'), 100000);
            value *= std::pow(10.0, expSign * exponent);
        }
    }
    // Written on success alone; a failed parse leaves the caller's value as it was.
    out = sign * value;
    return true;
}

bool ParseDouble(const std::string &text, double &out) { return ParseDouble(text.c_str(), out); }

bool ParseFloat(const char *text, float &out)
{
    double value = 0.0;
    if (!ParseDouble(text, value))
        return false;
    out = static_cast<float>(value);
    return true;
}

bool ParseFloat(const std::string &text, float &out) { return ParseFloat(text.c_str(), out); }
