/*
 * Converts encoded object names between a name and class pair, the binary order (name first) and
 * the ASCII order (class first). Text without a separator counts as a bare name.
 */
#include "fbx/document/object_name.hpp"

namespace fbx::doc {

ObjectName splitObjectName(std::string_view encoded)
{
    // Binary puts the name first, ASCII the class; both split at the first separator.
    if (auto at = encoded.find(kBinaryNameSeparator); at != std::string_view::npos)
        return {encoded.substr(0, at), encoded.substr(at + kBinaryNameSeparator.size())};
    // Tried only when no binary separator is there, so a binary name may itself contain the ASCII
    // separator.
    if (auto at = encoded.find(kAsciiNameSeparator); at != std::string_view::npos)
        return {encoded.substr(at + kAsciiNameSeparator.size()), encoded.substr(0, at)};
    return {encoded, {}};
}

std::string joinObjectName(std::string_view name, std::string_view className)
{
    std::string out;
    out.reserve(name.size() + kBinaryNameSeparator.size() + className.size());
    // The separator is written even for an empty class, so splitting gives the same pair back,
    // provided the name holds no binary separator.
    out.append(name).append(kBinaryNameSeparator).append(className);
    return out;
}

std::string asciiObjectName(std::string_view encoded)
{
    auto at = encoded.find(kBinaryNameSeparator);
    if (at == std::string_view::npos)
        return std::string(encoded);
    std::string out(encoded.substr(at + kBinaryNameSeparator.size()));
    out.append(kAsciiNameSeparator).append(encoded.substr(0, at));
    return out;
}

} // namespace fbx::doc
