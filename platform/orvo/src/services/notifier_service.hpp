// The notifier service: the host's own notifier "select.event", and notifiers of module servers.
#pragma once

#include <orvo/host_object.hpp>
#include <orvo/host_services.hpp>

#include <orvo_abi/command.h>

#include <mutex>
#include <string>
#include <vector>

namespace orvo {

// Event flags the host's selection notifier sends: the watched selection changed.
constexpr uint32_t kSelectionChangedEvent = 0x1;

// "select.event": tells its clients when a selection changes. The first word of its argument
// text names the selection type it watches ("item +vd"); no word watches every type.
class SelectionNotifier : public HostObject {
public:
    explicit SelectionNotifier(std::shared_ptr<HostServices> services);
    ~SelectionNotifier() override;

    ZrResult Name(const char **outName);
    ZrResult SetArgs(const char *args);
    ZrResult Args(const char **outArgs);
    ZrResult AddClient(void *client);
    ZrResult RemoveClient(void *client);

    static constexpr const char *kName = "select.event";

private:
    void changed(uint32_t type);

    std::shared_ptr<HostServices> services_;
    int listener_ = 0;
    std::mutex mutex_;
    std::string args_;
    std::string watched_;
    std::vector<void *> clients_;   // IZrCommandEvent faces, held without a reference
    HostFace face_;
};

class NotifierServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    ZrResult SpawnNotifier(const char *server, const char *args, void **outNotifier);

    static const vt_IZrNotifierService table;
};

} // namespace orvo
