/*
 * Gives a command access by name to its arguments, and to its messages, query answers and
 * notifiers, through the private record m_pv. The typed readers and setters turn an argument name
 * into a position with Index before they touch the argument store. Setup problems leave as thrown
 * ZrResult values, while the QueryEntry calls return the host's code once NeedArray has passed.
 * OwnMessage makes the command's own message on first use, and Fail prefers the host's message
 * when one is set.
 */
#include <zrsdk/dynamic_attributes.hpp>
#include <zrsdk/global_cache.hpp>

#include "meta_command_record.hpp"

// The message is allocated on the first call and reused afterwards. A missing service, a failed
// allocation and a pointer that TakeFrom refuses all end in ZR_E_FAILED, so callers need no check
// of their own.
CZrUser_Message &OwnMessage(pv_Command &command)
{
    if (!command.message.IsSet()) {
        auto *service = GetGlobalService<vt_IZrMessageService>();
        void *made = nullptr;
        if (!service || ZR_FAILED((*service)->Allocate(service, &made)) || !command.message.TakeFrom(made))
            throw ZrResult(ZR_E_FAILED);
    }
    return command.message;
}

CZrCommand::CZrCommand() : m_pv(new pv_Command) {}

CZrCommand::~CZrCommand()
{
    delete m_pv;
}

uint32_t CZrCommand::ExecFlags() const
{
    return m_pv->execFlags;
}

// Either bit is enough: flags of 0x800 or 0x900 pass, 0x200 does not. With insist set, a miss
// throws, so false comes back only to callers that did not insist.
bool CZrCommand::TestExecFlags(bool insist)
{
    if (m_pv->execFlags & (0x100 | 0x800))
        return true;
    if (insist) {
        // Called for its side effect: the command has a message object before the exception
        // leaves. If none can be made, ZR_E_FAILED is thrown from here instead.
        OwnMessage(*m_pv);
        throw ZrResult(ZR_E_CMD_EXECFLAGS);
    }
    return false;
}

CZrDynamicAttributes *CZrCommand::Arguments() const
{
    return m_pv->arguments;
}

CZrUser_Message &CZrCommand::Message()
{
    return OwnMessage(*m_pv);
}

CZrUser_Message &CZrCommand::HostMessage()
{
    return m_pv->hostMessage;
}

// Without a server there is neither a description nor a store to read.
uint32_t CZrCommand::Index(const char *name) const
{
    if (!m_pv->meta || !m_pv->arguments)
        throw ZrResult(ZR_E_OUTOFRANGE);
    return static_cast<uint32_t>(m_pv->meta->desc.IndexByName(name));
}

// The result tells whether the argument is set, not whether the read worked; out is written either
// way.
bool CZrCommand::ReadInt(const char *name, int32_t &out, int32_t fallback)
{
    const uint32_t index = Index(name);
    out = m_pv->arguments->IntValue(index, fallback);
    return m_pv->arguments->IsSet(index);
}

bool CZrCommand::ReadFloat(const char *name, double &out, double fallback)
{
    const uint32_t index = Index(name);
    out = m_pv->arguments->FloatValue(index, fallback);
    return m_pv->arguments->IsSet(index);
}

// Index throws when meta or arguments is missing, before StringValue is entered, so the null
// pointer is not used.
bool CZrCommand::ReadString(const char *name, std::string &out, const char *fallback)
{
    return m_pv->arguments->StringValue(Index(name), out, fallback);
}

bool CZrCommand::ReadObject(const char *name, CZrLocalizedObject &out)
{
    return m_pv->arguments->ObjectValue(Index(name), out);
}

ZrResult CZrCommand::SetInt(const char *name, int32_t value)
{
    const ZrResult code = m_pv->arguments->SetInt(Index(name), value);
    ThrowIfFailed(code);
    return code;
}

ZrResult CZrCommand::SetFloat(const char *name, double value)
{
    const ZrResult code = m_pv->arguments->SetFloat(Index(name), value);
    ThrowIfFailed(code);
    return code;
}

ZrResult CZrCommand::SetString(const char *name, const char *text)
{
    const ZrResult code = m_pv->arguments->SetString(Index(name), text);
    ThrowIfFailed(code);
    return code;
}

ZrResult CZrCommand::SetString(const char *name, const std::string &text)
{
    return SetString(name, text.c_str());
}

// A missing description or store gives ZR_E_NOOBJECT here, where the named readers give
// ZR_E_OUTOFRANGE. The structure is untyped, so its layout has to match what the description
// writes.
void CZrCommand::ReadArgs(void *structure)
{
    if (!m_pv->meta || !m_pv->arguments)
        throw ZrResult(ZR_E_NOOBJECT);
    m_pv->meta->desc.ReadArguments(*m_pv->arguments, structure);
}

void CZrCommand::ReadSetFlags(void *structure)
{
    if (!m_pv->meta || !m_pv->arguments)
        throw ZrResult(ZR_E_NOOBJECT);
    m_pv->meta->desc.ReadArgumentSetFlags(*m_pv->arguments, structure);
}

// Does not return: code is thrown even without a message name. Making the own message can itself
// throw ZR_E_FAILED, which then replaces code.
void CZrCommand::Fail(ZrResult code, const char *messageName)
{
    if (messageName) {
        CZrUser_Message &target = m_pv->hostMessage.IsSet() ? m_pv->hostMessage : OwnMessage(*m_pv);
        target.SetMessage(m_pv->meta ? m_pv->meta->name : "", messageName, 0);
    }
    throw code;
}

namespace {

// Outside Query there is no value array to answer.
void NeedArray(const CZrUser_ValueArray &array)
{
    if (!array.IsSet())
        throw ZrResult(ZR_E_NOOBJECT);
}

} // namespace

// Without a query array this throws before value is cleared. After that, a failing AddValue leaves
// value empty, so no earlier object can be mistaken for the new entry.
ZrResult CZrCommand::QueryEntry6(CZrLocalizedObject &value)
{
    NeedArray(m_pv->query);
    value.Clear();
    void *raw = nullptr;
    const ZrResult code = m_pv->query.AddValue(&raw);
    if (ZR_FAILED(code))
        return code;
    return value.TakeFrom(raw) ? ZR_OK : ZR_E_NOOBJECT;
}

ZrResult CZrCommand::QueryEntry7(int32_t value)
{
    NeedArray(m_pv->query);
    return m_pv->query.AddInt(value);
}

ZrResult CZrCommand::QueryEntry8(double value)
{
    NeedArray(m_pv->query);
    return m_pv->query.AddFloat(value);
}

ZrResult CZrCommand::QueryEntry9(void *value)
{
    NeedArray(m_pv->query);
    return m_pv->query.AddObject(value);
}

ZrResult CZrCommand::QueryEntry10(const char *text)
{
    NeedArray(m_pv->query);
    return m_pv->query.AddString(text);
}

ZrResult CZrCommand::QueryEntry10(const std::string &text)
{
    return QueryEntry10(text.c_str());
}

// Notifiers are accepted only while phase is -1; in another phase the call throws and the list
// stays as it was.
void CZrCommand::AddNotifier(const char *name, const char *args)
{
    if (m_pv->phase != -1)
        throw ZrResult(ZR_E_FAILED);
    m_pv->notifiers.AddNotifier(name, args);
}

void CZrCommand::AddNotifier(const std::string &name, const std::string &args)
{
    AddNotifier(name.c_str(), args.c_str());
}
