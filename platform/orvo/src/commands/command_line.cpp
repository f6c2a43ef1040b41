/*
 * Splits a command text into the command's name and its arguments. CommandLine::parse pulls words
 * from a Tokenizer, which walks the text once from front to back with a single position that
 * readQuoted also advances. The first word must be a plain command name, and every later word
 * becomes one argument, with or without a name. Malformed text ends in a CommandLineError; the
 * tokenizer's own errors give the character position, counted from 1.
 */
#include <orvo/command_line.hpp>

#include <cctype>

namespace orvo {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
}

std::string where(std::size_t offset)
{
    return " at character " + std::to_string(offset + 1);
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // The next word as an argument; false at the end of the text.
    bool next(CommandArgument &out)
    {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
        if (pos_ == text_.size())
            return false;
        out = {};
        bool quotedYet = false;   // a name may only be a plain prefix
        bool named = false;
        while (pos_ < text_.size() && !isBlank(text_[pos_])) {
            const char c = text_[pos_];
            if (c == '"' || c == '\'') {
                readQuoted(c, out.value);
                quotedYet = true;
                continue;
            }
            // Only the first separator can end a name, and only before any quote: size:a=b gives
            // the name size and the value a=b. When the text before it is no name, as in 3:4, the
            // separator stays part of the value.
            if ((c == ':' || c == '=') && !named && !quotedYet) {
                if (out.value.empty())
                    throw CommandLineError("an argument name is missing before '" + std::string(1, c) + "'" +
                                           where(pos_));
                if (isName(out.value)) {
                    out.name = std::move(out.value);
                    out.value.clear();
                    named = true;
                    ++pos_;
                    continue;
                }
            }
            out.value += c;
            ++pos_;
        }
        return true;
    }

private:
    static bool isName(const std::string &word)
    {
        if (!std::isalpha(static_cast<unsigned char>(word.front())) && word.front() != '_')
            return false;
        for (char c : word)
            if (!isNameChar(c))
                return false;
        return true;
    }

    void readQuoted(char quote, std::string &value)
    {
        const std::size_t open = pos_++;
        while (pos_ < text_.size() && text_[pos_] != quote) {
            // Inside double quotes a backslash makes the next character literal, so an escaped
            // quote does not close the text; single quotes know no escape.
            if (quote == '"' && text_[pos_] == '\\' && pos_ + 1 < text_.size())
                ++pos_;
            value += text_[pos_++];
        }
        if (pos_ == text_.size())
            throw CommandLineError(std::string("the quote ") + quote + " opened" + where(open) + " is not closed");
        ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

CommandLine CommandLine::parse(std::string_view text)
{
    Tokenizer words(text);
    CommandArgument word;
    if (!words.next(word))
        throw CommandLineError("the command text is empty");
    // A word such as a:b or an empty pair of quotes arrives here with a name or without a value,
    // and neither can name a command.
    if (!word.name.empty() || word.value.empty())
        throw CommandLineError("the command text must begin with the command's name");
    CommandLine line;
    line.name = std::move(word.value);
    while (words.next(word))
        line.arguments.push_back(std::move(word));
    return line;
}

} // namespace orvo
