// Readers unwind to their entry point with this; it never leaves the document layer.
#pragma once

#include "fbx/document/diagnostic.hpp"

namespace fbx::doc {

struct ParseError {
    Error error;
};

// The record path of the records being read, for error texts ("Objects/Geometry/Vertices").
template <class Names>
std::string joinPath(const Names &names)
{
    std::string path;
    for (const auto &n : names) {
        if (!path.empty())
            path += '/';
        path.append(n);
    }
    return path;
}

} // namespace fbx::doc
