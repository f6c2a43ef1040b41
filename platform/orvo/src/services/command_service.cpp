/*
 * Lets modules create commands from a command string and query a command's arguments. Both calls
 * check their pointers, null the output and, on success, hand the caller a reference of its own.
 * Creation goes through CommandRunner, whose command exceptions are logged and turned into result
 * codes.
 */
#include "services/command_service.hpp"

#include "services/value_service.hpp"

#include <orvo/command_runner.hpp>
#include <orvo/host_adapter.hpp>

ORVO_HOST_TABLE(IZrCommandService)

namespace orvo {

const vt_IZrCommandService CommandServiceImpl::table = hostTable_IZrCommandService<CommandServiceImpl>();

ZrResult CommandServiceImpl::SpawnCommand(void *, const char *command, void **outCommand)
{
    if (!command || !outCommand)
        return ZR_E_INVALID;
    *outCommand = nullptr;
    try {
        InterfaceRef made = CommandRunner(*services_).spawn(command);
        *outCommand = made.get();
        // The local holder drops its reference on return, so the caller needs one of its own.
        ZrAddRef(*outCommand);
        return ZR_OK;
    } catch (const CommandError &e) {
        services_->log.append(LogStore::kEventSubsystem, ZR_LOG_ERROR, e.what());
        // A CommandError brings its own code, while a malformed command line is reported as
        // ZR_E_INVALID.
        return e.code();
    } catch (const CommandLineError &e) {
        services_->log.append(LogStore::kEventSubsystem, ZR_LOG_ERROR, e.what());
        return ZR_E_INVALID;
    }
}

ZrResult CommandServiceImpl::Query(void *command, int32_t argument, void **outValueArray)
{
    auto **cmd = static_cast<vt_IZrCommand **>(command);
    if (!cmd || !outValueArray || argument < 0)
        return ZR_E_INVALID;
    *outValueArray = nullptr;
    // If the command's Query fails, this holder releases the array and the caller's output stays
    // null.
    InterfaceRef values = InterfaceRef::adopt((new HostValueArray)->primaryInterface());
    const ZrResult rc = (*cmd)->Query(cmd, static_cast<uint32_t>(argument), values.get());
    if (ZR_FAILED(rc))
        return rc;
    *outValueArray = values.get();
    ZrAddRef(*outValueArray);
    return ZR_OK;
}

} // namespace orvo
