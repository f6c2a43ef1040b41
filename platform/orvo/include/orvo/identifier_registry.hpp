// Identifiers the host hands out by pointer: each distinct identifier is stored once and
// its address stays valid for the registry's life, so modules may keep the pointers.
//
//   orvo::IdentifierRegistry ids;
//   ids.registerName("scene2", sceneIid);
//   const ZrGuid *a = ids.lookup("scene2");
//   const ZrGuid *b = ids.lookup("ff870f44-fed9-4dbc-95ba-2972a43fc936");   // a == b
//   ids.map(serviceA, serviceB);            // MapGuid(A) now answers B
//
// Thread-safe: modules ask from any thread.
#pragma once

#include <orvo_abi/guid.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

class IdentifierRegistry {
public:
    // The stored copy of an identifier (added on first use).
    const ZrGuid *intern(const ZrGuid &id);

    void registerName(std::string_view name, const ZrGuid &id);
    // A registered name (exact) or the hyphenated text of an identifier (either case); null otherwise.
    const ZrGuid *lookup(std::string_view nameOrText);

    // From now on `mapped` answers `to` for `from`.
    void map(const ZrGuid &from, const ZrGuid &to);
    // The identifier under which a service is handed out: the stored copy of `id` unless mapped.
    const ZrGuid *mapped(const ZrGuid &id);

private:
    const ZrGuid *internLocked(const ZrGuid &id);

    std::mutex mutex_;
    std::deque<ZrGuid> stored_;   // a deque keeps addresses stable as it grows
    std::map<std::string, const ZrGuid *, std::less<>> names_;
    std::vector<std::pair<const ZrGuid *, const ZrGuid *>> maps_;
};

} // namespace orvo
