/*
 * Pairs the arguments of a command text with the indices of a live command, converts and stores
 * their values, and reads values back as text. assign fills assigned_, which write, checkEnabled
 * and queries walk, so it comes first. Integers take the longest path: writeOne hands the text to
 * readInt, which tries hint texts, boolean words, popup entries and choice labels in turn before
 * the limits are checked. The reading side goes through readBack and readValue, and describe
 * gathers the same facts for one argument. checkEnabled may change the command's values on its way
 * to an exception, so the command should not be run after it throws.
 */
#include "commands/command_arguments.hpp"

#include "commands/ui_hints.hpp"

#include "services/host_value.hpp"
#include "services/value_service.hpp"

#include <orvo/command_runner.hpp>
#include <orvo/interface_ref.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <strings.h>

namespace orvo {
namespace {

// At least one limit must be set, because the last branch reads high without a test. writeOne
// keeps to this by calling only after a limit was exceeded. Limits 1 and 10 give "1 to 10"; a lone
// lower limit of 0 gives "0 or more".
template <typename T>
std::string range(const std::optional<T> &low, const std::optional<T> &high)
{
    std::ostringstream text;
    if (low && high)
        text << *low << " to " << *high;
    else if (low)
        text << *low << " or more";
    else
        text << *high << " or less";
    return text.str();
}

// "Millimeters [mm]" is also named "Millimeters" and "mm".
bool namesChoice(const std::string &label, const std::string &text)
{
    if (strcasecmp(label.c_str(), text.c_str()) == 0)
        return true;
    // In "Millimeters [mm]" open is 11 and close is 15, so the short forms are the first 11
    // characters and the 2 characters from position 13. A bracket that closes before it opens is
    // ruled out, which keeps that length from going below zero.
    const auto open = label.find(" [");
    const auto close = label.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    return strcasecmp(label.substr(0, open).c_str(), text.c_str()) == 0 ||
           strcasecmp(label.substr(open + 2, close - open - 2).c_str(), text.c_str()) == 0;
}

// The one label the text names, by its whole text first, then by a short form.
std::optional<std::size_t> matchChoice(const std::vector<std::string> &labels, const std::string &text,
                                       const std::string &what)
{
    // A whole match ends the search at once, so the text "m" picks a label "m" even when "Meters
    // [m]" is also in the list.
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (strcasecmp(labels[i].c_str(), text.c_str()) == 0)
            return i;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!namesChoice(labels[i], text))
            continue;
        // Short forms can collide: "x" fits both "A [x]" and "B [x]". Picking the first would set
        // a value the user may not have meant, so this is an error.
        if (found)
            throw CommandError(ZR_E_INVALID, what + ": '" + text + "' names both '" + labels[*found] + "' and '" +
                                                 labels[i] + "'");
        found = i;
    }
    return found;
}

std::string joined(const std::vector<std::string> &texts)
{
    std::string list;
    for (const auto &text : texts)
        list += (list.empty() ? "" : ", ") + text;
    return list;
}

std::string choices(const ZrTextHint *hints)
{
    std::vector<std::string> texts;
    // A row with a null text ends the table, and a null table gives an empty list.
    for (const ZrTextHint *row = hints; row && row->text; ++row)
        texts.emplace_back(row->text);
    return joined(texts);
}

// A text from a getter that answers 0x8000001E until the buffer is large enough.
template <typename Get>
std::string readText(Get get)
{
    std::string text(256, '\0');
    ZrResult rc;
    // The buffer doubles from 256 bytes up to 16 MiB, which bounds the loop if the getter keeps
    // asking for more.
    while ((rc = get(text.data(), static_cast<uint32_t>(text.size()))) == ZR_E_SHORTBUFFER && text.size() < (1u << 24))
        text.resize(text.size() * 2);
    if (ZR_FAILED(rc))
        return "(no value)";
    // The getter fills only part of the buffer; the string is cut at the first null so that the
    // padding is not shown.
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

std::string codeText(ZrResult code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

// The command text is held by reference and must outlive this object. ui_ may end up without an
// interface, so each use of it tests the pointer first.
CommandArguments::CommandArguments(const std::string &command, vt_IZrCommand **cmd, vt_IZrAttributes **attrs)
    : command_(command), cmd_(cmd), attrs_(attrs), ui_(InterfaceRef::retain(cmd).query(IID_IZrAttributesUI)),
      count_((*attrs)->Count(attrs))
{
}

// Besides the match, this appends the internal names to names even when nothing matches. readInt
// needs them for its error message and readBack for its listing.
std::optional<int32_t> CommandArguments::popupChoice(uint32_t index, const std::string &text, std::string &names) const
{
    auto **ui = ui_.as<vt_IZrAttributesUI>();
    void *made = nullptr;
    if (!ui || ZR_FAILED((*ui)->UIValueHints(ui, index, &made)) || !made)
        return std::nullopt;
    InterfaceRef held = InterfaceRef::adopt(made);
    auto **hints = held.as<vt_IZrUIValueHints>();
    constexpr uint32_t kChoices = 0x1;
    if (!((*hints)->Flags(hints) & kChoices))
        return std::nullopt;
    const int32_t count = (*hints)->PopCount(hints);
    // Entries stand for their values; where the values cannot tell entries apart (list popups
    // answer 0 for each) an entry stands for its position.
    std::vector<int32_t> values;
    // Values 5 and 10 stay as they are, so the second entry gives 10. With 0, 0, 0 the second
    // value is a repeat, the list is emptied, and the third entry gives its position, 2. A value
    // that cannot be read has the same effect for the whole popup.
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        if (ZR_FAILED((*hints)->PopValue(hints, i, &value)) ||
            std::find(values.begin(), values.end(), value) != values.end()) {
            values.clear();
            break;
        }
        values.push_back(value);
    }
    std::vector<std::string> internals, users;
    for (int32_t i = 0; i < count; ++i) {
        const char *internal = (*hints)->PopInternalName(hints, i);
        const char *user = (*hints)->PopUserName(hints, i);
        // A missing name is stored as an empty text, so positions in both lists stay in step with
        // the values.
        internals.emplace_back(internal ? internal : "");
        users.emplace_back(user ? user : "");
        if (internal)
            names += (names.empty() ? "" : ", ") + std::string(internal);
    }
    const std::string what = command_ + ": argument '" + argName(index) + "'";
    // Internal names take precedence; user names are tried only when no internal name fits.
    auto entry = matchChoice(internals, text, what);
    if (!entry)
        entry = matchChoice(users, text, what);
    if (!entry)
        return std::nullopt;
    return values.empty() ? static_cast<int32_t>(*entry) : values[*entry];
}

// A failed read gives 0, so such an argument is written in the fixed-type pass and is not reported
// as required.
uint32_t CommandArguments::flags(uint32_t index) const
{
    uint32_t value = 0;
    return ZR_FAILED((*cmd_)->ArgFlags(cmd_, index, &value)) ? 0 : value;
}

std::string CommandArguments::argName(uint32_t index) const
{
    // An argument without a readable name is shown by its place counted from 1, so index 0 becomes
    // "#1".
    const char *name = nullptr;
    if (ZR_FAILED((*attrs_)->Name(attrs_, index, &name)) || !name)
        return "#" + std::to_string(index + 1);
    return name;
}

// Names are settled before positions, so a positional value cannot take an index that a later name
// sets. The entries point into the given vector, which has to stay alive and unchanged while this
// object uses them.
void CommandArguments::assign(const std::vector<CommandArgument> &arguments)
{
    std::vector<bool> taken(count_, false);
    for (const auto &argument : arguments) {
        if (argument.name.empty())
            continue;
        uint32_t index = 0;
        // An index past the count is treated as an unknown name, which also keeps the access to
        // taken in bounds.
        if (ZR_FAILED((*attrs_)->Lookup(attrs_, argument.name.c_str(), &index)) || index >= count_)
            throw CommandError(ZR_E_NOTFOUND, command_ + ": no argument named '" + argument.name + "'");
        assigned_.push_back({index, &argument});
        if (argument.query)
            continue;   // reading a value back leaves it free to be set
        if (taken[index])
            throw CommandError(ZR_E_INVALID, command_ + ": argument '" + argument.name + "' is given twice");
        taken[index] = true;
    }
    // Positional values fill the arguments left, in order.
    uint32_t next = 0;
    for (const auto &argument : arguments) {
        if (!argument.name.empty())
            continue;
        // Named queries did not mark their index, so a positional value can still land there: with
        // a query on index 0 and one bare value, that value goes to index 0.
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

// Queries are skipped because they carry nothing to store. The flag is read when each argument's
// turn comes, not up front.
void CommandArguments::write(bool variableType)
{
    for (const auto &a : assigned_)
        if (!a.argument->query && ((flags(a.index) & kArgVariableType) != 0) == variableType)
            writeOne(a.index, a.argument->value);
}

void CommandArguments::writeOne(uint32_t index, const std::string &value)
{
    const char *typeName = nullptr;
    if (ZR_FAILED((*attrs_)->TypeName(attrs_, index, &typeName)))
        typeName = nullptr;
    ValueKind kind = ValueKind::String;
    // A type name that plainValueKind does not know falls back to the numeric type code, and a
    // code that is neither int nor float, or cannot be read, leaves the kind as string.
    if (const auto named = typeName ? plainValueKind(typeName) : std::nullopt) {
        kind = *named;
    } else {
        uint32_t code = 0;
        if (ZR_SUCCEEDED((*attrs_)->Type(attrs_, index, &code)))
            kind = code == ZR_VALUE_INT ? ValueKind::Int : code == ZR_VALUE_FLOAT ? ValueKind::Float : ValueKind::String;
    }
    const std::string what = command_ + ": argument '" + argName(index) + "'";
    const std::string type = typeName ? typeName : "text";
    HostUIHints ranges;
    if (auto **ui = ui_.as<vt_IZrAttributesUI>())
        (*ui)->UIHints(ui, index, ranges.primaryInterface());   // an argument without hints leaves them empty
    ZrResult rc = ZR_E_INVALID;
    if (kind == ValueKind::Int) {
        std::string takes;
        const auto number = readInt(index, value, type, ranges, takes);
        if (!number)
            throw CommandError(ZR_E_INVALID, what + " takes " + takes + ", not '" + value + "'");
        // Limits are inclusive: with 1 to 10, 10 passes and 11 is refused. The check follows the
        // conversion, so numbers that came from a hint, popup entry or label must fit as well.
        if ((ranges.minInt && *number < *ranges.minInt) || (ranges.maxInt && *number > *ranges.maxInt))
            throw CommandError(ZR_E_INVALID, what + " takes " + range(ranges.minInt, ranges.maxInt) + ", not " + value);
        rc = (*attrs_)->SetInt(attrs_, index, *number);
    } else if (kind == ValueKind::Float) {
        const auto number = readNumber(value);
        if (!number)
            throw CommandError(ZR_E_INVALID, what + " takes a " + type + " number, not '" + value + "'");
        if ((ranges.minFloat && *number < *ranges.minFloat) || (ranges.maxFloat && *number > *ranges.maxFloat))
            throw CommandError(ZR_E_INVALID,
                               what + " takes " + range(ranges.minFloat, ranges.maxFloat) + ", not " + value);
        rc = (*attrs_)->SetFloat(attrs_, index, *number);
    } else {
        rc = (*attrs_)->SetString(attrs_, index, value.c_str());
    }
    // The host's code travels in the exception and is also spelled out in the message.
    if (ZR_FAILED(rc))
        throw CommandError(rc, what + " refused '" + value + "' (" + codeText(rc) + ")");
}

// A number, a hint's text, a popup entry or a choice label; `takes` says what would do.
std::optional<int32_t> CommandArguments::readInt(uint32_t index, const std::string &value, const std::string &type,
                                               const HostUIHints &ranges, std::string &takes) const
{
    const ZrTextHint *hints = (*attrs_)->Hints(attrs_, index);
    // The order matters where one text could mean several things: hint texts win over boolean
    // words, then come popup entries, and choice labels are last.
    if (auto number = decodeHintText(value, hints))
        return number;
    if (type == "boolean")
        if (auto flag = readBoolean(value))
            return flag;
    std::string popup;
    if (auto entry = popupChoice(index, value, popup))
        return entry;
    // A choice label stands for its position, so the third label gives 2.
    if (auto label = matchChoice(ranges.labels, value, command_ + ": argument '" + argName(index) + "'"))
        return static_cast<int32_t>(*label);
    const std::string labels = joined(ranges.labels);
    // Set only on failure, and it names the most specific list there is. A plain boolean or
    // integer is mentioned only when there are no names to offer.
    takes = hints               ? "one of " + choices(hints)
            : !popup.empty()    ? "one of " + popup
            : !labels.empty()   ? "one of " + labels
            : type == "boolean" ? "true or false"
                                : "an integer";
    return std::nullopt;
}

void CommandArguments::checkRequired() const
{
    // All missing names are collected before the throw, so the user can fill them in one go.
    std::string missing;
    for (uint32_t i = 0; i < count_; ++i) {
        const uint32_t f = flags(i);
        // 0x20 alone means required and unset; 0x10020 means required and already set.
        if ((f & kArgTypeDetermining) && !(f & kArgValueSet))
            missing += (missing.empty() ? "'" : ", '") + argName(i) + "'";
    }
    if (!missing.empty())
        throw CommandError(ZR_E_ARG_UNSET, command_ + ": required argument " + missing + " has no value");
}

bool CommandArguments::enabled(uint32_t index) const
{
    // Any answer other than this code, even another failure, counts as enabled.
    return (*cmd_)->ArgEnable(cmd_, index) != ZR_E_CMD_DISABLED;
}

bool CommandArguments::isBoolean(uint32_t index) const
{
    const char *typeName = nullptr;
    return ZR_SUCCEEDED((*attrs_)->TypeName(attrs_, index, &typeName)) && typeName &&
           std::strcmp(typeName, "boolean") == 0;
}

// The command says only that an argument is disabled; which switches it waits for is found by
// turning the command's switches that are off on, then back off one at a time. The command is
// thrown away after the refusal, so its values may change here.
std::vector<std::string> CommandArguments::switchesEnabling(uint32_t index) const
{
    // Only switches that read as 0 are candidates. The disabled argument itself is left out, since
    // turning it on is not an answer to why it is disabled.
    std::vector<uint32_t> off;
    for (uint32_t i = 0; i < count_; ++i) {
        int32_t value = 0;
        if (i != index && isBoolean(i) && ZR_SUCCEEDED((*attrs_)->GetInt(attrs_, i, &value)) && value == 0)
            off.push_back(i);
    }
    for (uint32_t i : off)
        (*attrs_)->SetInt(attrs_, i, 1);
    // If the argument stays disabled with all of them on, switches are not the reason, and the
    // caller's message then names none.
    if (!enabled(index))
        return {};
    std::vector<std::string> needed;
    // A switch that is not needed stays off while the next ones are tried. If a and c are needed
    // out of a, b and c, turning off a or c disables the argument, so both go back on and are
    // listed, while b stays off. If either a or b would do, a stays off and only b is listed.
    for (uint32_t i : off) {
        (*attrs_)->SetInt(attrs_, i, 0);
        if (enabled(index))
            continue;
        (*attrs_)->SetInt(attrs_, i, 1);
        needed.push_back(argName(i));
    }
    return needed;
}

void CommandArguments::checkEnabled() const
{
    // The first disabled argument in the order of the text ends the check. Queries pass, since a
    // disabled argument may still be read.
    for (const auto &a : assigned_) {
        if (a.argument->query || enabled(a.index))
            continue;
        std::string what = command_ + ": argument '" + argName(a.index) + "' is disabled";
        const std::vector<std::string> needed = switchesEnabling(a.index);
        if (!needed.empty()) {
            std::string names;
            for (std::size_t i = 0; i < needed.size(); ++i)
                names += (i == 0 ? "" : i + 1 == needed.size() ? " and " : ", ") + needed[i];
            what += ": it needs " + names + " on";
        }
        throw CommandError(ZR_E_CMD_DISABLED, what);
    }
}

std::vector<uint32_t> CommandArguments::queries() const
{
    std::vector<uint32_t> indices;
    // assigned_ is already sorted by place in the text, and an argument asked for twice is listed
    // twice.
    for (const auto &a : assigned_)
        if (a.argument->query)
            indices.push_back(a.index);
    return indices;
}

std::string CommandArguments::readBack(uint32_t index) const
{
    // A popup's entries follow its value, as a user would see them listed.
    std::string entries;
    // Called only for the names it collects; the empty text stands in for a choice and the result
    // is ignored.
    popupChoice(index, std::string(), entries);
    const std::string value = readValue(index);
    return entries.empty() ? value : value + " (of " + entries + ")";
}

std::string CommandArguments::readValue(uint32_t index) const
{
    // The command's own answer first, then the argument's value.
    InterfaceRef values = InterfaceRef::adopt((new HostValueArray)->primaryInterface());
    auto **array = values.as<vt_IZrValueArray>();
    // An answer that succeeds but holds no entries is not taken as a value; the stored one is read
    // instead.
    if (ZR_SUCCEEDED((*cmd_)->Query(cmd_, index, values.get())) && (*array)->Count(array) > 0) {
        std::string joined;
        for (uint32_t i = 0; i < (*array)->Count(array); ++i)
            joined += (i ? ", " : "") + readText([&](char *b, uint32_t n) { return (*array)->GetString(array, i, b, n); });
        return joined;
    }
    uint32_t code = 0;
    // When the type cannot be read, the value is still fetched as a string.
    if (ZR_FAILED((*attrs_)->Type(attrs_, index, &code)))
        code = ZR_VALUE_STRING;
    if (code == ZR_VALUE_INT) {
        int32_t value = 0;
        if (ZR_FAILED((*attrs_)->GetInt(attrs_, index, &value)))
            return "(no value)";
        // A value of 2 labelled "High" is shown as "2 (High)", and without a label as "2".
        const std::string label = choiceLabel(index, value);
        return std::to_string(value) + (label.empty() ? "" : " (" + label + ")");
    }
    if (code == ZR_VALUE_FLOAT) {
        double value = 0;
        char text[32];
        if (ZR_FAILED((*attrs_)->GetFloat(attrs_, index, &value)))
            return "(no value)";
        // %g keeps six significant digits, so 0.1234567 is shown as "0.123457".
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    return readText([&](char *b, uint32_t n) { return (*attrs_)->GetString(attrs_, index, b, n); });
}

std::vector<std::string> CommandArguments::choiceLabels(uint32_t index) const
{
    std::vector<std::string> labels;
    for (const ZrTextHint *row = (*attrs_)->Hints(attrs_, index); row && row->text; ++row)
        labels.push_back(std::string(row->text) + " = " + std::to_string(row->value));
    // Hint rows carry their own values and take precedence. UI labels have none, so they are
    // numbered by position from 0.
    if (!labels.empty())
        return labels;
    HostUIHints ranges;
    if (auto **ui = ui_.as<vt_IZrAttributesUI>())
        (*ui)->UIHints(ui, index, ranges.primaryInterface());
    for (std::size_t i = 0; i < ranges.labels.size(); ++i)
        labels.push_back(std::to_string(i) + " = " + ranges.labels[i]);
    return labels;
}

// The label a choice argument shows for its value; empty for other arguments.
std::string CommandArguments::choiceLabel(uint32_t index, int32_t value) const
{
    // Booleans are shown as the bare number, even if they have hint rows.
    if (isBoolean(index))
        return {};
    for (const ZrTextHint *row = (*attrs_)->Hints(attrs_, index); row && row->text; ++row)
        if (row->value == value)
            return row->text;
    HostUIHints ranges;
    if (auto **ui = ui_.as<vt_IZrAttributesUI>())
        (*ui)->UIHints(ui, index, ranges.primaryInterface());
    // The value is used as a position here, so negative or too large ones must be kept from the
    // index; they give no label.
    if (value >= 0 && static_cast<std::size_t>(value) < ranges.labels.size())
        return ranges.labels[static_cast<std::size_t>(value)];
    return {};
}

ArgumentDescription CommandArguments::describe(uint32_t index) const
{
    const char *typeName = nullptr;
    if (ZR_FAILED((*attrs_)->TypeName(attrs_, index, &typeName)))
        typeName = nullptr;
    uint32_t code = 0;
    // The type code is asked only when there is no type name. The list of choices, the value and
    // the enabled state are those of the command as it is now.
    if (!typeName && ZR_SUCCEEDED((*attrs_)->Type(attrs_, index, &code)))
        typeName = code == ZR_VALUE_INT ? "integer" : code == ZR_VALUE_FLOAT ? "float" : "string";
    return {argName(index), typeName ? typeName : "string", choiceLabels(index), readBack(index), enabled(index),
            (flags(index) & kArgTypeDetermining) != 0};
}

} // namespace orvo
