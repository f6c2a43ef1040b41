/*
 * Cuts ASCII text into tokens and converts string escapes in both directions. The scan changes no
 * lexer state, which lets peeking and consuming share it: it skips blanks and comments, then
 * decides by the first byte. Token texts are views into the input, which has to outlive them, and
 * quoted strings stay escaped until unescapeAscii is called.
 */
#include "ascii_lexer.hpp"

#include <algorithm>

namespace fbx::doc {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
// The delimiters that end a bare word or number. isAsciiRecordName uses the same set, so a name it
// accepts is not split when read back.
bool endsWord(char c)
{
    return isBlank(c) || isControl(c) || c == ':' || c == ',' || c == '{' || c == '}' || c == '"' || c == ';' ||
           c == '*';
}
bool startsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

struct Escape {
    std::string_view code;
    char ch;
};
constexpr Escape kEscapes[] = {{"&quot;", '"'}, {"&lf;", '\n'}, {"&cr;", '\r'}};

} // namespace

std::size_t AsciiLexer::skipBlank(std::size_t pos) const
{
    while (pos < text_.size()) {
        const char c = text_[pos];
        if (isBlank(c)) {
            ++pos;
        } else if (c == ';') {
            const std::size_t eol = text_.find('\n', pos);
            pos = eol == std::string_view::npos ? text_.size() : eol + 1;
        } else {
            break;
        }
    }
    return pos;
}

AsciiLexer::Token AsciiLexer::scan(std::size_t from) const
{
    Token t;
    std::size_t pos = skipBlank(from);
    // At the end of the text the default kind End is returned, with an offset equal to the text's
    // size, which is not a valid index.
    t.start = t.end = pos;
    if (pos >= text_.size())
        return t;
    const char c = text_[pos];
    auto single = [&](AsciiToken kind) {
        t.kind = kind;
        t.end = pos + 1;
        return t;
    };
    switch (c) {
    case ',': return single(AsciiToken::Comma);
    case '{': return single(AsciiToken::Open);
    case '}': return single(AsciiToken::Close);
    case '*': return single(AsciiToken::Star);
    // The colon after a key is consumed with the key, so one met here has no name before it.
    case ':': return single(AsciiToken::Bad);
    default: break;
    }
    if (c == '"') {
        // The next quote always closes the string, as a quote inside is written as &quot;. Line
        // breaks and semicolons in between belong to the string.
        const std::size_t close = text_.find('"', pos + 1);
        if (close == std::string_view::npos)
            return single(AsciiToken::Bad);
        t.kind = AsciiToken::String;
        t.text = text_.substr(pos + 1, close - pos - 1);
        t.end = close + 1;
        return t;
    }
    std::size_t end = pos;
    while (end < text_.size() && !endsWord(text_[end]))
        ++end;
    if (end == pos) // a control byte outside a string
        return single(AsciiToken::Bad);
    t.text = text_.substr(pos, end - pos);
    t.end = end;
    // Only the first byte decides, so "-inf" is a Number and "nan" a Word, and malformed text such
    // as "1x" is left for the number parser to refuse.
    t.kind = startsNumber(c) ? AsciiToken::Number : AsciiToken::Word;
    if (t.kind == AsciiToken::Word) {
        // A word directly followed by a colon names a record.
        std::size_t look = end;
        // Only spaces and tabs may stand before the colon, so a word at the end of one line does
        // not become a key through a colon on the next.
        while (look < text_.size() && (text_[look] == ' ' || text_[look] == '\t'))
            ++look;
        if (look < text_.size() && text_[look] == ':') {
            t.kind = AsciiToken::Key;
            t.end = look + 1;
        }
    }
    return t;
}

std::size_t AsciiLexer::lineOf(std::uint64_t offset) const
{
    // The offset is capped at the text's size. Each call counts from the beginning of the text,
    // which suits error messages but not a call per token.
    const auto end = text_.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, text_.size()));
    return 1 + static_cast<std::size_t>(std::count(text_.begin(), end, '\n'));
}

bool isAsciiRecordName(std::string_view name)
{
    if (name.empty() || startsNumber(name[0]))
        return false;
    for (char c : name)
        if (endsWord(c))
            return false;
    return true;
}

bool hasAsciiEscapes(std::string_view raw) { return raw.find('&') != std::string_view::npos; }

std::string unescapeAscii(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    // One pass over the input: decoded characters are not looked at again, so they cannot form a
    // new escape.
    for (std::size_t i = 0; i < raw.size();) {
        bool replaced = false;
        if (raw[i] == '&') {
            for (const Escape &e : kEscapes) {
                if (raw.substr(i, e.code.size()) == e.code) {
                    out += e.ch;
                    i += e.code.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += raw[i++]; // a bare '&' stays, as the format's own writer leaves it
    }
    return out;
}

std::string escapeAscii(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '\n': out += "&lf;"; break;
        case '\r': out += "&cr;"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace fbx::doc
