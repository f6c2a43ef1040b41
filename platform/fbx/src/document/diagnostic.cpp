/*
 * Builds texts like "offset 12 (Objects): message"; an unknown offset or empty path drops out
 * together with its separator.
 */
#include "fbx/document/diagnostic.hpp"

namespace fbx::doc {

std::string Diagnostic::text() const
{
    std::string out;
    if (offset != kNoOffset)
        out = "offset " + std::to_string(offset);
    if (!path.empty()) {
        if (!out.empty())
            out += ' ';
        out += '(' + path + ')';
    }
    if (!out.empty())
        out += ": ";
    return out + message;
}

} // namespace fbx::doc
