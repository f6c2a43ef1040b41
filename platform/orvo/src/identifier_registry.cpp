/*
 * Keeps one stored copy of each id, so equal ids share one address, and maps names and other ids
 * to those copies. Public methods take mutex_ and leave the storing to internLocked, which expects
 * it to be held.
 */
#include <orvo/identifier_registry.hpp>

#include <orvo/guid_text.hpp>

namespace orvo {

// Callers keep the returned pointers, so stored_ must not move its elements when it grows.
const ZrGuid *IdentifierRegistry::internLocked(const ZrGuid &id)
{
    for (const ZrGuid &stored : stored_)
        if (ZrGuidEqual(&stored, &id))
            return &stored;
    return &stored_.emplace_back(id);
}

const ZrGuid *IdentifierRegistry::intern(const ZrGuid &id)
{
    std::lock_guard lock(mutex_);
    return internLocked(id);
}

void IdentifierRegistry::registerName(std::string_view name, const ZrGuid &id)
{
    std::lock_guard lock(mutex_);
    names_[std::string(name)] = internLocked(id);
}

const ZrGuid *IdentifierRegistry::lookup(std::string_view nameOrText)
{
    std::lock_guard lock(mutex_);
    if (auto it = names_.find(nameOrText); it != names_.end())
        return it->second;
    // A registered name wins over GUID text; a GUID not seen before is stored here.
    if (auto id = parseGuid(nameOrText))
        return internLocked(*id);
    return nullptr;
}

void IdentifierRegistry::map(const ZrGuid &from, const ZrGuid &to)
{
    std::lock_guard lock(mutex_);
    const ZrGuid *f = internLocked(from);
    const ZrGuid *t = internLocked(to);
    // Interned pointers can be compared directly. Mapping the same id again replaces its target.
    for (auto &entry : maps_)
        if (entry.first == f) {
            entry.second = t;
            return;
        }
    maps_.emplace_back(f, t);
}

// Follows one step only: with A to B and B to C, A gives B. An unmapped id gives its own stored
// copy.
const ZrGuid *IdentifierRegistry::mapped(const ZrGuid &id)
{
    std::lock_guard lock(mutex_);
    const ZrGuid *stored = internLocked(id);
    for (const auto &entry : maps_)
        if (entry.first == stored)
            return entry.second;
    return stored;
}

} // namespace orvo
