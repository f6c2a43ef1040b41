/*
 * Gives host objects their reference count and interface lookup. A constructor links its faces
 * with addFace, queryInterface walks that chain and adds a reference for the caller, and release
 * calls lastReleased when the count reaches zero.
 */
#include <orvo/host_object.hpp>

namespace orvo {
namespace {

std::atomic<std::int64_t> g_liveObjects{0};

// queryInterface answers this id, like a null one, with the first face.
constexpr ZrGuid kAnyInterface{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0xC4}};

} // namespace

HostObject::HostObject()
{
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}

HostObject::~HostObject()
{
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

std::int64_t HostObject::liveCount()
{
    return g_liveObjects.load(std::memory_order_relaxed);
}

std::uint32_t HostObject::addRef()
{
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t HostObject::release()
{
    // Release and acquire ordering lets the thread that drops the last reference see what the
    // others wrote before letting go.
    const std::uint32_t count = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        lastReleased();
    return count;
}

ZrResult HostObject::queryInterface(const ZrGuid *iid, void **out)
{
    if (!out)
        return ZR_E_INVALID;
    *out = nullptr;
    if (!firstFace_)
        return ZR_E_NOINTERFACE;
    HostFace *found = nullptr;
    if (!iid || ZrGuidEqual(iid, &kAnyInterface)) {
        found = firstFace_;
    } else {
        for (HostFace *face = firstFace_; face; face = face->next)
            if (ZrGuidEqual(iid, face->iid)) {
                found = face;
                break;
            }
    }
    if (!found)
        return ZR_E_NOINTERFACE;
    addRef();
    *out = found;
    return ZR_OK;
}

// Link faces before the object is shared, since the chain has no lock. Only the address of iid is
// kept, so the id must outlive the object.
void HostObject::addFace(const ZrGuid &iid, HostFace &face, const void *table, void *impl)
{
    face.table = table;
    face.owner = this;
    face.impl = impl;
    face.iid = &iid;
    face.next = nullptr;
    (lastFace_ ? lastFace_->next : firstFace_) = &face;
    lastFace_ = &face;
}

} // namespace orvo
