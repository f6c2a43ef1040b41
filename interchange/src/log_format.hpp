// printf-style formatting of log lines, as vsnprintf writes them, without its cost for the
// plain conversions the log uses on every node (`%d %i %u %ld %lu %f %lf %s %c %p %%`, no flags,
// width or precision): integers and fixed six-digit floats are written directly or through
// std::to_chars; a format with any other conversion goes to vsnprintf whole.
//
//   FormatLogLine(buffer, sizeof buffer, "T:%f %f", args);   // always terminated, cut to fit
#pragma once

#include <cstdarg>
#include <cstddef>

void FormatLogLine(char *out, std::size_t size, const char *format, va_list args);
