// A command string in the host's usual form: the command's name, then its arguments, each
// either positional (`value`) or named (`name:value` or `name=value`). Quotes group a text
// with blanks; inside double quotes a backslash takes the next character as it is.
//
//   orvo::CommandLine line = orvo::CommandLine::parse("mesh.bevel 0.5 name:\"Edge set\" keep=true");
//   line.name;                    // "mesh.bevel"
//   line.arguments[1].name;       // "name"  (empty for a positional argument)
//   line.arguments[1].value;      // "Edge set"
//
// A separator inside quotes or after a quoted start belongs to the value ("\"a:b\"" is
// positional). Bad text throws CommandLineError saying what and where.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

struct CommandArgument {
    std::string name;    // empty: positional
    std::string value;

    bool operator==(const CommandArgument &) const = default;
};

struct CommandLine {
    std::string name;
    std::vector<CommandArgument> arguments;

    static CommandLine parse(std::string_view text);
};

class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvo
