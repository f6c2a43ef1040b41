// Object names inside string values. A binary file stores "Cube\0\x01Model", an ASCII file
// "Model::Cube"; the rest of the component works with bare names.
//
//   auto [name, cls] = fbx::doc::splitObjectName(value);   // {"Cube", "Model"} from either form
//   Value::string(fbx::doc::joinObjectName("Cube", "Model"));
//
// Trees keep the binary form; the ASCII writer turns it into the ASCII form.
#pragma once

#include <string>
#include <string_view>

namespace fbx::doc {

inline constexpr std::string_view kBinaryNameSeparator{"\0\x01", 2};
inline constexpr std::string_view kAsciiNameSeparator{"::"};

struct ObjectName {
    std::string_view name;
    std::string_view className; // empty when the text has no class part
};

// Splits at the first separator of either form; a text with none is a bare name.
ObjectName splitObjectName(std::string_view encoded);
// The binary form, "name\0\x01Class".
std::string joinObjectName(std::string_view name, std::string_view className);
// "name\0\x01Class" -> "Class::name"; other texts unchanged.
std::string asciiObjectName(std::string_view encoded);

} // namespace fbx::doc
