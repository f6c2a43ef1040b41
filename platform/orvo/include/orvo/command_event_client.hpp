// A host client of notifiers: the object the host hands to a command's NotifyAddClient, which
// records each command event it receives.
//
//   orvo::CommandEventClient *client = new orvo::CommandEventClient;   // count 1
//   (*cmd)->NotifyAddClient(cmd, -1, client->eventInterface());
//   ... client->events() ...                                      // flags words, in order
//   (*cmd)->NotifyRemoveClient(cmd, client->eventInterface());
//   client->release();                                            // only after the removal
#pragma once

#include <orvo/host_object.hpp>

#include <cstdint>
#include <mutex>
#include <vector>

namespace orvo {

class CommandEventClient : public HostObject {
public:
    CommandEventClient();

    ZrResult Event(uint32_t flags);

    void *eventInterface() { return primaryInterface(); }
    std::vector<uint32_t> events() const;

private:
    mutable std::mutex mutex_;
    std::vector<uint32_t> events_;
    HostFace face_;
};

} // namespace orvo
