#include "services/log_service.hpp"

#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrLog)
ORVO_HOST_TABLE(IZrLogEntry)
ORVO_HOST_TABLE(IZrLogService)

namespace orvo {
namespace {

constexpr vt_IZrLog kLogTable = hostTable_IZrLog<HostLog>();
constexpr vt_IZrLogEntry kEntryTable = hostTable_IZrLogEntry<HostLogEntry>();

} // namespace

const vt_IZrLogService LogServiceImpl::table = hostTable_IZrLogService<LogServiceImpl>();

HostLogEntry::HostLogEntry(std::shared_ptr<HostServices> services, std::shared_ptr<LogEntry> entry)
    : services_(std::move(services)), entry_(std::move(entry))
{
    addFace(IID_IZrLogEntry, face_, &kEntryTable, this);
}

std::shared_ptr<LogEntry> HostLogEntry::entryOf(void *iface)
{
    const HostLogEntry *entry = implIfTable<HostLogEntry>(iface, &kEntryTable);
    return entry ? entry->entry_ : nullptr;
}

ZrResult HostLogEntry::AddEntry(void *child)
{
    auto node = entryOf(child);
    return node ? services_->log.nest(entry_, node) : ZR_E_INVALID;
}

HostLog::HostLog(std::shared_ptr<HostServices> services, std::string subsystem)
    : services_(std::move(services)), subsystem_(std::move(subsystem))
{
    addFace(IID_IZrLog, face_, &kLogTable, this);
}

ZrResult HostLog::AddEntry(void *entry)
{
    auto node = HostLogEntry::entryOf(entry);
    return node ? services_->log.append(subsystem_, node) : ZR_E_INVALID;
}

ZrResult LogServiceImpl::SubSystemLookup(const char *subsystem, void **outLog)
{
    if (!subsystem || !outLog)
        return ZR_E_INVALID;
    *outLog = nullptr;
    if (!services_->log.hasSubsystem(subsystem))
        return ZR_E_NOTFOUND;
    *outLog = (new HostLog(services_, subsystem))->primaryInterface();
    return ZR_OK;
}

ZrResult LogServiceImpl::NewEntry(ZrResult kind, const char *text, void **outEntry)
{
    if (!text || !outEntry)
        return ZR_E_INVALID;
    *outEntry = (new HostLogEntry(services_, LogStore::newEntry(kind, text)))->primaryInterface();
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
