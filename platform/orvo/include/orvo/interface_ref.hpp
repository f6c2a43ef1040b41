// One reference to an interface pointer, released when the holder goes.
//
//   auto module = orvo::InterfaceRef::adopt(create());        // takes the caller's reference
//   auto again  = orvo::InterfaceRef::retain(module.get());   // adds one of its own
//   auto tags   = module.query(IID_IZrTagDescription);        // empty when refused
//
// There is no implicit conversion from a raw pointer: ownership is said at each use.
#pragma once

#include <orvo_abi/interface.h>

#include <utility>

namespace orvo {

class InterfaceRef {
public:
    InterfaceRef() = default;
    static InterfaceRef adopt(void *iface) { return InterfaceRef(iface); }
    static InterfaceRef retain(void *iface)
    {
        if (iface)
            ZrAddRef(iface);
        return InterfaceRef(iface);
    }

    InterfaceRef(InterfaceRef &&other) noexcept : iface_(std::exchange(other.iface_, nullptr)) {}
    InterfaceRef &operator=(InterfaceRef &&other) noexcept
    {
        if (this != &other) {
            reset();
            iface_ = std::exchange(other.iface_, nullptr);
        }
        return *this;
    }
    InterfaceRef(const InterfaceRef &) = delete;
    InterfaceRef &operator=(const InterfaceRef &) = delete;
    ~InterfaceRef() { reset(); }

    void reset()
    {
        if (void *iface = std::exchange(iface_, nullptr))
            ZrRelease(iface);
    }

    InterfaceRef query(const ZrGuid &iid) const
    {
        void *out = nullptr;
        if (!iface_ || ZR_FAILED(ZrQueryInterface(iface_, &iid, &out)))
            return {};
        return adopt(out);
    }

    void *get() const { return iface_; }
    template <typename VT>
    VT **as() const
    {
        return static_cast<VT **>(iface_);
    }
    explicit operator bool() const { return iface_ != nullptr; }

private:
    explicit InterfaceRef(void *iface) : iface_(iface) {}
    void *iface_ = nullptr;
};

} // namespace orvo
