#include <zrsdk/file_format.hpp>

#include <cstdio>
#include <cstring>

void FloatToString(double value, std::string &out)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    // A locale with a decimal comma must not change the file.
    if (char *comma = std::strchr(text, ','))
        *comma = '.';
    out.assign(text);
}

std::string FloatToString(double value)
{
    std::string out;
    FloatToString(value, out);
    return out;
}

std::string IntToString(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}
