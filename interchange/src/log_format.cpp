#include "log_format.hpp"

#include <algorithm>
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

class Output {
public:
    Output(char *out, std::size_t size) : at_(out), end_(out + size - 1) {}
    ~Output() { *at_ = '\0'; }
    void Put(char c)
    {
        if (at_ != end_)
            *at_++ = c;
    }
    void Put(std::string_view text)
    {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(end_ - at_));
        std::memcpy(at_, text.data(), n);
        at_ += n;
    }
    template <class T, class... Rest> void Number(T value, Rest... how)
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
        char text[24];
        char *const end = text + sizeof text;
        char *start = DigitsBefore(end, magnitude, 1);
        if (value < 0)
            *--start = '-';
        Put(std::string_view(start, static_cast<std::size_t>(end - start)));
    }
    // "%f" from the value's count of millionths when that count is certain; values near a
    // rounding tie and very large ones go through to_chars.
    void Fixed(double value)
    {
        const double magnitude = std::fabs(value);
        if (magnitude < 4294967296.0) {
            const double scaled = value * 1e6;
            const auto n = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
            // Below 2^20 the product is off by under 2^-13, so a count clear of the tie is the
            // rounded one. Below 2^32 half an ulp is under half a millionth, so a value that is
            // the nearest double to n / 1e6 prints as n / 1e6 exactly.
            const bool certain = magnitude < 1048576.0 ? std::fabs(scaled - static_cast<double>(n)) < 0.499
                                                       : static_cast<double>(n) / 1e6 == value;
            if (certain) {
                Millionths(static_cast<std::uint64_t>(n < 0 ? -n : n), std::signbit(value));
                return;
            }
        }
        Number(value, std::chars_format::fixed, 6);
    }
    void Millionths(std::uint64_t millionths, bool negative)
    {
        char text[32];
        char *const end = text + sizeof text;
        char *start = end - 6;
        if (const std::uint64_t fraction = millionths % 1000000)
            start = DigitsBefore(end, fraction, 6);
        else
            std::memcpy(start, "000000", 6);
        *--start = '.';
        start = DigitsBefore(start, millionths / 1000000, 1);
        if (negative)
            *--start = '-';
        Put(std::string_view(start, static_cast<std::size_t>(end - start)));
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
    char *at_;
    char *end_;
};

// Answers false, having taken no argument of it, at the first conversion it does not write.
bool FormatPlain(char *out, std::size_t size, const char *format, va_list args)
{
    Output o(out, size);
    for (const char *p = format;;) {
        const char *percent = std::strchr(p, '%');
        if (!percent) {
            o.Put(p);
            return true;
        }
        o.Put(std::string_view(p, static_cast<std::size_t>(percent - p)));
        p = percent + 1;
        const bool isLong = *p == 'l';
        if (isLong)
            ++p;
        switch (*p++) {
        case 'd':
        case 'i':
            if (isLong)
                o.Integer(va_arg(args, long));
            else
                o.Integer(va_arg(args, int));
            break;
        case 'u':
            if (isLong)
                o.Integer(va_arg(args, unsigned long));
            else
                o.Integer(va_arg(args, unsigned));
            break;
        case 'f': {
            const double value = va_arg(args, double);
            // printf's spelling of the values that have no digits.
            if (value != value)
                o.Put(std::signbit(value) ? "-nan" : "nan");
            else
                o.Fixed(value);
            break;
        }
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
