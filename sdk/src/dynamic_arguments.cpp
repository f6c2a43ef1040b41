/*
 * Adds the rules of command arguments to the attribute storage: the value-set flag, and types that
 * depend on other arguments. ArgSetTypes resolves those types once the determining arguments are
 * set, and ClearResolved undoes it when one of them is cleared. Both end in SetArgType, which
 * swaps the value and so drops its set mark.
 */
#include <zrsdk/dynamic_arguments.hpp>

uint32_t CZrDynamicArguments::Flags(uint32_t index)
{
    const uint32_t stored = StoredFlags(index);
    return IsSet(index) ? stored | kArgValueSet : stored;
}

const char *CZrDynamicArguments::ArgType(uint32_t)
{
    return nullptr;
}

bool CZrDynamicArguments::AnyVariableType()
{
    const uint32_t count = Count();
    for (uint32_t i = 0; i < count; ++i)
        if (Flags(i) & kArgVariableType)
            return true;
    return false;
}

void CZrDynamicArguments::SetArgType(uint32_t index, const char *typeName)
{
    const std::string &current = TypeNameOf(index);
    // An unchanged type leaves a written value alone. A null name goes on to ReplaceValue with the
    // current type, which is how ArgClear empties an argument.
    if (typeName && current == typeName)
        return;
    ReplaceValue(index, typeName ? std::string(typeName) : current);
}

// The stored word changes only in the resolved bit, so the value-set report stays tied to the
// set mark of the fresh value.
void CZrDynamicArguments::ArgSetTypes()
{
    if (!AnyVariableType())
        return;
    const uint32_t count = Count();
    // Checked in a loop of its own, so the throw comes before any flag or type has changed.
    for (uint32_t i = 0; i < count; ++i)
        if ((Flags(i) & kArgTypeDetermining) && !IsSet(i))
            throw ZrResult(ZR_E_ARG_UNSET);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t flags = Flags(i);
        SetFlags(i, StoredFlags(i) | kArgTypesResolved);
        if (flags & kArgVariableType)
            SetArgType(i, ArgType(i));
    }
}

void CZrDynamicArguments::ClearResolved(uint32_t index)
{
    // Clearing an argument that determines no type leaves the others as they are.
    if (!AnyVariableType() || !(Flags(index) & kArgTypeDetermining))
        return;
    const uint32_t count = Count();
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t flags = Flags(k);
        SetFlags(k, StoredFlags(k) & ~uint32_t(kArgTypesResolved));
        if (flags & kArgVariableType)
            ArgClear(k);
    }
}

void CZrDynamicArguments::ArgClear(uint32_t index)
{
    SetArgType(index, nullptr);
    ClearResolved(index);
}

void CZrDynamicArguments::ArgResetAll()
{
    const uint32_t count = Count();
    for (uint32_t i = 0; i < count; ++i)
        ArgClear(i);
}
