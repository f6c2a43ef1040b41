// The command service: commands of module servers from a command string, and argument queries.
#pragma once

#include <orvo/host_services.hpp>

#include <orvo_abi/command.h>

namespace orvo {

class CommandServiceImpl : public ServiceImplBase {
public:
    using ServiceImplBase::ServiceImplBase;

    // The command set up as CommandRunner::spawn does; the caller executes it.
    ZrResult SpawnCommand(void *reserved, const char *command, void **outCommand);
    // A new value array with what the command's Query appends for the argument.
    ZrResult Query(void *command, int32_t argument, void **outValueArray);

    static const vt_IZrCommandService table;
};

} // namespace orvo
