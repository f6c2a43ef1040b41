// Commands declared by description: a meta core names the server and makes the user command
// each host instance wraps.
//
//   class CMyCommand : public CZrCommand {
//       void SetupArguments(CZrAttributeDesc &desc) override { desc.Add("count", "integer"); }
//       void Execute() override { int32_t n; ReadInt("count", n, 1); if (!n) Fail(0x80000000, "zero"); }
//   };
//   struct CMyCore : CZrMeta_Command_Core {
//       CMyCore() : CZrMeta_Command_Core("my.command") { AddNotifier("select.event", "item +vd "); }
//       CZrCommand *NewUserObject() override { return new CMyCommand; }
//   };
//   static CMyCore s_core;        // placed under the module's meta root with AddChild
//
// The first instance's user command describes the arguments; every instance fills its own
// argument store from that description; the host's dialog start gives unset arguments their
// described defaults. User-command operations are meant for use inside the server's calls
// (Execute, Enabled, ...); a code they throw reaches the host, from an action through the
// command's message.
#pragma once

#include <zrsdk/attribute_desc.hpp>
#include <zrsdk/meta.hpp>
#include <zrsdk/wrappers.hpp>

#include <string>

class CZrDynamicAttributes;
class impl_Command_Server;
struct pv_Command;
struct pv_Meta_Command;

class CZrCommand : public CZrObject {
public:
    CZrCommand();
    ~CZrCommand() override;
    CZrCommand(const CZrCommand &) = delete;
    CZrCommand &operator=(const CZrCommand &) = delete;

    virtual void SetupArguments(CZrAttributeDesc &) {}
    virtual bool Enabled() { return true; }
    virtual void FirstAction() {}
    virtual void SecondAction() {}
    virtual void Execute() {}
    // Once the core's notifiers are made: where more are added, with AddNotifier.
    virtual void NotifiersReady() {}
    virtual const char *UserName() { return nullptr; }
    virtual const char *Description() { return nullptr; }

    uint32_t ExecFlags() const;
    // Whether the execute flags carry 0x100 or 0x800; with `insist`, throws 0x8480001B when not.
    bool TestExecFlags(bool insist);
    CZrDynamicAttributes *Arguments() const;
    // The command's own message, and the one the host passed to the running Enable (or empty).
    CZrUser_Message &Message();
    CZrUser_Message &HostMessage();

    // By argument name; 0x80000015 for a name no described argument has. Readers answer
    // whether the argument is set (ReadString: whether the text could be read).
    bool ReadInt(const char *name, int32_t &out, int32_t fallback);
    bool ReadFloat(const char *name, double &out, double fallback);
    bool ReadString(const char *name, std::string &out, const char *fallback);
    bool ReadObject(const char *name, CZrLocalizedObject &out);
    ZrResult SetInt(const char *name, int32_t value);
    ZrResult SetFloat(const char *name, double value);
    ZrResult SetString(const char *name, const char *text);
    ZrResult SetString(const char *name, const std::string &text);
    void ReadArgs(void *structure);
    void ReadSetFlags(void *structure);
    // Names the message (table: the server's name, number 0) when a name is given, then
    // throws the code.
    [[noreturn]] void Fail(ZrResult code, const char *messageName);

    // The host's value array while Query runs: entry 6 appends a new value the wrapper takes.
    ZrResult QueryEntry6(CZrLocalizedObject &value);
    ZrResult QueryEntry7(int32_t value);
    ZrResult QueryEntry8(double value);
    ZrResult QueryEntry9(void *value);
    ZrResult QueryEntry10(const char *text);
    ZrResult QueryEntry10(const std::string &text);

    // Only inside NotifiersReady (0x80000000 elsewhere), before the host's first client.
    void AddNotifier(const char *name, const char *args);
    void AddNotifier(const std::string &name, const std::string &args);

private:
    friend class impl_Command_Server;
    uint32_t Index(const char *name) const;
    pv_Command *m_pv;
};

class CZrMeta_Command_Core : public CZrMetaServer {
public:
    explicit CZrMeta_Command_Core(const char *name);
    ~CZrMeta_Command_Core() override;

    void AddNotifier(const char *name, const char *args);
    void AddFlags(uint32_t bits);
    void AddFlagBit24() { AddFlags(0x1000000); }
    void AddFlagBits25And26() { AddFlags(0x6000000); }
    uint32_t CommandFlags() const;

    CZrGenericPolymorph *GetObject() override;
    virtual CZrCommand *NewUserObject() = 0;

private:
    pv_Meta_Command *m_pv;
};
