// The logging listener of "shapecanvas.listen": one log line per canvas event, and the
// module-wide registry of which listener was attached to which canvas, so a canvas gets at
// most one and detaching finds it.
#pragma once

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/polymorph.hpp>
#include <zrsdk/wrappers.hpp>

#include <utility>
#include <vector>

namespace VectorTools::Test::Listen {

inline constexpr char kListenerFactory[] = "shapecanvas.listener";

class Listener : public CZrImpl_VectorListener {
public:
    Listener();

    ZrResult CanvasDestroyed() override;
    ZrResult ShapeAdded(void *shape) override;
    ZrResult ShapeDestroyed(void *shape) override;
    ZrResult ShapeStyleChanged(void *shape, const char *style) override;
    ZrResult PathAdded(void *shape, void *path) override;
    ZrResult PathRemoved(void *shape, void *path) override;
    ZrResult KnotPositionChanged(void *shape, void *path) override;

    void SetCanvas(const CZrUser_VectorCanvas &canvas) { m_canvas.CopyFrom(canvas); }

private:
    CZrUser_VectorCanvas m_canvas;
    vt_IZrLogService **m_log;
};

class ListenerRegistry {
public:
    ListenerRegistry();
    // Takes every listener off its canvas and releases the pair, canvas first.
    ~ListenerRegistry();
    ListenerRegistry(const ListenerRegistry &) = delete;
    ListenerRegistry &operator=(const ListenerRegistry &) = delete;

    size_t PairCount() const { return m_pairs.size(); }

private:
    friend void AttachListener(ListenerRegistry &, const CZrUser_VectorCanvas &);
    friend void DetachListener(ListenerRegistry &, const CZrUser_VectorCanvas &);

    struct Pair {
        CZrUser_VectorListener listener;
        CZrUser_VectorCanvas canvas;
    };
    CZrGenericPolymorph *m_factory;
    std::vector<Pair> m_pairs;
};

// Throws 0x80000000 when no listener can be made.
void AttachListener(ListenerRegistry &registry, const CZrUser_VectorCanvas &canvas);
void DetachListener(ListenerRegistry &registry, const CZrUser_VectorCanvas &canvas);

// The module's registry, made by Initialize and destroyed by Cleanup; null outside.
ListenerRegistry *Registry();
void CreateRegistry();
void DestroyRegistry();
void RegisterListenerFactory();

} // namespace VectorTools::Test::Listen
