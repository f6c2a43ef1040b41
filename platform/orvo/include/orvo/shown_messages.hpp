// Messages modules showed to the user, with the text the host's tables gave them, in order.
//
//   for (const auto &m : services.shown.take()) std::cerr << m.text << '\n';
#pragma once

#include <orvo_abi/result.h>

#include <mutex>
#include <string>
#include <vector>

namespace orvo {

struct ShownMessage {
    ZrResult code = ZR_OK;
    std::string text;
};

class ShownMessages {
public:
    void add(ShownMessage message)
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }
    std::vector<ShownMessage> all() const
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<ShownMessage> take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(messages_, {});
    }

private:
    mutable std::mutex mutex_;
    std::vector<ShownMessage> messages_;
};

} // namespace orvo
