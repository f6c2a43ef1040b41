/*
 * Keeps one process-wide map from element address to kind, guarded by a mutex. Registering and
 * forgetting walk the same tree with EachElement, so the tree must be unchanged between the two
 * calls and still intact when it is forgotten.
 */
#include "live_elements.hpp"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace VectorTools::Data {
namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<const void *, ElementKind> live;
    ~Registry();
};

// Canvases may still go while the library's statics are destroyed; by then none is live.
bool g_gone = false;
Registry g_registry;

// The flag is set before the mutex and map are destroyed. Being a plain bool it stays readable
// afterwards, and the functions below test it before they touch the lock.
Registry::~Registry()
{
    g_gone = true;
}

// Visits the tree without recursion: nesting depth comes from the stream.
template <class Visit>
void EachElement(const ShapeNode &root, Visit &&visit)
{
    std::vector<const ShapeNode *> pending{&root};
    while (!pending.empty()) {
        const ShapeNode *node = pending.back();
        pending.pop_back();
        visit(static_cast<const void *>(node), ElementKind::Shape);
        for (const PathData &path : node->paths) {
            visit(static_cast<const void *>(&path), ElementKind::Path);
            for (const KnotData &knot : path.knots)
                visit(static_cast<const void *>(&knot), ElementKind::Knot);
        }
        for (const ShapeNode &child : node->children)
            pending.push_back(&child);
    }
}

} // namespace

void RegisterTree(const ShapeNode &root)
{
    if (g_gone)
        return;
    std::lock_guard hold(g_registry.lock);
    // Assignment overwrites the entry, so an address registered again takes its new kind.
    EachElement(root, [](const void *address, ElementKind kind) { g_registry.live[address] = kind; });
}

void ForgetTree(const ShapeNode &root)
{
    if (g_gone)
        return;
    std::lock_guard hold(g_registry.lock);
    EachElement(root, [](const void *address, ElementKind) { g_registry.live.erase(address); });
}

// The address is only compared, not dereferenced, so a stale pointer may be passed. The kind must
// match too, as freed memory can be reused for another kind of element.
bool IsLive(const void *address, ElementKind kind)
{
    if (g_gone)
        return false;
    std::lock_guard hold(g_registry.lock);
    const auto found = g_registry.live.find(address);
    return found != g_registry.live.end() && found->second == kind;
}

} // namespace VectorTools::Data
