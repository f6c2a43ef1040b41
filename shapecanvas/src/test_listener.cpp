/*
 * Turns canvas events into log lines and ties each listener to its canvas for as long as it is
 * attached. RegisterListenerFactory has to run before CreateRegistry, because a registry looks the
 * factory up once, in its constructor, and keeps the result. AttachListener spawns a listener from
 * that factory, hands it the canvas and keeps the pair if the canvas's port accepts it.
 * DetachListener undoes this for one canvas and the registry's destructor for the rest.
 */
#include "test_listener.hpp"

#include "test_commands.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/result.hpp>

#include <memory>

namespace VectorTools::Test::Listen {
namespace {

constexpr int32_t kLevel = 2;

ListenerRegistry *g_registry = nullptr;

} // namespace

Listener::Listener() : m_log(GetGlobalService<vt_IZrLogService>()) {}

ZrResult Listener::CanvasDestroyed()
{
    LogPrintf(m_log, kLevel, "Canvas Destroyed (%p)\n", m_canvas.RawPointer());
    return ZR_OK;
}

ZrResult Listener::ShapeAdded(void *shape)
{
    LogPrintf(m_log, kLevel, "Shape Added (%p)\n", shape);
    return ZR_OK;
}

ZrResult Listener::ShapeDestroyed(void *shape)
{
    LogPrintf(m_log, kLevel, "Shape Destroyed (%p)\n", shape);
    return ZR_OK;
}

ZrResult Listener::ShapeStyleChanged(void *shape, const char *style)
{
    // A null style is logged as empty text, since passing null for %s is undefined.
    LogPrintf(m_log, kLevel, "Shape Style Changed (%p) : %s\n", shape, style ? style : "");
    return ZR_OK;
}

ZrResult Listener::PathAdded(void *, void *path)
{
    LogPrintf(m_log, kLevel, "Path Added (%p)\n", path);
    return ZR_OK;
}

ZrResult Listener::PathRemoved(void *, void *path)
{
    LogPrintf(m_log, kLevel, "Path Removed (%p)\n", path);
    return ZR_OK;
}

ZrResult Listener::KnotPositionChanged(void *, void *path)
{
    // A path that the wrapper does not accept and a failed position query both end in the [ERROR]
    // line, and the event still returns ZR_OK.
    CZrUser_VectorPath knots;
    double x = 0.0, y = 0.0;
    if (knots.SetFrom(path) && ZR_SUCCEEDED(knots.KnotPosition(&x, &y)))
        LogPrintf(m_log, kLevel, "Knot Position (%p): [%.3f, %.3f]\n", path, x, y);
    else
        LogPrintf(m_log, kLevel, "Knot Position (%p): [ERROR]\n", path);
    return ZR_OK;
}

// m_factory is null when the name is not registered or the cast fails; AttachListener then throws.
ListenerRegistry::ListenerRegistry()
    : m_factory(dynamic_cast<CZrPolymorph<Listener> *>(FindNamedPolymorph(kListenerFactory)))
{
}

ListenerRegistry::~ListenerRegistry()
{
    // The canvas holds its listener and the listener its canvas: left attached, neither would
    // ever go, and both would outlive the module that serves them.
    for (Pair &pair : m_pairs) {
        CZrUser_ListenerPort port;
        if (port.SetFrom(pair.canvas.RawPointer()))
            port.RemoveListener(pair.listener.RawPointer());
        pair.canvas.Clear();
        pair.listener.Clear();
    }
}

void AttachListener(ListenerRegistry &registry, const CZrUser_VectorCanvas &canvas)
{
    CZrUser_ListenerPort port;
    if (!port.SetFrom(canvas.RawPointer()))
        return;
    // A canvas that already has a pair is left as it is, so attaching twice does not log each
    // event twice.
    for (const ListenerRegistry::Pair &pair : registry.m_pairs)
        if (SameObject(pair.canvas.RawPointer(), canvas.RawPointer()))
            return;
    InterfaceObject *made = registry.m_factory ? registry.m_factory->Spawn(nullptr) : nullptr;
    if (!made)
        throw ZrResult(ZR_E_FAILED);
    if (made->object)
        static_cast<Listener *>(made->object)->SetCanvas(canvas);
    ListenerRegistry::Pair pair;
    pair.listener.TakeFrom(made);
    pair.canvas.CopyFrom(canvas);
    // The pair is stored only once the port has accepted the listener; a refusal is not reported
    // to the caller.
    if (ZR_SUCCEEDED(port.AddListener(pair.listener.RawPointer())))
        registry.m_pairs.push_back(std::move(pair));
}

void DetachListener(ListenerRegistry &registry, const CZrUser_VectorCanvas &canvas)
{
    CZrUser_ListenerPort port;
    if (!port.SetFrom(canvas.RawPointer()))
        return;
    // Going backwards keeps the indices still to be visited valid after an erase: with three pairs
    // i is 2, 1, 0.
    for (size_t i = registry.m_pairs.size(); i-- > 0;) {
        if (!SameObject(registry.m_pairs[i].canvas.RawPointer(), canvas.RawPointer()))
            continue;
        port.RemoveListener(registry.m_pairs[i].listener.RawPointer());
        registry.m_pairs.erase(registry.m_pairs.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

ListenerRegistry *Registry()
{
    return g_registry;
}

void CreateRegistry()
{
    // Calling this twice detaches the first registry's listeners before a new, empty one replaces
    // it.
    DestroyRegistry();
    g_registry = new ListenerRegistry;
}

void DestroyRegistry()
{
    delete g_registry;
    g_registry = nullptr;
}

void RegisterListenerFactory()
{
    auto listeners = std::make_unique<CZrPolymorph<Listener>>();
    // The unique_ptr owns the factory until the hand-over, so it is freed if AddFace throws.
    listeners->AddFace<CZrImpl_VectorListener>();
    AddNamedPolymorph(kListenerFactory, listeners.release());
}

} // namespace VectorTools::Test::Listen
