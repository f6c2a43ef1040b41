// Writes the arguments of a command string into a spawned command through IZrAttributes.
#pragma once

#include <orvo/command_line.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/command.h>

#include <string>
#include <vector>

namespace orvo {

// Argument flag bits the host reads.
constexpr uint32_t kArgVariableType = 0x8;
constexpr uint32_t kArgTypeDetermining = 0x20;
constexpr uint32_t kArgValueSet = 0x10000;

// "0x84800004": how codes appear in messages for the user.
std::string codeText(ZrResult code);

class ArgumentWriter {
public:
    ArgumentWriter(const std::string &command, vt_IZrCommand **cmd, vt_IZrAttributes **attrs);

    // Pairs each argument of the text with an index; throws CommandError.
    void assign(const std::vector<CommandArgument> &arguments);
    // Writes the assigned arguments of fixed type (first pass) or of variable type (second).
    void write(bool variableType);
    // Throws 0x84800002 naming the required arguments that have no value.
    void checkRequired() const;
    // Throws 0x84800004 for a given argument the command disables.
    void checkEnabled() const;

private:
    struct Assigned {
        uint32_t index;
        const CommandArgument *argument;
    };
    uint32_t flags(uint32_t index) const;
    std::string argName(uint32_t index) const;
    void writeOne(uint32_t index, const std::string &value);

    const std::string &command_;
    vt_IZrCommand **cmd_;
    vt_IZrAttributes **attrs_;
    uint32_t count_;
    std::vector<Assigned> assigned_;
};

} // namespace orvo
