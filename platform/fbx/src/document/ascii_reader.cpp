// ASCII records: "Name: value, value { children }". Numbers keep the integer/float distinction
// of their text; "*N { a: ... }" is an array of N numbers; single bare letters are flag characters.
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ascii_lexer.hpp"
#include "fbx/document/binary_format.hpp"
#include "fbx/document/reader.hpp"
#include "parse_error.hpp"

namespace fbx::doc {

namespace {

// isFloat tells which field holds the value: real when true, integer when false.
struct Number {
    bool isFloat = false;
    std::int64_t integer = 0;
    double real = 0;
};

// Setting bit 0x20 turns 'N' (0x4E) into 'n' (0x6E). This suits letters only, as other bytes that
// differ in just that bit also compare equal.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
    return true;
}

// Integer text stays an integer; anything with a fraction, exponent or a NaN/infinity spelling
// (including MSVC's "1.#INF" and "-1.#IND") is a float.
bool parseNumber(std::string_view text, Number &out)
{
    // std::from_chars does not accept a leading '+', so it is stepped over. The check below then
    // refuses a second sign, since "+-5" would otherwise be read as -5.
    const char *begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const char *end = text.data() + text.size();
    if (begin != text.data() && begin != end && (*begin == '-' || *begin == '+'))
        return false;
    // An optional minus and then digits. A lone "-" passes too, as the loop finds nothing to
    // refuse, but from_chars then reports no number and the text is rejected.
    bool digitsOnly = begin != end;
    for (const char *c = begin + (begin != end && *begin == '-'); c < end && digitsOnly; ++c)
        digitsOnly = *c >= '0' && *c <= '9';
    // The spelling picks the value: "-1.#INF" gives negative infinity, while "-1.#IND" contains no
    // "INF" and gives NaN.
    if (!digitsOnly && text.find('#') != std::string_view::npos) {
        const bool inf = text.find("INF") != std::string_view::npos || text.find("inf") != std::string_view::npos;
        out.isFloat = true;
        out.real = inf ? (text[0] == '-' ? -HUGE_VAL : HUGE_VAL) : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (digitsOnly) {
        auto [p, ec] = std::from_chars(begin, end, out.integer);
        if (ec == std::errc() && p == end) {
            out.isFloat = false;
            return true;
        }
        // An integer too large for 64 bits is not an error: 9223372036854775808 goes on to the
        // float parser below and loses precision instead.
        if (ec != std::errc::result_out_of_range)
            return false;
    }
    auto [p, ec] = std::from_chars(begin, end, out.real);
    out.isFloat = true;
    if (ec == std::errc::result_out_of_range && p == end) {
        // Beyond double range, as other readers do: overflow to infinity, underflow to zero.
        const std::size_t e = text.find_first_of("eE");
        // from_chars leaves the value unset when out of range, so the sign of the exponent
        // decides: "1e999" becomes infinity and "-1e-999" becomes negative zero.
        const bool underflow = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        const double magnitude = underflow ? 0.0 : HUGE_VAL;
        out.real = text[0] == '-' ? -magnitude : magnitude;
        return true;
    }
    // Requiring p == end refuses trailing characters, as in "1.5x".
    return ec == std::errc() && p == end;
}

// The lexer reports these as words because they begin with a letter, so they have to be recognised
// before a bare word is taken for text.
bool isNonFiniteWord(std::string_view word)
{
    return equalsNoCase(word, "nan") || equalsNoCase(word, "inf") || equalsNoCase(word, "infinity");
}

// A recursive parser: readList collects records, readRecord reads one record's values and, after a
// '{', calls readList for its children. Values come from scalar or array. Any error is thrown by
// fail as a ParseError and caught in readAsciiDocument, so the steps between need no status
// checks.
class AsciiReader {
public:
    AsciiReader(std::string_view text, const ReadLimits &limits, Warnings &warnings)
        : text_(text), limits_(limits), warnings_(warnings), lex_(text)
    {
    }

    Document read()
    {
        std::size_t start = 0;
        // The byte order mark is passed over by the start position instead of being cut off, so
        // offsets still count from the first byte of the file.
        if (text_.starts_with("\xEF\xBB\xBF"))
            start = 3;
        // Text files have no NUL bytes; one here means a damaged or binary file, and letting it
        // into strings would forge the binary name separator.
        if (const std::size_t nul = text_.find('\0'); nul != std::string_view::npos)
            fail(ErrorCode::Malformed, "NUL byte in an ASCII file", nul);
        // Taken from the raw text, because the lexer drops comments.
        const std::uint32_t commentVersion = asciiHeaderCommentVersion(text_.substr(start));
        lex_ = AsciiLexer(text_, start);

        Document doc = Document::withArena(0, Encoding::Ascii, text_.size());
        // Records still gathered when reading fails keep lists in the document's arena: they go
        // before it does.
        struct DropGathered {
            // Declared after doc and so destroyed before it, on a throw as well as on a normal
            // return. The lists belong to the reader, which outlives doc when reading fails.
            std::vector<std::vector<Record>> &gathered;
            ~DropGathered() { gathered.clear(); }
        } dropGathered{gathered_};
        readList(doc.root(), 0, true);

        const std::uint32_t recordVersion = headerRecordVersion(doc.root());
        if (!commentVersion && !recordVersion)
            fail(ErrorCode::Malformed, "not an FBX file (no binary header, no ASCII header comment or version record)",
                 0);
        if (commentVersion && recordVersion && commentVersion != recordVersion)
            warnings_.push_back(Warning(ErrorCode::Malformed,
                                        "header comment says version " + std::to_string(commentVersion) +
                                            ", FBXVersion says " + std::to_string(recordVersion),
                                        0, "FBXHeaderExtension/FBXVersion"));
        // When the two disagree the comment wins: with 7400 in the comment and 7500 in the record,
        // the document gets 7400 and a warning.
        const std::uint32_t version = commentVersion ? commentVersion : recordVersion;
        if (version < kOldestReadVersion || version > kNewestReadVersion)
            fail(ErrorCode::Unsupported, "FBX file version " + std::to_string(version) + " is not supported (reads " +
                                             std::to_string(kOldestReadVersion) + " to " +
                                             std::to_string(kNewestReadVersion) + ")",
                 0);
        doc.setVersion(version);
        // Known only now, after the whole text is read: one unescaped string or one name with its
        // own memory is enough to rule it out.
        if (!heapBytes_)
            doc.setHeapFree();
        return doc;
    }

private:
    [[noreturn]] void fail(ErrorCode code, std::string message, std::uint64_t offset) const
    {
        throw ParseError{Error(code, "line " + std::to_string(lex_.lineOf(offset)) + ": " + std::move(message), offset,
                               joinPath(path_))};
    }

    // Returns 0 for a missing record, a value that is not an integer, or one outside 1 to 99999;
    // the caller treats 0 as no version. The range also keeps the cast to 32 bits exact.
    static std::uint32_t headerRecordVersion(const Record &root)
    {
        const Record *header = root.child("FBXHeaderExtension");
        const Record *version = header ? header->child("FBXVersion") : nullptr;
        const Value *v = version ? version->valueAt(0) : nullptr;
        const auto n = v ? v->asInt() : std::nullopt;
        return n && *n > 0 && *n < 100000 ? static_cast<std::uint32_t>(*n) : 0;
    }

    // Text gives no count ahead, so a list's records gather in a buffer kept for its depth and
    // move into the parent's list, sized once, when the list closes.
    void readList(Record &parent, std::uint32_t depth, bool topLevel)
    {
        // Bounds the recursion, and with it the use of the stack. The root list has depth 0, so a
        // limit of 3 allows depths 0 to 2.
        if (depth >= limits_.maxDepth)
            fail(ErrorCode::LimitExceeded, "records nested deeper than " + std::to_string(limits_.maxDepth),
                 lex_.position());
        // Growing the outer vector moves the inner ones but not their records, so the record
        // references held by the enclosing calls stay valid.
        if (gathered_.size() <= depth)
            gathered_.resize(depth + 1);
        auto close = [&] {
            // Looked up again at closing time, because nested lists may have moved gathered_ since
            // this one began.
            std::vector<Record> &list = gathered_[depth];
            parent.children().reserve(parent.children().size() + list.size());
            for (Record &r : list)
                parent.children().push_back(std::move(r));
            list.clear();
        };
        for (;;) {
            const AsciiToken t = lex_.next();
            switch (t) {
            case AsciiToken::End:
                if (!topLevel)
                    fail(ErrorCode::Truncated, "file ends before the '}' closing this record", lex_.offset());
                return close();
            case AsciiToken::Close:
                if (topLevel)
                    fail(ErrorCode::Malformed, "'}' without a matching '{'", lex_.offset());
                return close();
            case AsciiToken::Key: {
                // The reference stays valid through readRecord, since nested records go into the
                // lists of greater depths and nothing is added to this one meanwhile.
                Record &record = gathered_[depth].emplace_back(Record::SourceName{lex_.text(), lex_.offset()},
                                                               parent.children().get_allocator());
                heapBytes_ |= record.nameOwnsHeap();
                readRecord(record, depth);
                break;
            }
            default:
                // An unclosed string arrives as a Bad token placed on its quote, which is how it
                // gets its own message. End is handled above, so the offset is a valid index here.
                if (text_[lex_.offset()] == '"' && t == AsciiToken::Bad)
                    fail(ErrorCode::Malformed, "string without a closing quote", lex_.offset());
                fail(ErrorCode::Malformed, "expected a record name followed by ':'", lex_.offset());
            }
        }
    }

    void readRecord(Record &record, std::uint32_t depth)
    {
        path_.push_back(record.name());
        readValues(record);
        // Only peeked at, so that a key or '}' that follows is left for the enclosing list. The
        // block flag is set even for "{ }", which tells an empty block from none.
        if (lex_.peek() == AsciiToken::Open) {
            lex_.next();
            record.setBlock(true);
            readList(record, depth + 1, false);
        }
        path_.pop_back();
    }

    // Values go on only after a comma, and a line break does not end them: "A: 1," followed by "2"
    // on the next line gives two values, while without the comma the list ends after 1.
    void readValues(Record &record)
    {
        for (;;) {
            switch (lex_.peek()) {
            case AsciiToken::Comma: // empty values (the leading comma of "Content: ,") carry nothing
                lex_.next();
                // Goes straight back to the switch, past the comma test below, so in "Content: ,
                // "x"" the string after the comma is still read.
                continue;
            case AsciiToken::Number: case AsciiToken::String: case AsciiToken::Word:
                keep(record, scalar(lex_.next()));
                break;
            case AsciiToken::Star:
                lex_.next();
                keep(record, array());
                break;
            default:
                return;
            }
            if (lex_.peek() != AsciiToken::Comma)
                return;
        }
    }

    void keep(Record &record, Value value)
    {
        // Asked before the move, which may leave the value without its bytes.
        heapBytes_ |= value.ownsHeap();
        record.values().push_back(std::move(value));
    }

    Value scalar(AsciiToken kind)
    {
        const std::uint64_t at = lex_.offset();
        const std::string_view text = lex_.text();
        if (kind == AsciiToken::String) {
            // Without escapes the value is a view into the source text and costs no copy. Decoded
            // text differs from the source, so it needs memory of its own.
            if (!hasAsciiEscapes(text))
                return Value::stringView(ValueType::String, text, at);
            Value v = Value::string(unescapeAscii(text));
            v.setOffset(at);
            return v;
        }
        Number n;
        if (kind == AsciiToken::Number || isNonFiniteWord(text)) {
            if (!parseNumber(text, n))
                fail(ErrorCode::Malformed, "bad number '" + std::string(text.substr(0, 40)) + "'", at);
            if (n.isFloat)
                return Value::scalarAt(ValueType::Float64, 0, n.real, at);
            // The narrowest type that fits is used: 2147483647 is Int32 and 2147483648 is Int64.
            const bool small = std::in_range<std::int32_t>(n.integer);
            return Value::scalarAt(small ? ValueType::Int32 : ValueType::Int64, n.integer, 0, at);
        }
        if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])))
            // flag letters such as "Shading: T" are the binary 'C' code
            return Value::scalarAt(ValueType::Char, static_cast<unsigned char>(text[0]), 0, at);
        return Value::stringView(ValueType::String, text, at);
    }

    // "*N { a: v, v, ... }"
    Value array()
    {
        // The '*' has just been consumed, so this is its position, used for the value and for
        // errors about the count.
        const std::uint64_t at = lex_.offset();
        Number count;
        if (lex_.next() != AsciiToken::Number || !parseNumber(lex_.text(), count) || count.isFloat ||
            count.integer < 0 || count.integer > std::numeric_limits<std::uint32_t>::max())
            fail(ErrorCode::Malformed, "expected an element count after '*'", at);
        // The element type is not known yet, so 8 bytes each are assumed: a limit of 800 bytes
        // allows 100 elements, even if they turn out to be 32-bit. With the count held to 32 bits,
        // the product cannot overflow.
        if (std::uint64_t(count.integer) * 8 > limits_.maxArrayBytes)
            fail(ErrorCode::LimitExceeded, "array of " + std::to_string(count.integer) + " elements exceeds the limit",
                 at);
        if (lex_.next() != AsciiToken::Open)
            fail(ErrorCode::Malformed, "expected '{' after the element count", lex_.offset());
        std::vector<std::int64_t> ints;
        std::vector<double> reals;
        bool isFloat = false;
        AsciiToken t = lex_.next();
        // "*0 { }" may leave out the "a:" list. "*3 { }" also gets past this point, but fails the
        // count check below.
        if (t == AsciiToken::Key && lex_.text() == "a") {
            // Only '}' ends the loop. The end of the file is not a number and fails inside, so a
            // cut-off array cannot loop forever.
            for (t = lex_.next(); t != AsciiToken::Close; t = lex_.next()) {
                if (t == AsciiToken::Comma)
                    continue;
                Number n;
                if ((t != AsciiToken::Number && !(t == AsciiToken::Word && isNonFiniteWord(lex_.text()))) ||
                    !parseNumber(lex_.text(), n))
                    fail(ErrorCode::Malformed, "expected a number in the array", lex_.offset());
                // One of the two vectors is always empty, so the sum is the number read so far.
                // Testing before the push keeps memory within the declared count.
                if (ints.size() + reals.size() >= std::uint64_t(count.integer))
                    fail(ErrorCode::Malformed, "array holds more than its " + std::to_string(count.integer) +
                                                   " elements", lex_.offset());
                // For "1, 2, 2.5" the integers 1 and 2 are copied to reals before 2.5 is added,
                // which keeps the order. Integers beyond 2^53 may be rounded by this.
                if (n.isFloat && !isFloat) { // the first float turns the whole array into floats
                    isFloat = true;
                    reals.assign(ints.begin(), ints.end());
                    ints.clear();
                }
                if (isFloat)
                    reals.push_back(n.isFloat ? n.real : static_cast<double>(n.integer));
                else
                    ints.push_back(n.integer);
            }
        } else if (t != AsciiToken::Close) {
            fail(ErrorCode::Malformed, "expected 'a:' inside the array", lex_.offset());
        }
        const std::size_t got = isFloat ? reals.size() : ints.size();
        if (got != std::uint64_t(count.integer))
            fail(ErrorCode::Malformed, "array declares " + std::to_string(count.integer) + " elements, holds " +
                                           std::to_string(got), at);
        Value v = isFloat ? Value::array(reals) : integerArray(ints);
        v.setOffset(at);
        return v;
    }

    // A single wide element makes the whole array 64-bit: 1, 2, 3000000000 is stored as Int64, and
    // 1, 2, 3 as Int32.
    static Value integerArray(const std::vector<std::int64_t> &ints)
    {
        for (std::int64_t i : ints)
            if (!std::in_range<std::int32_t>(i))
                return Value::array(ints);
        const std::vector<std::int32_t> narrow(ints.begin(), ints.end());
        return Value::array(narrow);
    }

    std::string_view text_;
    const ReadLimits &limits_;
    Warnings &warnings_;
    AsciiLexer lex_;
    // Names of the records open at the moment, outermost first, from which fail builds the path in
    // the error.
    std::vector<std::string_view> path_;
    std::vector<std::vector<Record>> gathered_; // per depth, reused by every list at that depth
    bool heapBytes_ = false;                     // a value owns a copy of its bytes
};

} // namespace

// On a ParseError the document stays unset and the error is filled in. Warnings are written
// straight into the result, so those gathered before the failure are kept. Other exceptions, such
// as running out of memory, pass through to the caller.
ReadResult readAsciiDocument(std::shared_ptr<const Source> source, const ReadLimits &limits)
{
    ReadResult result;
    try {
        result.document = AsciiReader(source->text(), limits, result.warnings).read();
        // Names and strings may be views into the source text, so the document has to hold the
        // source for as long as it lives.
        result.document->keepSource(std::move(source));
    } catch (const ParseError &e) {
        result.error = e.error;
    }
    return result;
}

} // namespace fbx::doc
