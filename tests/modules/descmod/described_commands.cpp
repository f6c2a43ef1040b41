// "descmod.compose", "descmod.nudge" and "descmod.changed": a command with every kind of
// argument, a command enabled by the item selection and a notifier, all declared by
// description under the module's meta tree.
#include "descmod.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/item_type_operator.hpp>
#include <zrsdk/meta.hpp>
#include <zrsdk/meta_command.hpp>
#include <zrsdk/meta_notifier.hpp>

#include <cstddef>
#include <cstdio>

namespace descmod {
namespace {

// Execute uses the shape value as an index into this table, so each value must equal its position.
// The last entry, with a null text, ends the list and must never be printed.
const ZrTextHint kShapeHints[] = {{0, "round"}, {1, "square"}, {2, "star"}, {-1, nullptr}};

// Filled by ReadArgs through the member offsets given in SetupArguments, so a member and its
// offset call must agree in type.
struct ComposeArgs {
    int32_t count = 0;
    bool countSet = false;
    bool loud = false;
    double size = 0.0;
    std::string label;
    int32_t shape = 0;
};

class Compose : public CZrCommand {
public:
    void SetupArguments(CZrAttributeDesc &desc) override
    {
        // Each Add starts a new argument and the calls after it apply to that one. The order is
        // also the order of unnamed arguments: "7 off 2.5 hi star" fills count, loud, size, label
        // and shape.
        desc.Add("count", "integer");
        desc.SetDefaultInt(3);
        desc.SetMinInt(1, true);
        desc.SetMaxInt(10, true);
        desc.SetMemberInt(offsetof(ComposeArgs, count));
        desc.SetIsSetMember(offsetof(ComposeArgs, countSet));
        desc.Add("loud", "boolean");
        desc.SetDefaultBool(true);
        desc.SetMemberBool(offsetof(ComposeArgs, loud));
        desc.Add("size", "float");
        desc.SetDefaultFloat(1.0);
        desc.SetMinFloat(0.5, true);
        desc.SetMemberFloat(offsetof(ComposeArgs, size));
        desc.Add("label", "string");
        desc.SetDefaultString("none");
        desc.SetMemberString(offsetof(ComposeArgs, label));
        desc.Add("shape", "integer");
        desc.SetHints(kShapeHints);
        desc.SetMemberInt(offsetof(ComposeArgs, shape));
        // Has no member in ComposeArgs because it is an output: Execute sets it by name.
        desc.Add("result", "string");
    }

    void Execute() override
    {
        ComposeArgs args;
        ReadArgs(&args);
        // The label "fail" makes the command fail on demand, so a caller can see how an error code
        // and its message come through.
        if (args.label == "fail")
            Fail(ZR_E_FAILED, "refused");
        char text[256];
        // snprintf cuts a long label so that the text fits the buffer. A shape outside 0 to 2
        // falls back to entry 0, "round", which keeps the index off the null entry.
        std::snprintf(text, sizeof text, "count=%d loud=%d size=%g label=%s shape=%s", args.count, args.loud ? 1 : 0,
                      args.size, args.label.c_str(), kShapeHints[args.shape >= 0 && args.shape < 3 ? args.shape : 0].text);
        SetString("result", text);
        Changed();
    }

    const char *UserName() override { return "Compose"; }

    // Defined below s_root, because it needs the complete Root to reach the notifier.
    static void Changed();
};

class ComposeCore : public CZrMeta_Command_Core {
public:
    // Subscribes the command to the notifier that Execute itself tells, so a compose can be
    // refreshed by its own run.
    ComposeCore() : CZrMeta_Command_Core("descmod.compose") { AddNotifier(kChangedNotifier, "compose"); }
    CZrCommand *NewUserObject() override { return new Compose; }
};

// The adders' channel "a" grows by the step on every selected adder.
class AdderOperator : public CZrItemTypeOperator {
public:
    AdderOperator() : CZrItemTypeOperator(kAdderType) {}

    void ApplyItemWithArg(CZrUser_Item &item, void *argument) override
    {
        // The argument must point to a double; Nudge passes the address of its local step, which
        // is alive for the whole call.
        const double step = *static_cast<const double *>(argument);
        CZrUser_Scene scene;
        void *raw = nullptr;
        int32_t channel = -1;
        CZrUser_ChannelRead read;
        ThrowIfFalse(ZR_SUCCEEDED(item.Context(&raw)) && scene.TakeFrom(raw), ZR_E_FAILED);
        ThrowIfFailed(item.ChannelLookup("a", &channel));
        ThrowIfFalse(scene.GetChannels(read, "edit", 0.0), ZR_E_FAILED);
        CZrUser_ChannelWrite write;
        // The writer is obtained from the reader's own object, so the value is read and written
        // through the same "edit" channels. With a at 1 and a step of 2, a becomes 3.
        ThrowIfFalse(write.SetFrom(read.RawPointer()), ZR_E_FAILED);
        double a = 0.0;
        read.Double(item.RawPointer(), channel, &a);
        ThrowIfFailed(write.Double(item.RawPointer(), channel, a + step));
    }
};

class Nudge : public CZrCommand {
public:
    void SetupArguments(CZrAttributeDesc &desc) override
    {
        desc.Add("step", "float");
        desc.SetDefaultFloat(1.0);
    }
    // Uses the same operator as Execute, so what enables the command is also what it changes.
    bool Enabled() override { return m_adders.AnySelected(); }
    void Execute() override
    {
        double step = 0.0;
        ReadFloat("step", step, 1.0);
        m_adders.ApplyToSelected(&step);
    }

private:
    AdderOperator m_adders;
};

class NudgeCore : public CZrMeta_Command_Core {
public:
    NudgeCore() : CZrMeta_Command_Core("descmod.nudge")
    {
        // Refreshed as the item selection changes: the operator names the notifier.
        AdderOperator op;
        std::string name, args;
        if (op.Notifier(0, name, args)) {
            // AddNotifier receives bare character pointers, so the strings are copied into members
            // that live as long as this core and not left in the constructor's locals.
            m_name = name;
            m_args = args;
            AddNotifier(m_name.c_str(), m_args.c_str());
        }
    }
    CZrCommand *NewUserObject() override { return new Nudge; }

private:
    std::string m_name, m_args;
};

class ChangedNotifier : public CZrNotifier_Core {};

class ChangedCore : public CZrMeta_Notifier_Core {
public:
    ChangedCore() : CZrMeta_Notifier_Core(kChangedNotifier) {}
    CZrNotifier_Core *NewUserObject() override { return new ChangedNotifier; }
    // Runs for a notifier visited by ForEachNotifier and sends it code 3, which listeners see as
    // the event.
    void VisitNotifier(CZrNotifier_Core &notifier) override { notifier.Notify(kChangedCode); }
};

class Root : public CZrMetaRoot {
public:
    Root()
    {
        SetType("(root)");
        // The constructor's body runs after the members are built, so the addresses added are
        // those of finished children. As members they also live as long as the root.
        AddChild(&compose);
        AddChild(&nudge);
        AddChild(&changed);
    }

    ComposeCore compose;
    NudgeCore nudge;
    ChangedCore changed;
};

// One static tree for the module, built when the module loads; Compose::Changed reaches the
// notifier through it.
Root s_root;

void Compose::Changed()
{
    s_root.changed.ForEachNotifier();
}

} // namespace
} // namespace descmod
