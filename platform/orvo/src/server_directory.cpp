/*
 * Maps server names to functions that make the servers, and creates objects on request. Several
 * entries may share a name and differ in their first interface, so creation first picks the best
 * entry, then makes the object and asks it for the wanted interface. The mutex guards the entry
 * list only; generators run without it.
 */
#include <orvo/server_directory.hpp>

#include <orvo/host.hpp>

#include <orvo/interface_ref.hpp>

#include <cstring>

namespace orvo {
namespace {

bool sameGuid(const std::optional<ZrGuid> &a, const ZrGuid &b)
{
    return a && std::memcmp(&*a, &b, sizeof b) == 0;
}

} // namespace

void ServerDirectory::add(const LoadedModule &module)
{
    // The stored function refers to the module rather than owning it, so entries must be cleared
    // before the module goes away.
    for (const auto &server : module.servers())
        add(server.name, server.firstInterface, [&module](const char *name, const ZrGuid &iid, void **out) {
            return module.generate(name, iid, out);
        });
}

void ServerDirectory::add(std::string name, std::optional<ZrGuid> firstInterface, Generator generate)
{
    std::lock_guard lock(mutex_);
    entries_.push_back({std::move(name), firstInterface, std::move(generate)});
}

void ServerDirectory::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

bool ServerDirectory::has(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    for (const auto &entry : entries_)
        if (entry.name == name)
            return true;
    return false;
}

ZrResult ServerDirectory::generate(std::string_view name, const ZrGuid &iid, void **out) const
{
    if (!out)
        return ZR_E_INVALID;
    *out = nullptr;
    // Points into the entry list, so it is used only inside the locked block; what is needed later
    // is copied out.
    const Entry *chosen = nullptr;
    std::string text;
    Generator generator;
    ZrGuid first = iid;
    {
        std::lock_guard lock(mutex_);
        for (const auto &entry : entries_) {
            if (entry.name != name)
                continue;
            // An exact first interface ends the search; otherwise the first entry with the name is
            // kept. With entries X/A and X/B, asking X for B takes the second, asking for C takes
            // the first.
            if (sameGuid(entry.firstInterface, iid)) {
                chosen = &entry;
                break;
            }
            if (!chosen)
                chosen = &entry;
        }
        if (!chosen)
            return ZR_E_NOTFOUND;
        text = chosen->name;
        generator = chosen->generate;
        // An entry without a known first interface is asked for the wanted one directly.
        first = chosen->firstInterface.value_or(iid);
    }
    // A module makes a server under its own first interface; the object is then asked for `iid`.
    void *object = nullptr;
    const ZrResult rc = generator(text.c_str(), first, &object);
    if (ZR_FAILED(rc) || !object)
        return ZR_FAILED(rc) ? rc : ZR_E_NOOBJECT;
    // Owns the made object from here on, so it is released if it does not answer the wanted
    // interface.
    auto held = InterfaceRef::adopt(object);
    InterfaceRef asked = held.query(iid);
    if (!asked)
        return ZR_E_NOINTERFACE;
    *out = asked.get();
    ZrAddRef(*out);   // `asked` lets its own go
    return ZR_OK;
}

// Returns copies, so the result stays usable after the directory is cleared, though the generators
// still need their modules.
std::vector<ServerDirectory::Entry> ServerDirectory::withInterface(const ZrGuid &iid) const
{
    std::lock_guard lock(mutex_);
    std::vector<Entry> found;
    for (const auto &entry : entries_)
        if (sameGuid(entry.firstInterface, iid))
            found.push_back(entry);
    return found;
}

} // namespace orvo
