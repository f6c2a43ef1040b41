// The base of a module's commands: the host's command face over an argument store, a message
// for failures, and the notifiers the command and its arguments listen to.
//
//   class CMyCommand : public CZrBasicCommand {
//   public:
//       CMyCommand() { AddAttribute("count", "integer"); }
//       uint32_t CommandFlags() override { return 0x1000000; }
//       bool Enabled(CZrUser_Message &message) override { return HaveSelection(); }
//       void DoExecute(uint32_t) override { Run(IntValue(0, 1)); }   // throw a code to fail
//   };
//   AddServer("my.command", MakeServerPolymorph<CMyCommand, CZrImpl_Command,
//                                               CZrImpl_Attributes, CZrImpl_AttributesUI>());
//
// A code thrown from DoActionA or DoExecute becomes the code of the command's message, which
// the host reads through Message. Enable and ArgEnable answer 0x84800004 when the command or
// the argument is disabled. Objects are made inside host calls: the constructor needs the
// message service and throws 0x80000000 without a message.
#pragma once

#include <zrsdk/dynamic_arguments.hpp>

#include <string>

struct CommandState;

class CZrBasicCommand : public CZrImpl_Command, public CZrDynamicArguments {
public:
    CZrBasicCommand();
    ~CZrBasicCommand() override;

    // IZrCommand.
    ZrResult UserName(const char **out) override;
    ZrResult Description(const char **out) override;
    ZrResult Flags(uint32_t *out) override;
    ZrResult Message(void **out) override;
    ZrResult Enable(void *message) override;
    void ActionA() override;
    void Execute(uint32_t flags) override;
    ZrResult ArgFlags(uint32_t index, uint32_t *out) override;
    ZrResult ArgClear(uint32_t index) override;
    ZrResult ArgResetAll() override;
    ZrResult ArgSetTypes() override;
    ZrResult ArgEnable(uint32_t index) override;
    ZrResult NotifyAddClient(int32_t argument, void *client) override;
    // 0x80000017 for a client that was never added.
    ZrResult NotifyRemoveClient(void *client) override;

    // What the derived command supplies.
    virtual uint32_t CommandFlags() = 0;
    // The index-th notifier to listen to; false when there are no more.
    virtual bool Notifier(uint32_t index, std::string &name, std::string &args);
    virtual void NotifiersAdded();
    using CZrDynamicArguments::Enabled;
    virtual bool Enabled(CZrUser_Message &message);
    const char *ArgType(uint32_t index) override;
    virtual bool UserNameText(std::string &out);
    virtual bool DescriptionText(std::string &out);
    virtual void DoActionA();
    virtual void DoExecute(uint32_t flags);

    using CZrDynamicArguments::Flags;
    // A notifier outside the ones Notifier lists; it reaches only clients added afterwards.
    void AddNotifier(const char *name, const char *args);
    void AddNotifier(const std::string &name, const std::string &args);
    void SetArgFlags(uint32_t index, uint32_t flags);
    CZrUser_Message &CommandMessage();

private:
    void CreateNotifiers(int32_t argument);
    CommandState *m_state;
};

// Passes values to two of the command service's entries; throws their failures.
class CZrCommandServiceCaller {
public:
    CZrCommandServiceCaller(void *value, uint32_t flags);
    ZrResult CallEntry38(void *a, void *b, void *c);

private:
    vt_IZrCommandService **m_service;
};
