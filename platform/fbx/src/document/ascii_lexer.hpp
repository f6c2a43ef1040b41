// Tokens of the ASCII encoding: keys ("Name:"), numbers, quoted strings, bare words and the
// punctuation , { } *. Comments (";" to the end of the line) and white space are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fbx::doc {

enum class AsciiToken : std::uint8_t { End, Key, Number, String, Word, Comma, Open, Close, Star, Bad };

class AsciiLexer {
public:
    explicit AsciiLexer(std::string_view text, std::size_t start = 0) : text_(text), pos_(start) {}

    // Consumes the next token; its text is in text() (a key without its colon, a string without
    // quotes and still escaped) and its position in offset().
    AsciiToken next()
    {
        current_ = lookahead_ ? *lookahead_ : scan(pos_);
        lookahead_.reset();
        pos_ = current_.end;
        return current_.kind;
    }
    // The kind of the token next() will answer, leaving the current one as it is.
    AsciiToken peek()
    {
        if (!lookahead_)
            lookahead_ = scan(pos_);
        return lookahead_->kind;
    }

    std::string_view text() const { return current_.text; }
    std::uint64_t offset() const { return current_.start; }
    std::size_t position() const { return pos_; }

    // 1-based line of a byte offset, for error texts.
    std::size_t lineOf(std::uint64_t offset) const;

private:
    struct Token {
        AsciiToken kind = AsciiToken::End;
        std::string_view text;
        std::size_t start = 0, end = 0;
    };
    Token scan(std::size_t from) const;
    std::size_t skipBlank(std::size_t from) const;

    std::string_view text_;
    std::size_t pos_;
    Token current_;
    std::optional<Token> lookahead_;
};

// Whether the lexer reads `name` back as the key of a record.
bool isAsciiRecordName(std::string_view name);

// Decodes the format's string escapes (&quot; &lf; &cr;) in place of a copy when there are none.
bool hasAsciiEscapes(std::string_view raw);
std::string unescapeAscii(std::string_view raw);
std::string escapeAscii(std::string_view text);

} // namespace fbx::doc
