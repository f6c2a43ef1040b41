// What the test module's servers share: a count of their live objects and a record of the
// order in which its registration steps ran. The probe server reports both to the host.
#pragma once

#include <string>

namespace testmod {

extern int g_liveObjects;
extern int g_initCalls;
extern bool g_servicesAtInit;
extern std::string g_order;

void NoteStep(const char *step);

// Objects of the test servers count themselves, so tests see every one freed.
struct Counted {
    Counted() { ++g_liveObjects; }
    ~Counted() { --g_liveObjects; }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;
};

} // namespace testmod
