#include "ascii_lexer.hpp"

#include <algorithm>

namespace fbx::doc {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool endsWord(char c)
{
    return isBlank(c) || c == ':' || c == ',' || c == '{' || c == '}' || c == '"' || c == ';' || c == '*';
}
bool startsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

struct Escape {
    std::string_view code;
    char ch;
};
constexpr Escape kEscapes[] = {{"&quot;", '"'}, {"&lf;", '\n'}, {"&cr;", '\r'}};

} // namespace

void AsciiLexer::skipBlank()
{
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (isBlank(c)) {
            ++pos_;
        } else if (c == ';') {
            const std::size_t eol = text_.find('\n', pos_);
            pos_ = eol == std::string_view::npos ? text_.size() : eol + 1;
        } else {
            break;
        }
    }
}

AsciiToken AsciiLexer::next()
{
    skipBlank();
    start_ = pos_;
    token_ = {};
    if (pos_ >= text_.size())
        return AsciiToken::End;
    const char c = text_[pos_];
    switch (c) {
    case ',': ++pos_; return AsciiToken::Comma;
    case '{': ++pos_; return AsciiToken::Open;
    case '}': ++pos_; return AsciiToken::Close;
    case '*': ++pos_; return AsciiToken::Star;
    case ':': ++pos_; return AsciiToken::Bad;
    default: break;
    }
    AsciiToken kind;
    if (c == '"') {
        const std::size_t close = text_.find('"', pos_ + 1);
        if (close == std::string_view::npos)
            return AsciiToken::Bad;
        token_ = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        kind = AsciiToken::String;
    } else {
        std::size_t end = pos_;
        while (end < text_.size() && !endsWord(text_[end]))
            ++end;
        token_ = text_.substr(pos_, end - pos_);
        pos_ = end;
        kind = startsNumber(c) ? AsciiToken::Number : AsciiToken::Word;
    }
    // A word directly followed by a colon names a record.
    std::size_t look = pos_;
    while (look < text_.size() && (text_[look] == ' ' || text_[look] == '\t'))
        ++look;
    if (look < text_.size() && text_[look] == ':' && kind == AsciiToken::Word) {
        pos_ = look + 1;
        return AsciiToken::Key;
    }
    return kind;
}

std::size_t AsciiLexer::lineOf(std::uint64_t offset) const
{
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
