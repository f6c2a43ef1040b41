// The described test module's entry and hooks; the servers declared by description register
// themselves through the module's meta tree.
#include "descmod.hpp"

#include <zrsdk/this_module.hpp>

ZR_MODULE_ENTRY

void InitializeModule()
{
    descmod::RegisterAdder();
    descmod::RegisterAdderModifier();
    descmod::RegisterPick();
    descmod::RegisterStyle();
}

void CleanupModule() {}
