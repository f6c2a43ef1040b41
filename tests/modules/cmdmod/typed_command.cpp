// "cmdmod.typed": one argument of each type, and one whose type the "kind" argument decides.
#include "cmdmod.hpp"

#include <zrsdk/basic_command.hpp>
#include <zrsdk/command_notifier.hpp>
#include <zrsdk/this_module.hpp>

#include <cstdio>

namespace cmdmod {
namespace {

// These are the argument indexes, so the order must match the AddAttribute calls in the
// constructor. Seven arguments take 0 to 6, and 7 is the first index out of range.
enum Arg : uint32_t { ArgCount, ArgScale, ArgLabel, ArgFlag, ArgKind, ArgValue, ArgSummary };

// Hints for "kind" and also ArgType's lookup table: the values 0 to 2 must equal their positions,
// as kKinds[kind] relies on it. The null entry ends the list.
const TextHint kKinds[] = {{0, "integer"}, {1, "float"}, {2, "string"}, {-1, nullptr}};

class TypedCommand : public CZrBasicCommand {
public:
    TypedCommand()
    {
        AddAttribute("count", "integer");
        AddAttribute("scale", "float");
        AddAttribute("label", "string");
        AddAttribute("flag", "boolean");
        AddAttribute("kind", "integer");
        SetHints(ArgKind, kKinds);
        SetArgFlags(ArgKind, kArgTypeDetermining);
        // "integer" holds only until the kind is applied; kind 2 turns this argument into a
        // "string".
        AddAttribute("value", "integer");
        SetArgFlags(ArgValue, kArgVariableType);
        AddAttribute("summary", "string");
    }

    uint32_t CommandFlags() override { return 0x1000000; }

    bool Notifier(uint32_t index, std::string &name, std::string &args) override
    {
        if (index > 0)
            return false;
        name = kChangedNotifier;
        args = "typed";
        return true;
    }

    using CZrBasicCommand::Enabled;
    bool Enabled(uint32_t index, CZrUser_Message &) override { return index != ArgScale || BoolValue(ArgFlag, false); }

    const char *ArgType(uint32_t) override
    {
        // The range check below keeps a stray kind from reaching the end entry or beyond: 3
        // answers null.
        const int32_t kind = IntValue(ArgKind, 0);
        return kind >= 0 && kind <= 2 ? kKinds[kind].text : nullptr;
    }

    bool UserNameText(std::string &out) override
    {
        out = "Typed Arguments";
        return true;
    }

    void DoExecute(uint32_t) override
    {
        std::string label;
        StringValue(ArgLabel, label, "none");
        std::string value;
        switch (IntValue(ArgKind, 0)) {
        case 1:
            // std::to_string writes six decimals, so 0.5 becomes "0.500000", while %g below prints
            // a scale of 2.5 as "2.5".
            value = std::to_string(FloatValue(ArgValue, 0.0));
            break;
        case 2:
            StringValue(ArgValue, value, "");
            break;
        default:
            value = std::to_string(IntValue(ArgValue, 0));
        }
        char text[256];
        // snprintf cuts the text at 255 characters, so a long label shortens the summary instead
        // of overrunning the buffer.
        std::snprintf(text, sizeof text, "count=%d scale=%g label=%s flag=%d value=%s", IntValue(ArgCount, 1),
                      FloatValue(ArgScale, 1.0), label.c_str(), BoolValue(ArgFlag, false) ? 1 : 0, value.c_str());
        ThrowIfFailed(SetString(ArgSummary, text));
        // Comes after the summary is stored: clients are told once it is ready, and a failed
        // SetString throws before anyone is told.
        CZrCommandNotifier::Notify(kChangedNotifier, kChangedEvent);
    }
};

class ChangedNotifier : public CZrCommandNotifier {
public:
    ChangedNotifier() : CZrCommandNotifier(kChangedNotifier) {}
    // The code is the event: clients see what changed.
    int32_t EventFlags(int32_t code) override { return code; }
};

} // namespace

void RegisterTypedCommand()
{
    AddServer("cmdmod.typed",
              MakeServerPolymorph<TypedCommand, CZrImpl_Command, CZrImpl_Attributes, CZrImpl_AttributesUI>());
    AddServer(kChangedNotifier, MakeServerPolymorph<ChangedNotifier, CZrImpl_Notifier>());
}

} // namespace cmdmod
