/*
 * Turns the parsed arguments of one command into values stored in the command's attributes. assign
 * settles which text belongs to which index and fills assigned_, which write and checkEnabled then
 * walk, so it has to run first. checkRequired looks at the command's flags as they stand at that
 * moment, so it belongs after the writes whose values it should see. Bad input surfaces as a
 * CommandError that starts with the command's name.
 */
#include "commands/argument_writer.hpp"

#include "services/host_value.hpp"
#include "services/value_service.hpp"

#include <orvo/command_runner.hpp>

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace orvo {
namespace {

// Case is ignored, so "ON" gives 1 and "Off" gives 0; an empty result means the word was not
// understood, which differs from a plain 0.
std::optional<int32_t> readBoolean(const std::string &text)
{
    for (const char *yes : {"true", "yes", "on"})
        if (strcasecmp(text.c_str(), yes) == 0)
            return 1;
    for (const char *no : {"false", "no", "off"})
        if (strcasecmp(text.c_str(), no) == 0)
            return 0;
    return std::nullopt;
}

std::string choices(const ZrTextHint *hints)
{
    std::string list;
    for (const ZrTextHint *row = hints; row && row->text; ++row)
        list += (list.empty() ? "" : ", ") + std::string(row->text);
    return list;
}

} // namespace

// Padded to eight digits, so 0x1F becomes "0x0000001F"; ten characters and the terminator fit the
// buffer.
std::string codeText(ZrResult code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

// command_ is kept by reference, so the caller's string must outlive the writer. The count is read
// once here and bounds every index used later.
ArgumentWriter::ArgumentWriter(const std::string &command, vt_IZrCommand **cmd, vt_IZrAttributes **attrs)
    : command_(command), cmd_(cmd), attrs_(attrs), count_((*attrs)->Count(attrs))
{
}

// A failed read counts as no flags, which makes the argument fixed in type and not required.
uint32_t ArgumentWriter::flags(uint32_t index) const
{
    uint32_t value = 0;
    return ZR_FAILED((*cmd_)->ArgFlags(cmd_, index, &value)) ? 0 : value;
}

std::string ArgumentWriter::argName(uint32_t index) const
{
    const char *name = nullptr;
    if (ZR_FAILED((*attrs_)->Name(attrs_, index, &name)) || !name)
        return "#" + std::to_string(index + 1);
    return name;
}

// Named arguments claim their indices before positional ones are placed. With three arguments and
// the text giving 5, then index 1 by name, then 7, the 5 goes to index 0 and the 7 to index 2.
// assigned_ keeps pointers into the vector, so it must outlive the writes and checks.
void ArgumentWriter::assign(const std::vector<CommandArgument> &arguments)
{
    std::vector<bool> taken(count_, false);
    for (const auto &argument : arguments) {
        if (argument.name.empty())
            continue;
        uint32_t index = 0;
        // The bound check also protects the access to taken below.
        if (ZR_FAILED((*attrs_)->Lookup(attrs_, argument.name.c_str(), &index)) || index >= count_)
            throw CommandError(ZR_E_NOTFOUND, command_ + ": no argument named '" + argument.name + "'");
        if (taken[index])
            throw CommandError(ZR_E_INVALID, command_ + ": argument '" + argument.name + "' is given twice");
        taken[index] = true;
        assigned_.push_back({index, &argument});
    }
    // Positional values fill the arguments left, in order.
    uint32_t next = 0;
    for (const auto &argument : arguments) {
        if (!argument.name.empty())
            continue;
        while (next < count_ && taken[next])
            ++next;
        if (next == count_)
            throw CommandError(ZR_E_INVALID, command_ + ": too many values; it takes " + std::to_string(count_) +
                                                 " argument" + (count_ == 1 ? "" : "s"));
        taken[next] = true;
        assigned_.push_back({next, &argument});
    }
    // Written in the order the text gives them.
    std::sort(assigned_.begin(), assigned_.end(),
              [](const Assigned &a, const Assigned &b) { return a.argument < b.argument; });
}

// The two passes split the assigned arguments by the flag, which is asked again for each argument
// as its turn comes.
void ArgumentWriter::write(bool variableType)
{
    for (const auto &a : assigned_)
        if (((flags(a.index) & kArgVariableType) != 0) == variableType)
            writeOne(a.index, a.argument->value);
}

void ArgumentWriter::writeOne(uint32_t index, const std::string &value)
{
    const char *typeName = nullptr;
    if (ZR_FAILED((*attrs_)->TypeName(attrs_, index, &typeName)))
        typeName = nullptr;
    ValueKind kind = ValueKind::String;
    // The type name decides if plainValueKind knows it; otherwise the numeric type code does, and
    // anything but int or float is written as a string.
    if (const auto named = typeName ? plainValueKind(typeName) : std::nullopt) {
        kind = *named;
    } else {
        uint32_t code = 0;
        if (ZR_SUCCEEDED((*attrs_)->Type(attrs_, index, &code)))
            kind = code == ZR_VALUE_INT ? ValueKind::Int : code == ZR_VALUE_FLOAT ? ValueKind::Float : ValueKind::String;
    }
    const std::string what = command_ + ": argument '" + argName(index) + "'";
    const std::string type = typeName ? typeName : "text";
    ZrResult rc = ZR_E_INVALID;
    if (kind == ValueKind::Int) {
        const ZrTextHint *hints = (*attrs_)->Hints(attrs_, index);
        std::optional<int32_t> number = decodeHintText(value, hints);
        // The words for true and false are a fallback for booleans only, after the hint texts have
        // failed to match.
        if (!number && type == "boolean")
            number = readBoolean(value);
        if (!number)
            throw CommandError(ZR_E_INVALID, what + " takes " + (hints ? "one of " + choices(hints) : type == "boolean" ? "true or false" : "an integer") +
                                                 ", not '" + value + "'");
        rc = (*attrs_)->SetInt(attrs_, index, *number);
    } else if (kind == ValueKind::Float) {
        const auto number = readNumber(value);
        if (!number)
            throw CommandError(ZR_E_INVALID, what + " takes a " + type + " number, not '" + value + "'");
        rc = (*attrs_)->SetFloat(attrs_, index, *number);
    } else {
        rc = (*attrs_)->SetString(attrs_, index, value.c_str());
    }
    // The exception carries the host's own code, so the caller can tell the reasons apart.
    if (ZR_FAILED(rc))
        throw CommandError(rc, what + " refused '" + value + "' (" + codeText(rc) + ")");
}

void ArgumentWriter::checkRequired() const
{
    // Names are gathered first, so one message lists every missing argument.
    std::string missing;
    for (uint32_t i = 0; i < count_; ++i) {
        const uint32_t f = flags(i);
        // Flags of 0x20 mean a missing value; 0x10020 means the value is there.
        if ((f & kArgTypeDetermining) && !(f & kArgValueSet))
            missing += (missing.empty() ? "'" : ", '") + argName(i) + "'";
    }
    if (!missing.empty())
        throw CommandError(ZR_E_ARG_UNSET, command_ + ": required argument " + missing + " has no value");
}

void ArgumentWriter::checkEnabled() const
{
    for (const auto &a : assigned_)
        if ((*cmd_)->ArgEnable(cmd_, a.index) == ZR_E_CMD_DISABLED)
            throw CommandError(ZR_E_CMD_DISABLED, command_ + ": argument '" + argName(a.index) + "' is disabled");
}

} // namespace orvo
