/*
 * Carries a host command: answers questions about its name, flags and arguments, runs its actions,
 * and keeps the notifiers and clients attached to it. Entry methods delegate to small hooks such
 * as UserNameText, DoExecute and Notifier, whose bodies here do nothing or answer no, and turn the
 * outcome into ZrResult codes or a code on the message. The data sits in one CommandState owned by
 * the command. Notifiers are created when the first client arrives, and clients still registered
 * are detached on destruction. A separate caller class at the end forwards to the command service.
 */
#include <zrsdk/basic_command.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/notifier_host.hpp>

#include <algorithm>
#include <vector>

// Holds the texts as well, because UserName and Description hand out pointers into them that must
// outlive the call.
struct CommandState {
    CZrUser_Message message;
    std::vector<CZrUser_Notifier> notifiers;
    std::vector<void *> clients;   // held without a reference; duplicates kept
    std::string userName;
    std::string description;
    bool notifiersPending = true;
};

namespace {

void AllocateMessage(CZrUser_Message &message)
{
    auto *service = GetGlobalService<vt_IZrMessageService>();
    void *made = nullptr;
    // Service, allocation and takeover must all succeed, as later code uses the message without
    // testing it.
    if (!service || ZR_FAILED((*service)->Allocate(service, &made)) || !message.TakeFrom(made))
        throw ZrResult(ZR_E_FAILED);
}

} // namespace

CZrBasicCommand::CZrBasicCommand() : m_state(new CommandState)
{
    try {
        AllocateMessage(m_state->message);
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so the state is freed
        // here.
        delete m_state;
        throw;
    }
}

CZrBasicCommand::~CZrBasicCommand()
{
    // Clients are detached while the notifiers still exist. A client listed twice is removed twice
    // from each notifier, in step with its two registrations.
    for (CZrUser_Notifier &notifier : m_state->notifiers)
        for (void *client : m_state->clients)
            notifier.RemoveClient(client);
    delete m_state;
}

ZrResult CZrBasicCommand::UserName(const char **out)
{
    // The pointer given out leads into the state, so a later call that rewrites the text can
    // invalidate it. When the hook declines, out is not written.
    if (!UserNameText(m_state->userName))
        return ZR_E_NOTIMPL;
    *out = m_state->userName.c_str();
    return ZR_OK;
}

ZrResult CZrBasicCommand::Description(const char **out)
{
    if (!DescriptionText(m_state->description))
        return ZR_E_NOTIMPL;
    *out = m_state->description.c_str();
    return ZR_OK;
}

ZrResult CZrBasicCommand::Flags(uint32_t *out)
{
    *out = CommandFlags();
    return ZR_OK;
}

ZrResult CZrBasicCommand::Message(void **out)
{
    return m_state->message.GetReference(out);
}

ZrResult CZrBasicCommand::Enable(void *message)
{
    CZrUser_Message host(message);
    const ZrResult result = Enabled(host) ? ZR_OK : ZR_E_CMD_DISABLED;
    // The verdict goes into the caller's message, when there is one, and not into the command's
    // own.
    if (host.IsSet())
        host.SetCode(result);
    return result;
}

void CZrBasicCommand::ActionA()
{
    try {
        DoActionA();
    } catch (ZrResult code) {
        // There is no return value to carry a failure, so a thrown ZrResult is recorded on the
        // message. Other exception types are not caught.
        m_state->message.SetCode(code);
    }
}

void CZrBasicCommand::Execute(uint32_t flags)
{
    try {
        DoExecute(flags);
    } catch (ZrResult code) {
        m_state->message.SetCode(code);
    }
}

ZrResult CZrBasicCommand::ArgFlags(uint32_t index, uint32_t *out)
{
    *out = Flags(index);
    return ZR_OK;
}

ZrResult CZrBasicCommand::ArgClear(uint32_t index)
{
    // The qualifier matters: an unqualified call would pick this method again and recurse without
    // end.
    CZrDynamicArguments::ArgClear(index);
    return ZR_OK;
}

ZrResult CZrBasicCommand::ArgResetAll()
{
    CZrDynamicArguments::ArgResetAll();
    return ZR_OK;
}

ZrResult CZrBasicCommand::ArgSetTypes()
{
    CZrDynamicArguments::ArgSetTypes();
    return ZR_OK;
}

ZrResult CZrBasicCommand::ArgEnable(uint32_t index)
{
    return Enabled(index, m_state->message) ? ZR_OK : ZR_E_CMD_DISABLED;
}

void CZrBasicCommand::CreateNotifiers(int32_t argument)
{
    std::string name;
    std::string args;
    // Indices run from 0 until Notifier says no, so they must have no gaps. name and args keep
    // their text between passes, so an implementation has to set both each time.
    for (uint32_t i = 0; Notifier(i, name, args); ++i)
        AddNotifier(name, args);
    NotifiersAdded();
    // -1 means no argument is involved, so there are no value hints to ask for.
    if (argument == -1)
        return;
    void *raw = nullptr;
    if (ZR_FAILED(UIValueHints(static_cast<uint32_t>(argument), &raw)) || !raw)
        return;
    CZrLoc_UIValueHints hints;
    hints.TakeFrom(raw);
    int32_t count = 0;
    if (!hints.IsSet() || ZR_FAILED(hints.NotifierCount(&count)))
        return;
    for (int32_t j = 0; j < count; ++j) {
        const char *hintName = nullptr;
        const char *hintArgs = nullptr;
        // A hint without a name is skipped, and missing arguments become an empty string.
        if (ZR_SUCCEEDED(hints.Notifier(j, &hintName, &hintArgs)) && hintName)
            AddNotifier(hintName, hintArgs ? hintArgs : "");
    }
}

ZrResult CZrBasicCommand::NotifyAddClient(int32_t argument, void *client)
{
    // Creation waits for the first client, so the argument passed with later clients has no
    // effect.
    if (m_state->notifiersPending) {
        CreateNotifiers(argument);
        m_state->notifiersPending = false;
    }
    for (CZrUser_Notifier &notifier : m_state->notifiers)
        notifier.AddClient(client);
    m_state->clients.push_back(client);
    return ZR_OK;
}

ZrResult CZrBasicCommand::NotifyRemoveClient(void *client)
{
    // Takes out one registration, so a client added twice stays listed once. An unknown client
    // returns before any notifier is touched.
    auto found = std::find(m_state->clients.begin(), m_state->clients.end(), client);
    if (found == m_state->clients.end())
        return ZR_E_NOTFOUND;
    m_state->clients.erase(found);
    for (CZrUser_Notifier &notifier : m_state->notifiers)
        notifier.RemoveClient(client);
    return ZR_OK;
}

bool CZrBasicCommand::Notifier(uint32_t, std::string &, std::string &)
{
    return false;
}

void CZrBasicCommand::NotifiersAdded() {}

bool CZrBasicCommand::Enabled(CZrUser_Message &)
{
    return true;
}

const char *CZrBasicCommand::ArgType(uint32_t)
{
    return nullptr;
}

bool CZrBasicCommand::UserNameText(std::string &)
{
    return false;
}

bool CZrBasicCommand::DescriptionText(std::string &)
{
    return false;
}

void CZrBasicCommand::DoActionA() {}

void CZrBasicCommand::DoExecute(uint32_t) {}

void CZrBasicCommand::AddNotifier(const char *name, const char *args)
{
    CZrUser_Notifier notifier;
    SpawnHostNotifier(name, args, notifier);
    // Clients are attached in NotifyAddClient, not here, so notifiers should be in place before
    // the first client is attached, as they are when added through CreateNotifiers.
    m_state->notifiers.push_back(notifier);
}

void CZrBasicCommand::AddNotifier(const std::string &name, const std::string &args)
{
    AddNotifier(name.c_str(), args.c_str());
}

void CZrBasicCommand::SetArgFlags(uint32_t index, uint32_t flags)
{
    SetFlags(index, flags);
}

CZrUser_Message &CZrBasicCommand::CommandMessage()
{
    return m_state->message;
}

CZrCommandServiceCaller::CZrCommandServiceCaller(void *value, uint32_t flags)
    : m_service(GetGlobalService<vt_IZrCommandService>())
{
    // Throwing here gives CallEntry38 a non-null service, which it uses without a test.
    if (!m_service)
        throw ZrResult(ZR_E_INVALID);
    ThrowIfFailed((*m_service)->Entry37(m_service, value, flags));
}

ZrResult CZrCommandServiceCaller::CallEntry38(void *a, void *b, void *c)
{
    const ZrResult code = (*m_service)->Entry38(m_service, a, b, c);
    // A failure leaves as an exception, so a code that is returned is a success code.
    ThrowIfFailed(code);
    return code;
}
