// Servers declared by description: "cmdmod.described" and the selection type "cmdmod.tag".
#include "cmdmod.hpp"

#include <zrsdk/meta.hpp>
#include <zrsdk/meta_command.hpp>
#include <zrsdk/meta_selection_type.hpp>

#include <cstddef>
#include <cstdio>

namespace cmdmod {
namespace {

// ReadArgs fills this block through the offsets SetupArguments declares, so each field's type must
// agree with its setter there: times with SetMemberInt, word with SetMemberString.
struct RepeatArgs {
    int32_t times = 0;
    bool timesSet = false;
    std::string word;
};

class Repeat : public CZrCommand {
public:
    void SetupArguments(CZrAttributeDesc &desc) override
    {
        desc.Add("times", "integer");
        desc.SetDefaultInt(2);
        // The limits bend a value instead of refusing it: 9 is read as 5 and -3 as 1.
        desc.SetMinInt(1, true);
        desc.SetMaxInt(5, true);
        desc.SetMemberInt(offsetof(RepeatArgs, times));
        // The default fills times with 2 either way; only this flag lets Execute tell an unset
        // argument from an explicit 2.
        desc.SetIsSetMember(offsetof(RepeatArgs, timesSet));
        desc.Add("word", "string");
        desc.SetDefaultString("echo");
        desc.SetMemberString(offsetof(RepeatArgs, word));
        // Tied to no member of RepeatArgs: Execute writes the result by name and does not read it.
        desc.Add("result", "string");
    }

    void Execute() override
    {
        RepeatArgs args;
        ReadArgs(&args);
        std::string out;
        for (int32_t i = 0; i < args.times; ++i)
            out += (i ? " " : "") + args.word;
        if (!args.timesSet)
            out += " (default)";
        SetString("result", out);
    }

    const char *UserName() override { return "Repeat"; }
};

class RepeatCore : public CZrMeta_Command_Core {
public:
    RepeatCore() : CZrMeta_Command_Core("cmdmod.described")
    {
        AddNotifier(kChangedNotifier, "described");
        SetUsername("cmdmod", "repeat");
    }
    CZrCommand *NewUserObject() override { return new Repeat; }
};

// Packets of the tag type are addresses of the tagged elements.
class TagHandler : public CZrSelectionTypeHandler {
public:
    uint32_t Size() override { return sizeof(void *); }
    int32_t Compare(const void *a, const void *b) override
    {
        // A three-way test instead of a difference, because the distance between two addresses may
        // not fit in int32_t.
        const auto x = *static_cast<const uintptr_t *>(a);
        const auto y = *static_cast<const uintptr_t *>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
};

class TagCore : public CZrMeta_SelectionType_Core {
public:
    TagCore() : CZrMeta_SelectionType_Core("cmdmod.tag", "CTAG") {}
    // The handler is a member, so the pointer is good only while this core lives.
    CZrSelectionTypeHandler *NewHandler() override { return &m_handler; }

private:
    TagHandler m_handler;
};

class Root : public CZrMetaRoot {
public:
    Root()
    {
        SetType("(root)");
        AddChild(&m_repeat);
        AddChild(&m_tag);
    }

private:
    RepeatCore m_repeat;
    TagCore m_tag;
};

// Constructing this static when the module loads declares both servers; InitializeModule does not
// add them.
Root s_root;

} // namespace
} // namespace cmdmod
