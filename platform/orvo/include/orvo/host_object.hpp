// The base of every object the host hands to modules: one reference count for the
// object, one face per interface it answers, and a count of live objects for tests.
//
//   class HostLog : public orvo::HostObject {
//   public:
//       HostLog() { addFace(IID_IZrLog, logFace_, &kLogTable, this); }
//   private:
//       orvo::HostFace logFace_;
//   };
//   auto *log = new HostLog;          // count 1, owned by the caller
//   log->release();                   // deleted
//   orvo::HostObject::liveCount();    // 0 again
//
// An interface pointer handed out points at a HostFace, whose first word is the table.
// QueryInterface answers the same face every time for the same identifier; the
// any-interface identifier and a null one answer the first face added.
#pragma once

#include <orvo_abi/guid.h>
#include <orvo_abi/result.h>

#include <atomic>
#include <cstdint>

namespace orvo {

class HostObject;

struct HostFace {
    const void *table = nullptr;   // must stay first: the module calls through it
    HostObject *owner = nullptr;
    void *impl = nullptr;          // the object the table's entries call
    // The owner's faces form a list through the faces themselves: an object with faces
    // costs no allocation beyond its own.
    const ZrGuid *iid = nullptr;
    HostFace *next = nullptr;
};

class HostObject {
public:
    HostObject(const HostObject &) = delete;
    HostObject &operator=(const HostObject &) = delete;

    std::uint32_t addRef();
    // Deletes the object when the count reaches 0; answers the new count.
    std::uint32_t release();
    ZrResult queryInterface(const ZrGuid *iid, void **out);

    // Objects made and not yet deleted, over the whole process.
    static std::int64_t liveCount();

    // The owner behind an interface pointer the host handed out.
    static HostObject *fromInterface(void *iface) { return static_cast<HostFace *>(iface)->owner; }
    template <typename Impl>
    static Impl *implOf(void *iface)
    {
        return static_cast<Impl *>(static_cast<HostFace *>(iface)->impl);
    }

    // The impl behind an interface pointer a module passes in, when that pointer is a face
    // with the given table; null for anything else (a module's own object, another face).
    template <typename Impl>
    static Impl *implIfTable(void *iface, const void *table)
    {
        if (!iface || static_cast<HostFace *>(iface)->table != table)
            return nullptr;
        return implOf<Impl>(iface);
    }

    // The first face's interface pointer, without adding a reference: how a new object
    // (count 1) is handed out.
    void *primaryInterface() { return firstFace_; }

protected:
    HostObject();
    virtual ~HostObject();

    // Faces are added in the constructor; the first one answers the any-interface identifier.
    void addFace(const ZrGuid &iid, HostFace &face, const void *table, void *impl);

    // Runs when the count reaches 0; an object in storage of its owner's gives it back there.
    virtual void lastReleased() { delete this; }

private:
    std::atomic<std::uint32_t> refs_{1};
    HostFace *firstFace_ = nullptr;
    HostFace *lastFace_ = nullptr;
};

} // namespace orvo
