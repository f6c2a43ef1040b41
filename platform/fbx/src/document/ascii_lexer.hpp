// Tokens of the ASCII encoding: keys ("Name:"), numbers, quoted strings, bare words and the
// punctuation , { } *. Comments (";" to the end of the line) and white space are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fbx::doc {

enum class AsciiToken : std::uint8_t { End, Key, Number, String, Word, Comma, Open, Close, Star, Bad };

class AsciiLexer {
public:
    explicit AsciiLexer(std::string_view text, std::size_t start = 0) : text_(text), pos_(start) {}

    // The next token; its text is in text() (a key without its colon, a string without quotes
    // and still escaped) and its position in offset().
    AsciiToken next();
    AsciiToken peek()
    {
        const std::size_t save = pos_;
        const AsciiToken t = next();
        pos_ = save;
        return t;
    }

    std::string_view text() const { return token_; }
    std::uint64_t offset() const { return start_; }
    std::size_t position() const { return pos_; }

    // 1-based line of a byte offset, for error texts.
    std::size_t lineOf(std::uint64_t offset) const;

private:
    void skipBlank();

    std::string_view text_;
    std::size_t pos_;
    std::size_t start_ = 0;
    std::string_view token_;
};

// Whether the lexer reads `name` back as the key of a record.
bool isAsciiRecordName(std::string_view name);

// Decodes the format's string escapes (&quot; &lf; &cr;) in place of a copy when there are none.
bool hasAsciiEscapes(std::string_view raw);
std::string unescapeAscii(std::string_view raw);
std::string escapeAscii(std::string_view text);

} // namespace fbx::doc
