/*
 * Formats printf-style messages and hands the finished text to the base log message class. Each
 * public method expands the same macro, which collects the variable arguments, lets Format build a
 * string and passes it on. Warnings and errors both go out through AddError, so the counters
 * raised by LogWarning and LogError are what tells them apart later.
 */
#include "fbx_log.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string Format(const char *format, va_list args)
{
    // The measuring pass consumes the list it is given, so it works on a copy and leaves args
    // intact for the writing pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Zero is an empty message and a negative value an encoding failure; both give an empty
    // string.
    if (n <= 0)
        return {};
    std::string text(static_cast<size_t>(n), '\0');
    // For "Mesh %d" with 12, n is 7, and the size of 8 leaves room for the terminator, which lands
    // on the string's own.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

} // namespace

// Declares locals and needs a parameter named format, so it fits once in a function body and not
// under an unbraced if. The text lives until that function returns.
#define FBX_LOG_FORMATTED(call)                                                                                  \
    va_list args;                                                                                                \
    va_start(args, format);                                                                                      \
    const std::string text = Format(format, args);                                                               \
    va_end(args);                                                                                                \
    call

void FbxLogMsg::LogInfo(const char *format, ...) { FBX_LOG_FORMATTED(BeginInfo(text.c_str())); }
void FbxLogMsg::LogDetail(const char *format, ...) { FBX_LOG_FORMATTED(AddInfo(text.c_str())); }

void FbxLogMsg::LogWarning(const char *format, ...)
{
    FBX_LOG_FORMATTED(AddError(text.c_str()));
    ++m_warnings;
}

void FbxLogMsg::LogError(const char *format, ...)
{
    FBX_LOG_FORMATTED(AddError(text.c_str()));
    ++m_errors;
}

void FbxLogMsg::ReportWarning(const char *format, ...) { FBX_LOG_FORMATTED(AddError(text.c_str())); }
void FbxLogMsg::ReportError(const char *format, ...) { FBX_LOG_FORMATTED(AddError(text.c_str())); }
