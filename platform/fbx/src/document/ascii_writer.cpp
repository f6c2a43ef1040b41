// Tree to text: "Name: v, v {" blocks indented by tabs, arrays as "*N {\n a: ...\n}".
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "ascii_lexer.hpp"
#include "fbx/document/base64.hpp"
#include "fbx/document/object_name.hpp"
#include "parse_error.hpp"
#include "writer_common.hpp"

namespace fbx::doc {

namespace {

// Every method appends to the one string out_, and putFloat and putElements look back at what they
// have just added to it. Trouble is thrown as ParseError from any depth and becomes a Result in
// writeAsciiDocument. An instance serves for one document.
class AsciiWriter {
public:
    explicit AsciiWriter(std::uint32_t version) : version_(version) {}

    std::string write(const Document &document)
    {
        // The heading takes the thousands, hundreds and tens digits and drops the units, so 7400
        // becomes "7.4.0".
        out_ += "; FBX " + std::to_string(version_ / 1000) + '.' + std::to_string(version_ / 100 % 10) + '.' +
                std::to_string(version_ / 10 % 10) + " project file\n";
        out_ += "; ----------------------------------------------------\n\n";
        for (const Record &r : document.root().children())
            writeRecord(document.root(), r, 0);
        // out_ is a member, so it needs an explicit move to leave without a copy; the writer has
        // no text of its own afterwards.
        return std::move(out_);
    }

private:
    void writeRecord(const Record &parent, const Record &r, std::size_t depth)
    {
        if (!isAsciiRecordName(r.name())) // binary names may hold anything; text keys cannot
            throw ParseError{Error(ErrorCode::Malformed, "record name cannot be written as ASCII text",
                                   kNoOffset, std::string(r.name()))};
        out_.append(depth, '\t');
        out_.append(r.name());
        out_ += ':';
        // The version being written replaces the value stored in the tree, so that this record
        // agrees with the heading.
        if (isVersionRecord(parent, r, depth)) {
            out_ += ' ';
            out_ += std::to_string(version_);
        } else {
            for (std::size_t i = 0; i < r.values().size(); ++i) {
                out_ += i ? "," : " ";
                writeValue(r, r.values()[i], depth);
            }
        }
        // The block flag decides, not the number of children, so an empty block keeps its braces.
        if (r.isBlock()) {
            // With no values nothing follows the colon yet, which gives "Name:  {" with two spaces
            // against "Name: 1 {" with one.
            out_ += r.values().empty() ? "  {\n" : " {\n";
            for (const Record &c : r.children())
                writeRecord(r, c, depth + 1);
            out_.append(depth, '\t');
            out_ += "}\n";
        } else {
            out_ += '\n';
        }
        if (depth == 0)
            out_ += '\n';
    }

    template <class T>
    void putNumber(T x)
    {
        // 64 characters are ample: the shortest form of a double takes at most 24 and a 64-bit
        // integer at most 20. to_chars also ignores the locale, so the decimal sign stays a point.
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
        out_.append(buf, end);
    }

    // Shortest text that reads back to the same value, always spelled as a float so that the
    // reader, which types numbers by their text, keeps it one.
    template <class T>
    void putFloat(T x)
    {
        // The search starts where this number starts, since earlier text may hold the same
        // letters. 1.0 is first put as "1" and gets ".0", while 1e+20 stays as it is.
        const std::size_t at = out_.size();
        putNumber(x);
        if (out_.find_first_of(".eEn", at) == std::string::npos) // "n" covers nan and inf
            out_ += ".0";
    }

    void writeValue(const Record &r, const Value &v, std::size_t depth)
    {
        switch (v.type()) {
        case ValueType::Char: {
            // A letter goes out bare, such as Y, and other bytes as their number, so the byte 1 is
            // written 1 and the character '1' is written 49. The unsigned cast keeps bytes above
            // 127 within what isalpha accepts.
            const auto c = static_cast<unsigned char>(*v.asInt());
            if (std::isalpha(c))
                out_ += static_cast<char>(c);
            else
                putNumber(int(c));
            return;
        }
        case ValueType::Bool: case ValueType::Int8: case ValueType::Int16: case ValueType::Int32:
        case ValueType::Int64:
            putNumber(*v.asInt());
            return;
        // Narrowing first gives the shortest text for a float: 0.1f is written 0.1, where the same
        // value as a double would need 0.10000000149011612.
        case ValueType::Float32: putFloat(static_cast<float>(*v.asNumber())); return;
        case ValueType::Float64: putFloat(*v.asNumber()); return;
        case ValueType::String: {
            // The NUL check looks at the converted name, so a NUL that the conversion takes out
            // does not fail the write.
            const std::string text = asciiObjectName(*v.asString());
            if (text.find('\0') != std::string::npos) // text has no escape for it, and readers stop there
                throw ParseError{Error(ErrorCode::Malformed, "string with a NUL byte cannot be written as ASCII text",
                                       kNoOffset, std::string(r.name()))};
            out_ += '"';
            out_ += escapeAscii(text);
            out_ += '"';
            return;
        }
        // Base64 has no quotes or control characters, so unlike a string it needs no escaping.
        case ValueType::Raw:
            out_ += '"';
            out_ += encodeBase64(*v.asBytes());
            out_ += '"';
            return;
        default:
            writeArray(r, v, depth);
            return;
        }
    }

    template <class T>
    void putElements(const Record &r, const Value &v, bool floats)
    {
        std::vector<T> elements;
        // The error is rebuilt to carry the record's name, which tells the caller which array
        // failed to decode.
        if (auto s = v.decodeInto(elements); !s)
            throw ParseError{Error(s.error().code, s.error().message, s.error().offset, std::string(r.name()))};
        const std::size_t at = out_.size();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i)
                out_ += ',';
            if constexpr (std::is_floating_point_v<T>) {
                if (elements[i] == 0 && std::signbit(elements[i])) { // "-0" would read back as integer 0
                    out_ += "-0.0";
                    continue;
                }
            }
            putNumber(elements[i]);
        }
        // One float spelling is enough for the reader to type the whole array as floats.
        if (floats && !elements.empty() && out_.find_first_of(".eEn", at) == std::string::npos) {
            // The elements 1, 2, 3 become "1.0,2,3". With a single element there is no comma after
            // `at`, and the suffix goes at the end of the text.
            const std::size_t firstEnd = out_.find(',', at);
            out_.insert(firstEnd == std::string::npos ? out_.size() : firstEnd, ".0");
        }
    }

    // Writes no line break after the closing brace, because writeRecord follows it with a comma, a
    // block or its own line end.
    void writeArray(const Record &r, const Value &v, std::size_t depth)
    {
        out_ += '*';
        putNumber(v.count());
        out_ += " {\n";
        out_.append(depth + 1, '\t');
        out_ += "a: ";
        switch (v.type()) {
        case ValueType::Float32Array: putElements<float>(r, v, true); break;
        case ValueType::Float64Array: putElements<double>(r, v, true); break;
        case ValueType::Int64Array: putElements<std::int64_t>(r, v, false); break;
        case ValueType::Int32Array: putElements<std::int32_t>(r, v, false); break;
        // The remaining array types are read as single bytes, and to_chars prints those as numbers
        // from 0 to 255, not as characters.
        default: putElements<std::uint8_t>(r, v, false); break;
        }
        out_ += '\n';
        out_.append(depth, '\t');
        out_ += '}';
    }

    std::uint32_t version_;
    std::string out_;
};

} // namespace

Result<std::string> writeAsciiDocument(const Document &document, const WriteOptions &options)
{
    // Choosing the version sits inside the try as well, so a ParseError from it also comes back as
    // a Result. Other exceptions, such as a failed allocation, pass through to the caller.
    try {
        return AsciiWriter(writtenVersion(document, options)).write(document);
    } catch (const ParseError &e) {
        return e.error;
    }
}

} // namespace fbx::doc
