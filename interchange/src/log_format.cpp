#include "log_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Whether every conversion of the format is one the plain path writes.
bool IsPlainFormat(const char *format)
{
    for (const char *p = format; (p = std::strchr(p, '%')); ++p) {
        const bool isLong = *++p == 'l';
        if (isLong)
            ++p;
        if (!*p || !std::strchr(isLong ? "diuf" : "diufsc%", *p))
            return false;
    }
    return true;
}

class Output {
public:
    Output(char *out, std::size_t size) : at_(out), end_(out + size - 1) {}
    ~Output() { *at_ = '\0'; }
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

private:
    char *at_;
    char *end_;
};

void FormatPlain(char *out, std::size_t size, const char *format, va_list args)
{
    Output o(out, size);
    for (const char *p = format;;) {
        const char *percent = std::strchr(p, '%');
        if (!percent) {
            o.Put(p);
            return;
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
                o.Number(va_arg(args, long));
            else
                o.Number(va_arg(args, int));
            break;
        case 'u':
            if (isLong)
                o.Number(va_arg(args, unsigned long));
            else
                o.Number(va_arg(args, unsigned));
            break;
        case 'f': {
            const double value = va_arg(args, double);
            // printf's spelling of the values that have no digits.
            if (value != value)
                o.Put(std::signbit(value) ? "-nan" : "nan");
            else
                o.Number(value, std::chars_format::fixed, 6);
            break;
        }
        case 's': {
            const char *text = va_arg(args, const char *);
            o.Put(text ? text : "(null)");
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            o.Put(std::string_view(&c, 1));
            break;
        }
        default:   // "%%"
            o.Put("%");
            break;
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
    if (IsPlainFormat(format)) {
        FormatPlain(out, size, format, args);
        return;
    }
    if (std::vsnprintf(out, size, format, args) < 0)
        out[0] = '\0';
}
