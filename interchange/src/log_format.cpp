#include "log_format.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// The decimal digits of the value, at least `width` of them, written backwards ending at `end`;
// answers where they start. Two digits at a time: the log writes a few per number.
char *DigitsBefore(char *end, std::uint64_t value, int width)
{
    for (; value >= 100 || width > 2; value /= 100, width -= 2) {
        end -= 2;
        std::memcpy(end, kDigitPairs.text + 2 * (value % 100), 2);
    }
    if (value >= 10 || width == 2) {
        end -= 2;
        std::memcpy(end, kDigitPairs.text + 2 * value, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// How many decimal digits the value has.
int DigitCount(std::uint64_t value)
{
    int count = 1;
    for (; value >= 100; value /= 100)
        count += 2;
    return count + (value >= 10);
}

// The value's digits from `to` on; answers the end. Most numbers of a log line have one or
// two digits: those take no count and no loop.
inline char *DigitsAt(char *to, std::uint64_t value)
{
    if (value < 10) {
        *to = static_cast<char>('0' + value);
        return to + 1;
    }
    if (value < 100) {
        std::memcpy(to, kDigitPairs.text + 2 * value, 2);
        return to + 2;
    }
    char *const end = to + DigitCount(value);
    DigitsBefore(end, value, 1);
    return end;
}

// "[-]whole.ffffff" from `to` on, the fraction in millionths (below 1e6); answers the end.
// Every "%f" the short path writes comes through here, whole numbers with a fraction of 0.
inline char *MillionthsAt(char *to, std::uint64_t whole, std::uint32_t fraction, bool negative)
{
    *to = '-';
    to = DigitsAt(to + negative, whole);
    if (fraction == 0) {
        std::memcpy(to, ".000000", 8);   // one store; its terminator lies within the room
    } else {
        const std::uint32_t high = fraction / 10000, low = fraction % 10000;
        *to = '.';
        std::memcpy(to + 1, kDigitPairs.text + 2 * high, 2);
        std::memcpy(to + 3, kDigitPairs.text + 2 * (low / 100), 2);
        std::memcpy(to + 5, kDigitPairs.text + 2 * (low % 100), 2);
    }
    return to + 7;
}

// A copy of a few bytes without a call: overlapping fixed-size moves that read and write
// only the n bytes.
inline void CopyShort(char *to, const char *from, std::size_t n)
{
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(to, from, n);
            return;
        }
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

class Output {
public:
    // Longest text of one short conversion: a sign, 20 digits, the point and six more.
    static constexpr std::size_t kShort = 32;

    Output(char *out, std::size_t size) : at_(out), end_(out + size - 1) {}
    ~Output() { *at_ = '\0'; }
    bool Full() const { return at_ == end_; }
    void Put(char c)
    {
        if (at_ != end_)
            *at_++ = c;
    }
    void Put(std::string_view text)
    {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(end_ - at_));
        CopyShort(at_, text.data(), n);
        at_ += n;
    }
    // The format's text up to its next conversion or its end, where that is answered.
    const char *Literal(const char *p)
    {
        // Between conversions there is mostly nothing or one blank: no search for those.
        if (*p == '%' || *p == '\0')
            return p;
        if (p[1] == '%' && at_ != end_) {
            *at_++ = *p;
            return p + 1;
        }
        const char *stop = strchrnul(p, '%');
        Put(std::string_view(p, static_cast<std::size_t>(stop - p)));
        return stop;
    }
    // Out of line: its scratch would weigh on every conversion's frame.
    template <class T, class... Rest> [[gnu::noinline]] void Number(T value, Rest... how)
    {
        char digits[512];   // a fixed double reaches 309 digits before its point
        const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, value, how...);
        Put(ec == std::errc() ? std::string_view(digits, static_cast<std::size_t>(last - digits)) : "");
    }
    template <class T> void Integer(T value)
    {
        using Unsigned = std::make_unsigned_t<T>;
        const auto bits = static_cast<Unsigned>(value);
        const Unsigned magnitude = value < 0 ? Unsigned(0) - bits : bits;
        Short([&](char *to) {
            if (value < 0)
                *to++ = '-';
            return DigitsAt(to, magnitude);
        });
    }
    // "%f" from the value's count of millionths when that count is certain: whole numbers,
    // what most lines write, at once. Values near a rounding tie and very large ones go through
    // to_chars.
    [[gnu::always_inline]] void Fixed(double value)
    {
        const double magnitude = std::fabs(value);
        if (magnitude < 4294967296.0) {
            std::uint64_t whole = static_cast<std::uint32_t>(magnitude);
            std::uint32_t fraction = 0;
            bool certain = static_cast<double>(whole) == magnitude;
            if (!certain) {
                const double scaled = magnitude * 1e6;
                const auto n = static_cast<std::uint64_t>(scaled + 0.5);
                // Below 2^20 the product is off by under 2^-13, so a count clear of the tie is
                // the rounded one. Below 2^32 half an ulp is under half a millionth, so a value
                // that is the nearest double to n / 1e6 prints as n / 1e6 exactly.
                certain = magnitude < 1048576.0 ? std::fabs(scaled - static_cast<double>(n)) < 0.499
                                                : static_cast<double>(n) / 1e6 == magnitude;
                whole = n / 1000000;
                fraction = static_cast<std::uint32_t>(n % 1000000);
            }
            if (certain) {
                const bool negative = std::signbit(value);
                Short([&](char *to) { return MillionthsAt(to, whole, fraction, negative); });
                return;
            }
        }
        Number(value, std::chars_format::fixed, 6);
    }
    // "%p" as glibc writes it.
    void Pointer(const void *value)
    {
        if (!value) {
            Put("(nil)");
            return;
        }
        Put("0x");
        Number(reinterpret_cast<std::uintptr_t>(value), 16);
    }

private:
    std::size_t Room() const { return static_cast<std::size_t>(end_ - at_); }

    // A text of at most kShort characters from `write` (to -> end): straight into the line
    // when it fits whole, else through a scratch and cut. One call of `write` either way, so
    // it is inlined once.
    template <class Write> [[gnu::always_inline]] void Short(Write write)
    {
        char scratch[kShort];
        const bool direct = Room() >= kShort;
        char *const stop = write(direct ? at_ : scratch);
        if (direct)
            at_ = stop;
        else
            PutCut(scratch, stop);
    }
    [[gnu::noinline]] void PutCut(const char *from, const char *stop)
    {
        Put(std::string_view(from, static_cast<std::size_t>(stop - from)));
    }

    char *at_;
    char *end_;
};

// Answers false, having taken no argument of it, at the first conversion it does not write.
// A full line ends the work: whatever follows would be cut.
bool FormatPlain(char *out, std::size_t size, const char *format, va_list args)
{
    Output o(out, size);
    for (const char *p = format;;) {
        p = o.Literal(p);
        if (*p == '\0' || o.Full())
            return true;
        ++p;
        const bool isLong = *p == 'l';
        if (isLong)
            ++p;
        const char conversion = *p++;
        // Most conversions of a line are "%f", then "%d": tested ahead of the others.
        if (conversion == 'f') {
            const double value = va_arg(args, double);
            // Most values of a node's lines are +0: its text is one store.
            if (std::bit_cast<std::uint64_t>(value) == 0)
                o.Put(std::string_view("0.000000"));
            // printf's spelling of the values that have no digits.
            else if (value != value)
                o.Put(std::signbit(value) ? "-nan" : "nan");
            else
                o.Fixed(value);
            continue;
        }
        if (conversion == 'd' || conversion == 'i') {
            if (isLong)
                o.Integer(va_arg(args, long));
            else
                o.Integer(va_arg(args, int));
            continue;
        }
        switch (conversion) {
        case 'u':
            if (isLong)
                o.Integer(va_arg(args, unsigned long));
            else
                o.Integer(va_arg(args, unsigned));
            break;
        case 's':
            if (isLong)
                return false;
            if (const char *text = va_arg(args, const char *))
                o.Put(text);
            else
                o.Put("(null)");
            break;
        case 'p':
            if (isLong)
                return false;
            o.Pointer(va_arg(args, const void *));
            break;
        case 'c':
            if (isLong)
                return false;
            o.Put(static_cast<char>(va_arg(args, int)));
            break;
        case '%':
            if (isLong)
                return false;
            o.Put('%');
            break;
        default:
            return false;
        }
    }
}

} // namespace

void FormatLogLine(char *out, std::size_t size, const char *format, va_list args)
{
    if (size == 0)
        return;
    if (!format)
        format = "";
    va_list again;
    va_copy(again, args);
    if (!FormatPlain(out, size, format, args) && std::vsnprintf(out, size, format, again) < 0)
        out[0] = '\0';
    va_end(again);
}
