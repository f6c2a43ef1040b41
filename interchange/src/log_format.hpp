// printf-style formatting of log lines, as vsnprintf writes them, without its cost for the
// plain conversions the log uses on every node (`%d %i %u %ld %lu %f %lf %s %c %%`, no flags,
// width or precision): integers and fixed six-digit floats go through std::to_chars.
//
//   FormatLogLine(buffer, sizeof buffer, "T:%f %f", args);   // always terminated, cut to fit
#pragma once

#include <cstdarg>
#include <cstddef>

void FormatLogLine(char *out, std::size_t size, const char *format, va_list args);
