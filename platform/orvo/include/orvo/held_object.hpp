// One module object the host keeps for later calls, such as the options for the next loads.
//
//   services.loaderOptions.hold(options);   // adds the host's own reference
//   void *now = services.loaderOptions.peek();
//   services.loaderOptions.clear();         // before the module that made it goes
#pragma once

#include <orvo/interface_ref.hpp>

#include <mutex>

namespace orvo {

class HeldObject {
public:
    // Replaces what is held (null holds nothing).
    void hold(void *iface)
    {
        InterfaceRef next = InterfaceRef::retain(iface);
        std::lock_guard lock(mutex_);
        std::swap(ref_, next);   // the old reference goes after the lock
    }
    // The held pointer without a reference for the caller.
    void *peek() const
    {
        std::lock_guard lock(mutex_);
        return ref_.get();
    }
    void clear() { hold(nullptr); }

private:
    mutable std::mutex mutex_;
    InterfaceRef ref_;
};

} // namespace orvo
