// The arguments of a command string and a spawned command: which text goes to which argument,
// writing them through IZrAttributes by type, the host's checks, and reading values back.
#pragma once

#include <orvo/command_line.hpp>
#include <orvo/command_runner.hpp>
#include <orvo/interface_ref.hpp>

#include <orvo_abi/attributes.h>
#include <orvo_abi/command.h>

#include <optional>
#include <string>
#include <vector>

namespace orvo {

class HostUIHints;

// Argument flag bits the host reads.
constexpr uint32_t kArgVariableType = 0x8;
constexpr uint32_t kArgTypeDetermining = 0x20;
constexpr uint32_t kArgValueSet = 0x10000;

// "0x84800004": how codes appear in messages for the user.
std::string codeText(ZrResult code);

class CommandArguments {
public:
    CommandArguments(const std::string &command, vt_IZrCommand **cmd, vt_IZrAttributes **attrs);

    // Pairs each argument of the text with an index; throws CommandError.
    void assign(const std::vector<CommandArgument> &arguments);
    // Writes the assigned arguments of fixed type (first pass) or of variable type (second).
    void write(bool variableType);
    // Throws 0x84800002 naming the required arguments that have no value.
    void checkRequired() const;
    // Throws 0x84800004 for a given argument the command disables.
    void checkEnabled() const;
    // The arguments the text asks to read back, in its order.
    std::vector<uint32_t> queries() const;
    std::string argName(uint32_t index) const;
    // An argument's value as text, as a query shows it: a choice's label after its number, a
    // popup's entries after it.
    std::string readBack(uint32_t index) const;
    uint32_t count() const { return count_; }
    ArgumentDescription describe(uint32_t index) const;

private:
    struct Assigned {
        uint32_t index;
        const CommandArgument *argument;
    };
    uint32_t flags(uint32_t index) const;
    bool enabled(uint32_t index) const;
    bool isBoolean(uint32_t index) const;
    // The names of the switches that, turned on, enable a disabled argument.
    std::vector<std::string> switchesEnabling(uint32_t index) const;
    std::vector<std::string> choiceLabels(uint32_t index) const;
    std::string choiceLabel(uint32_t index, int32_t value) const;
    // The value of a popup entry named by the text (internal or user name); the names in `names`.
    std::optional<int32_t> popupChoice(uint32_t index, const std::string &text, std::string &names) const;
    void writeOne(uint32_t index, const std::string &value);
    std::string readValue(uint32_t index) const;
    std::optional<int32_t> readInt(uint32_t index, const std::string &value, const std::string &type,
                                   const HostUIHints &ranges, std::string &takes) const;

    const std::string &command_;
    vt_IZrCommand **cmd_;
    vt_IZrAttributes **attrs_;
    InterfaceRef ui_;   // IZrAttributesUI, when the command has it
    uint32_t count_;
    std::vector<Assigned> assigned_;
};

} // namespace orvo
