/*
 * Presents a user command to the host. Each impl_Command_Server joins one CZrCommand with its own
 * argument store, while the record owned by the core holds what all instances share: flags, tags,
 * notifier names and the argument description. Host calls enter through the instance and go on to
 * the user command or to the description. Messages carry the outcome back, above all for the
 * actions, which have no return value.
 */
#include <zrsdk/dynamic_arguments.hpp>
#include <zrsdk/global_cache.hpp>
#include <zrsdk/impl_bases.hpp>

#include "meta_command_record.hpp"
#include "meta_tags.hpp"

#include <memory>

// One host instance of a described command: the host's faces over a user command.
class impl_Command_Server : public CZrImpl_Command, public CZrDynamicArguments, public CZrImpl_TagDescription {
public:
    explicit impl_Command_Server(pv_Meta_Command *meta) : m_meta(meta)
    {
        // The instance then has no user command. It still answers flags and tags, while calls that
        // go through User throw ZR_E_NOOBJECT.
        if (IsSpawnSuppressed())
            return;
        m_user.reset(meta->core->NewUserObject());
        if (!m_user)
            return;
        // The command reaches the shared record and this argument store through these two links,
        // so they are set before SetupArguments runs its code.
        m_user->m_pv->meta = meta;
        m_user->m_pv->arguments = this;
        // The first instance lets its command fill the shared description; later ones find it
        // filled. Without the flag each new instance would describe the arguments again.
        if (meta->argumentsPending) {
            m_user->SetupArguments(meta->desc);
            meta->argumentsPending = false;
        }
        // Done for each instance, since the argument store belongs to the instance and not to the
        // record.
        meta->desc.SetupArguments(*this);
    }

    using CZrDynamicArguments::Flags;

    // IZrCommand.
    ZrResult UserName(const char **out) override { return Text(User().UserName(), out); }
    ZrResult Description(const char **out) override { return Text(User().Description(), out); }
    ZrResult Flags(uint32_t *out) override
    {
        *out = m_meta->flags;
        return ZR_OK;
    }
    ZrResult Message(void **out) override { return OwnMessage(*User().m_pv).GetReference(out); }

    ZrResult Enable(void *message) override
    {
        pv_Command &user = *User().m_pv;
        // The host's message is held for this call only. Forget clears it on each way out,
        // exceptions included, but after the return value is worked out, so Disabled can still
        // write to it.
        user.hostMessage.SetFrom(message);
        struct Forget {
            CZrUser_Message &held;
            ~Forget() { held.Clear(); }
        } forget{user.hostMessage};
        // Wipes the code of an earlier run, so the command's own message does not report an old
        // failure.
        OwnMessage(user).SetCode(ZR_OK);
        if (User().Enabled())
            return ZR_OK;
        return Disabled();
    }

    void ActionA() override { Run([](CZrCommand &c) { c.FirstAction(); }); }
    void ActionB() override { Run([](CZrCommand &c) { c.SecondAction(); }); }
    void Execute(uint32_t flags) override
    {
        // Stored first so that the command can read the flags while it executes.
        User().m_pv->execFlags = flags;
        Run([](CZrCommand &c) { c.Execute(); });
    }

    ZrResult ArgFlags(uint32_t index, uint32_t *out) override
    {
        *out = CZrDynamicArguments::Flags(index);
        return ZR_OK;
    }
    // The class name in front of the inner call matters: without it this wrapper would call itself
    // instead of the argument store.
    ZrResult ArgClear(uint32_t index) override
    {
        CZrDynamicArguments::ArgClear(index);
        return ZR_OK;
    }
    ZrResult ArgResetAll() override
    {
        CZrDynamicArguments::ArgResetAll();
        return ZR_OK;
    }
    ZrResult ArgSetTypes() override
    {
        CZrDynamicArguments::ArgSetTypes();
        return ZR_OK;
    }

    // The host's value array is lent to the command for this one query and let go on return or
    // exception.
    ZrResult Query(uint32_t index, void *values) override
    {
        pv_Command &user = *User().m_pv;
        user.query.SetFrom(values);
        struct Forget {
            CZrUser_ValueArray &held;
            ~Forget() { held.Clear(); }
        } forget{user.query};
        m_meta->desc.ArgumentQuery(index, User());
        return ZR_OK;
    }

    ZrResult DialogInit() override { return m_meta->desc.ApplyArgumentDefaults(*this); }

    ZrResult ArgEnable(uint32_t index) override
    {
        // Outside Enable no host message is held, so a refusal is noted in the command's own
        // message.
        return m_meta->desc.ArgumentEnabled(index, User()) ? ZR_OK : Disabled();
    }

    // The described notifiers are made for the first client, an argument's with the first
    // client that names one; clients join every notifier made.
    ZrResult NotifyAddClient(int32_t argument, void *client) override
    {
        pv_Command &user = *User().m_pv;
        // Phase runs from -2 (nothing made) to -1 (described notifiers made) to an argument index.
        // A first client naming argument 2 takes it through all three. A later client passing -1
        // simply joins, but one that names an argument is refused with ZR_E_FAILED.
        if (user.phase == -2) {
            // Names and argument texts alternate in the list, hence the step of two.
            for (size_t i = 0; i + 1 < m_meta->notifiers.size(); i += 2)
                user.notifiers.AddNotifier(m_meta->notifiers[i], m_meta->notifiers[i + 1]);
            user.phase = -1;
            User().NotifiersReady();
        }
        if (argument != -1) {
            if (user.phase != -1)
                throw ZrResult(ZR_E_FAILED);
            user.phase = argument;
            user.notifiers.AddArgumentNotifiers(*this, static_cast<uint32_t>(argument));
        }
        user.notifiers.AddClient(client);
        return ZR_OK;
    }

    ZrResult NotifyRemoveClient(void *client) override
    {
        User().m_pv->notifiers.RemoveClient(client);
        return ZR_OK;
    }

    // The argument store asks the description.
    void FillUIHints(uint32_t index, CZrUser_UIHints &hints) override
    {
        // The store's questions get no answer instead of an exception when there is no user
        // command.
        if (m_user)
            m_meta->desc.ArgumentHints(index, hints, *m_user);
    }
    const char *ArgType(uint32_t index) override
    {
        return m_user ? m_meta->desc.ArgumentType(index, *m_user) : nullptr;
    }
    CZrDynamicUIValue *UIValue(uint32_t index) override
    {
        return m_user ? m_meta->desc.ArgumentValueHints(index, *m_user) : nullptr;
    }

    // IZrTagDescription.
    uint32_t TagCount() override { return MetaTagCount(m_meta->tags); }
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override
    {
        return DescribeMetaTag(m_meta->tags, index, out);
    }

private:
    // With spawning suppressed there is no user command to answer.
    CZrCommand &User()
    {
        if (!m_user)
            throw ZrResult(ZR_E_NOOBJECT);
        return *m_user;
    }

    ZrResult Text(const char *text, const char **out)
    {
        // A null text means the command does not supply it. Otherwise the bare pointer is passed
        // on, so the command must keep the string alive after the call.
        if (!text)
            return ZR_E_NOTIMPL;
        *out = text;
        return ZR_OK;
    }

    // The host's message of the running Enable, else the command's own, says why.
    ZrResult Disabled()
    {
        pv_Command &user = *User().m_pv;
        CZrUser_Message &message = user.hostMessage.IsSet() ? user.hostMessage : OwnMessage(user);
        message.SetCode(ZR_E_CMD_DISABLED);
        return ZR_E_CMD_DISABLED;
    }

    template <class Action>
    void Run(Action &&action)
    {
        // The host's action calls return nothing, so a thrown ZrResult is turned into the code of
        // the command's message. The code starts as ZR_OK, and exceptions of other types are not
        // caught here.
        CZrCommand &user = User();
        CZrUser_Message &message = OwnMessage(*user.m_pv);
        message.SetCode(ZR_OK);
        try {
            action(user);
        } catch (ZrResult code) {
            message.SetCode(code);
        }
    }

    pv_Meta_Command *m_meta;
    std::unique_ptr<CZrCommand> m_user;
};

CZrMeta_Command_Core::CZrMeta_Command_Core(const char *name) : m_pv(new pv_Meta_Command)
{
    SetType("server");
    SetName(name);
    SetGuid(&IID_IZrCommand);
    m_pv->tags = &Tags();
    m_pv->core = this;
    // Kept as a pointer here, so the name must outlive the core.
    m_pv->name = name;
}

CZrMeta_Command_Core::~CZrMeta_Command_Core()
{
    // Frees the built objects along with the record. Server instances point into both, so none may
    // be in use by now.
    delete m_pv;
}

void CZrMeta_Command_Core::AddNotifier(const char *name, const char *args)
{
    // Both halves are added on each call, even for null arguments, which keeps the list in pairs
    // for NotifyAddClient.
    m_pv->notifiers.emplace_back(name);
    m_pv->notifiers.emplace_back(args ? args : "");
}

void CZrMeta_Command_Core::AddFlags(uint32_t bits)
{
    m_pv->flags |= bits;
}

uint32_t CZrMeta_Command_Core::CommandFlags() const
{
    return m_pv->flags;
}

// Each call builds a further object. The record keeps them all until the core goes, and since it
// holds them by pointer, growth of the list does not move those already returned.
CZrGenericPolymorph *CZrMeta_Command_Core::GetObject()
{
    auto polymorph = std::make_unique<CZrMetagenPolymorph<impl_Command_Server, pv_Meta_Command>>(m_pv);
    polymorph->AddFace<CZrImpl_Command>()
        .AddFace<CZrImpl_Attributes>()
        .AddFace<CZrImpl_AttributesUI>()
        .AddFace<CZrImpl_TagDescription>();
    m_pv->built.push_back(std::move(polymorph));
    return m_pv->built.back().get();
}
