/*
 * Makes notifiers by server name and, for the host's own one, carries selection changes to its
 * clients. SpawnNotifier builds a SelectionNotifier for that name and asks the module servers for
 * any other. A SelectionNotifier listens to the shared selection from construction to destruction;
 * a change reaches changed(), which filters by the watched type and sends the event on.
 * CommandEventClient is a client that records the flags it receives.
 */
#include "services/notifier_service.hpp"

#include <orvo/command_event_client.hpp>
#include <orvo/host_adapter.hpp>
#include <orvo/interface_ref.hpp>

#include <algorithm>

ORVO_HOST_TABLE(IZrCommandEvent)
ORVO_HOST_TABLE(IZrNotifier)
ORVO_HOST_TABLE(IZrNotifierService)

namespace orvo {
namespace {

constexpr vt_IZrCommandEvent kEventTable = hostTable_IZrCommandEvent<CommandEventClient>();
constexpr vt_IZrNotifier kSelectionNotifierTable = hostTable_IZrNotifier<SelectionNotifier>();

} // namespace

CommandEventClient::CommandEventClient()
{
    addFace(IID_IZrCommandEvent, face_, &kEventTable, this);
}

ZrResult CommandEventClient::Event(uint32_t flags)
{
    std::lock_guard lock(mutex_);
    events_.push_back(flags);
    return ZR_OK;
}

std::vector<uint32_t> CommandEventClient::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

SelectionNotifier::SelectionNotifier(std::shared_ptr<HostServices> services) : services_(std::move(services))
{
    addFace(IID_IZrNotifier, face_, &kSelectionNotifierTable, this);
    listener_ = services_->selection.addListener([this](uint32_t type) { changed(type); });
}

SelectionNotifier::~SelectionNotifier()
{
    // The listener captured this, so it must be gone before the members are.
    services_->selection.removeListener(listener_);
}

ZrResult SelectionNotifier::Name(const char **outName)
{
    if (!outName)
        return ZR_E_INVALID;
    *outName = kName;
    return ZR_OK;
}

ZrResult SelectionNotifier::SetArgs(const char *args)
{
    std::lock_guard lock(mutex_);
    args_ = args ? args : "";
    const auto start = args_.find_first_not_of(' ');
    // Takes the first word: in "item +vd" the word starts at 0 and the next space is at 4, so
    // "item" is kept. With no later space the count runs past the end and substr stops there.
    watched_ = start == std::string::npos ? "" : args_.substr(start, args_.find(' ', start) - start);
    return ZR_OK;
}

ZrResult SelectionNotifier::Args(const char **outArgs)
{
    if (!outArgs)
        return ZR_E_INVALID;
    // The caller gets a pointer into args_, good until the next SetArgs or the notifier's end.
    std::lock_guard lock(mutex_);
    *outArgs = args_.c_str();
    return ZR_OK;
}

ZrResult SelectionNotifier::AddClient(void *client)
{
    InterfaceRef event = InterfaceRef::retain(client).query(IID_IZrCommandEvent);
    if (!event)
        return client ? ZR_E_NOINTERFACE : ZR_E_INVALID;
    std::lock_guard lock(mutex_);
    clients_.push_back(event.get());   // the host keeps the client alive until it is removed
    return ZR_OK;
}

ZrResult SelectionNotifier::RemoveClient(void *client)
{
    InterfaceRef event = InterfaceRef::retain(client).query(IID_IZrCommandEvent);
    std::lock_guard lock(mutex_);
    // Matches by event face pointer, so a client must answer each query with the same face. One
    // added twice needs two removals.
    auto it = std::find(clients_.begin(), clients_.end(), event.get());
    if (!event || it == clients_.end())
        return ZR_E_NOTFOUND;
    clients_.erase(it);
    return ZR_OK;
}

void SelectionNotifier::changed(uint32_t type)
{
    // The list is copied so that events go out with mutex_ free; a client may then add or remove
    // clients from inside its Event.
    std::vector<void *> clients;
    {
        std::lock_guard lock(mutex_);
        if (!watched_.empty()) {
            // A watched name the selection does not know matches no type, so nothing is sent.
            const auto info = services_->selection.typeByName(watched_);
            if (!info || info->code != type)
                return;
        }
        clients = clients_;
    }
    for (void *client : clients) {
        auto **event = static_cast<vt_IZrCommandEvent **>(client);
        (*event)->Event(event, kSelectionChangedEvent);
    }
}

const vt_IZrNotifierService NotifierServiceImpl::table = hostTable_IZrNotifierService<NotifierServiceImpl>();

ZrResult NotifierServiceImpl::SpawnNotifier(const char *server, const char *args, void **outNotifier)
{
    if (!server || !outNotifier)
        return ZR_E_INVALID;
    *outNotifier = nullptr;
    InterfaceRef notifier;
    if (std::string_view(server) == SelectionNotifier::kName) {
        notifier = InterfaceRef::adopt((new SelectionNotifier(services_))->primaryInterface());
    } else {
        void *made = nullptr;
        const ZrResult rc = services_->servers.generate(server, IID_IZrNotifier, &made);
        if (ZR_FAILED(rc))
            return rc;
        notifier = InterfaceRef::adopt(made);
    }
    auto **n = notifier.as<vt_IZrNotifier>();
    const ZrResult rc = (*n)->SetArgs(n, args ? args : "");
    if (ZR_FAILED(rc) && rc != ZR_E_NOTIMPL)   // a notifier without arguments takes none
        return rc;
    *outNotifier = notifier.get();
    // The local reference ends on return, so the caller needs one of its own. On the failing path
    // above, that same release lets the notifier go.
    ZrAddRef(*outNotifier);
    return ZR_OK;
}

} // namespace orvo
