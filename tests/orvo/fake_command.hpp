// A command server written on the host side, for driving the host's command service without a
// module: arguments of declared types and flags, an enable switch, and a log of the calls the
// host makes, so tests can check what was called, in which order, with which values.
#pragma once

#include <orvo/host_adapter.hpp>
#include <orvo/host_object.hpp>
#include <orvo/interface_ref.hpp>

#include <orvo_abi/orvo_abi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

ORVO_HOST_TABLE(IZrCommand)
ORVO_HOST_TABLE(IZrAttributes)

namespace fake {

// The constructor takes the declared part: name, type, flags and hints. Command::write later fills
// value and set when the host assigns the argument.
struct Arg {
    Arg(std::string n, std::string t, uint32_t f = 0, const ZrTextHint *h = nullptr)
        : name(std::move(n)), type(std::move(t)), flags(f), hints(h)
    {
    }

    std::string name;
    std::string type;            // "integer", "boolean", "float", "string", ...
    uint32_t flags = 0;          // 0x8 variable type, 0x20 type-determining
    const ZrTextHint *hints = nullptr;
    // Carries the kind of setter in front, so SetInt with 3 stores "int 3" and a test can tell it
    // from the string "3".
    std::string value;           // what the host wrote, as text
    bool set = false;
    bool disabled = false;
};

// Held by shared pointer, so a test that keeps its own pointer can change the answers between
// calls and read the log after the host has let the command go.
struct Script {
    std::vector<Arg> args;
    bool enabled = true;
    ZrResult executeCode = ZR_OK;       // set on the message by Execute
    std::string executeText;            // "common" 2020's argument
    // Entries look like "Enable", "Execute 0" or "set format int 3". Plain questions such as
    // Count, Name and ArgFlags are not logged, so expected logs do not depend on how often the
    // host asks them.
    std::vector<std::string> calls;     // what the host called, in order
};

// One object with two faces, commands and attributes, both answering from the same Script. The
// script must not be null, as the methods use it unchecked.
class Command : public orvo::HostObject {
public:
    Command(std::shared_ptr<Script> script, void *messageService) : script_(std::move(script))
    {
        addFace(IID_IZrCommand, commandFace_, &kCommandTable, this);
        addFace(IID_IZrAttributes, attributesFace_, &kAttributesTable, this);
        auto **svc = static_cast<vt_IZrMessageService **>(messageService);
        // Allocate hands over a reference, and adopt takes that one over without adding another,
        // so message_ is its owner.
        void *message = nullptr;
        (*svc)->Allocate(svc, &message);
        message_ = orvo::InterfaceRef::adopt(message);
    }

    // IZrCommand
    ZrResult Message(void **out)
    {
        *out = message_.get();
        // The caller gets a reference of its own to release, beside the one message_ keeps.
        ZrAddRef(*out);
        return ZR_OK;
    }
    // The verdict goes out twice, as the code of the message passed in and as the return value,
    // and the two must agree.
    ZrResult Enable(void *message)
    {
        log("Enable");
        auto **m = static_cast<vt_IZrMessage **>(message);
        const ZrResult rc = script_->enabled ? ZR_OK : ZR_E_CMD_DISABLED;
        (*m)->SetCode(m, rc);
        return rc;
    }
    // Returns nothing: the outcome travels through message_, the same object Message hands to the
    // host. An empty executeText leaves the message with a code but no new text.
    void Execute(uint32_t flags)
    {
        log("Execute " + std::to_string(flags));
        auto **m = message_.as<vt_IZrMessage>();
        (*m)->SetCode(m, script_->executeCode);
        if (!script_->executeText.empty()) {
            (*m)->SetMessage(m, "common", nullptr, 2020);
            (*m)->SetArgumentString(m, 1, script_->executeText.c_str());
        }
    }
    // The 0x10000 bit is worked out from set on each call and is not kept in Arg::flags. An
    // argument declared with 0x20 reads 0x20 before it is written and 0x10020 after.
    ZrResult ArgFlags(uint32_t index, uint32_t *out)
    {
        if (index >= args().size())
            return ZR_E_OUTOFRANGE;
        *out = args()[index].flags | (args()[index].set ? 0x10000u : 0u);
        return ZR_OK;
    }
    // Without a variable argument there is nothing to settle and the call succeeds. Otherwise each
    // argument flagged 0x20 must have been set first.
    ZrResult ArgSetTypes()
    {
        log("ArgSetTypes");
        bool variable = false;
        for (const auto &a : args())
            variable |= (a.flags & 0x8) != 0;
        if (!variable)
            return ZR_OK;
        // Runs to the end before a type is changed, so a refusal leaves the declared types as they
        // were.
        for (const auto &a : args())
            if ((a.flags & 0x20) && !a.set)
                return ZR_E_ARG_UNSET;
        for (auto &a : args())
            if (a.flags & 0x8)
                a.type = "integer";   // the type-determining argument settles on integers
        return ZR_OK;
    }
    ZrResult DialogInit()
    {
        log("DialogInit");
        return ZR_OK;
    }
    // The index must name an existing argument, since at() throws for others where ArgFlags
    // returns a code.
    ZrResult ArgEnable(uint32_t index) { return args().at(index).disabled ? ZR_E_CMD_DISABLED : ZR_OK; }
    // The argument's index times ten, then its name.
    ZrResult Query(uint32_t index, void *array)
    {
        // For index 2 with the name "scale" the array receives 20 and then "scale".
        auto **values = static_cast<vt_IZrValueArray **>(array);
        (*values)->AddInt(values, static_cast<int32_t>(index) * 10);
        return (*values)->AddString(values, args().at(index).name.c_str());
    }

    // IZrAttributes
    uint32_t Count() { return static_cast<uint32_t>(args().size()); }
    // The pointer borrows the script's own string, so it holds until args is changed or the script
    // goes away.
    ZrResult Name(uint32_t index, const char **out)
    {
        if (index >= args().size())
            return ZR_E_OUTOFRANGE;
        *out = args()[index].name.c_str();
        return ZR_OK;
    }
    // Compares case-sensitively and stops at the first match, so of two arguments with one name
    // the earlier is found. On failure out is not touched.
    ZrResult Lookup(const char *name, uint32_t *out)
    {
        for (uint32_t i = 0; i < args().size(); ++i)
            if (args()[i].name == name) {
                *out = i;
                return ZR_OK;
            }
        return ZR_E_NOTFOUND;
    }
    // An empty type answers the same code as a bad index. A variable argument declared with ""
    // thus has no type name until ArgSetTypes makes it "integer".
    ZrResult TypeName(uint32_t index, const char **out)
    {
        if (index >= args().size() || args()[index].type.empty())
            return ZR_E_OUTOFRANGE;
        *out = args()[index].type.c_str();
        return ZR_OK;
    }
    const ZrTextHint *Hints(uint32_t index) { return index < args().size() ? args()[index].hints : nullptr; }
    ZrResult SetInt(uint32_t index, int32_t value) { return write(index, "int " + std::to_string(value)); }
    ZrResult SetFloat(uint32_t index, double value) { return write(index, "float " + std::to_string(value)); }
    ZrResult SetString(uint32_t index, const char *text) { return write(index, std::string("string ") + text); }

private:
    std::vector<Arg> &args() { return script_->args; }
    void log(std::string call) { script_->calls.push_back(std::move(call)); }
    // The setters meet here with their value already turned into text. A bad index is refused
    // before logging, so it leaves no trace in calls.
    ZrResult write(uint32_t index, std::string value)
    {
        if (index >= args().size())
            return ZR_E_OUTOFRANGE;
        // Must come before the move below, which empties value of its text.
        log("set " + args()[index].name + " " + value);
        args()[index].value = std::move(value);
        args()[index].set = true;
        return ZR_OK;
    }

    static constexpr vt_IZrCommand kCommandTable = orvo::hostTable_IZrCommand<Command>();
    static constexpr vt_IZrAttributes kAttributesTable = orvo::hostTable_IZrAttributes<Command>();

    std::shared_ptr<Script> script_;
    orvo::InterfaceRef message_;
    orvo::HostFace commandFace_, attributesFace_;
};

} // namespace fake
