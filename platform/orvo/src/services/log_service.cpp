/*
 * Gives out logs by subsystem name and entries that can be nested, while the store in the shared
 * services holds the content. NewEntry makes an entry in the store and returns a pooled face
 * carrying its id; HostLog::AddEntry then appends it to a subsystem, or an entry's own AddEntry
 * nests another under it. Both ways go through entryOf, which turns the interface pointer back
 * into an id and refuses pointers it does not know.
 */
#include "services/log_service.hpp"

#include <orvo/host_adapter.hpp>

#include <new>

ORVO_HOST_TABLE(IZrLog)
ORVO_HOST_TABLE(IZrLogService)

namespace orvo {
namespace {

constexpr vt_IZrLog kLogTable = hostTable_IZrLog<HostLog>();

// Log entries are pooled faces, not host objects, so their table is written out here.
ZrResult entryQueryInterface(vt_IZrLogEntry **self, const ZrGuid *iid, void **out)
{
    if (!out)
        return ZR_E_INVALID;
    *out = nullptr;
    if (!ZrGuidIsAny(iid) && !ZrGuidEqual(iid, &IID_IZrLogEntry))
        return ZR_E_NOINTERFACE;
    // The casts here and below hold because the interface pointer is the address of the pooled
    // face itself.
    LogEntryFaces::addRef(reinterpret_cast<LogEntryFace *>(self));
    *out = self;
    return ZR_OK;
}

int32_t entryAddRef(vt_IZrLogEntry **self)
{
    return static_cast<int32_t>(LogEntryFaces::addRef(reinterpret_cast<LogEntryFace *>(self)));
}

int32_t entryRelease(vt_IZrLogEntry **self)
{
    return static_cast<int32_t>(LogEntryFaces::release(reinterpret_cast<LogEntryFace *>(self)));
}

// Declared ahead because kEntryTable needs its address, while its body needs kEntryTable through
// entryOf.
ZrResult entryAddEntry(vt_IZrLogEntry **self, void *child);

constexpr vt_IZrLogEntry kEntryTable{entryQueryInterface, entryAddRef, entryRelease, entryAddEntry};

// The entry behind an IZrLogEntry pointer of these services; kNoLogEntry for anything else.
LogEntryId entryOf(void *iface, const HostServices &services)
{
    // An id counts only in the log it came from, so a face of other services is refused even when
    // its table matches.
    const LogEntryFace *face = LogEntryFaces::faceOf(iface, &kEntryTable);
    return face && face->services == &services ? face->entry : kNoLogEntry;
}

ZrResult entryAddEntry(vt_IZrLogEntry **self, void *child)
{
    // This table is written by hand, so the catch here is what keeps exceptions from crossing into
    // the caller.
    try {
        const auto *face = reinterpret_cast<LogEntryFace *>(self);
        const LogEntryId node = entryOf(child, *face->services);
        return node == kNoLogEntry ? ZR_E_INVALID : face->services->log.nest(face->entry, node);
    } catch (...) {
        return ZR_E_FAILED;
    }
}

} // namespace

const vt_IZrLogService LogServiceImpl::table = hostTable_IZrLogService<LogServiceImpl>();

HostLog::HostLog(std::shared_ptr<HostServices> services, std::string subsystem)
    : services_(std::move(services)), subsystem_(std::move(subsystem))
{
    addFace(IID_IZrLog, face_, &kLogTable, this);
}

ZrResult HostLog::AddEntry(void *entry)
{
    const LogEntryId node = entryOf(entry, *services_);
    return node == kNoLogEntry ? ZR_E_INVALID : services_->log.append(subsystem_, node);
}

ZrResult LogServiceImpl::SubSystemLookup(const char *subsystem, void **outLog)
{
    if (!subsystem || !outLog)
        return ZR_E_INVALID;
    *outLog = nullptr;
    // An unknown name does not create a subsystem: the caller gets ZR_E_NOTFOUND and a null log.
    if (!services_->log.hasSubsystem(subsystem))
        return ZR_E_NOTFOUND;
    *outLog = (new HostLog(services_, subsystem))->primaryInterface();
    return ZR_OK;
}

ZrResult LogServiceImpl::NewEntry(ZrResult kind, const char *text, void **outEntry)
{
    if (!text || !outEntry)
        return ZR_E_INVALID;
    *outEntry = services_->log.newEntry(kind, text, [this](LogEntryId entry) {
        return services_->logFaces.take(&kEntryTable, entry, services_);
    });
    return ZR_OK;
}

} // namespace orvo

namespace orvo {

ZrResult LogServiceImpl::WriteLine(int32_t, const char *text)
{
    if (!text)
        return ZR_E_INVALID;
    services_->log.writeLine(text);
    return ZR_OK;
}

} // namespace orvo
