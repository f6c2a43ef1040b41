// The command test module's entry and hooks; the described servers register themselves.
#include "cmdmod.hpp"

#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

void InitializeModule()
{
    cmdmod::RegisterTypedCommand();
    cmdmod::RegisterSelectionCommands();
}

void CleanupModule() {}
