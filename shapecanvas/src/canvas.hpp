// The canvas value "shapecanvas.canvas": a tree of shapes the host keeps in a channel, copies,
// streams and lets listeners watch.
//
//   void *value = nullptr;                                   // the host makes it by name
//   module.generate("shapecanvas.canvas", IID_IZrValue, &value);
//   Canvas *canvas = CanvasFromObject(value);
//   canvas->GenerateTestData();                              // listeners hear every part
//
// One object offers the value, its stream form, the vector canvas with its item, the root
// shape of its tree (whose styles are its attributes), a listener port and the listener face
// that relays events to the registered listeners. The tree changes only as a whole (stream
// read, Copy, test tree); between those only style values and closed flags change.
#pragma once

#include "canvas_data.hpp"
#include "shape_objects.hpp"
#include "style_attributes.hpp"

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/polymorph.hpp>
#include <zrsdk/wrappers.hpp>

#include <memory>
#include <vector>

namespace VectorTools::Data {

inline constexpr char kCanvasServer[] = "shapecanvas.canvas";

// Event codes of NotifyListeners.
enum CanvasEvent : int {
    kCanvasDestroyed = 0,
    kShapeAdded = 1,
    kShapeDestroyed = 2,
    kShapeStyleChanged = 3,
    kPathAdded = 4,
    kPathRemoved = 5,
    kKnotPositionChanged = 6,
};

class Canvas : public CZrImpl_Value,
               public CZrImpl_StreamIO,
               public CZrImpl_VectorCanvas,
               public CZrImpl_VectorShape,
               public StyleAttributes,
               public CZrImpl_ListenerPort,
               public CZrImpl_VectorListener,
               public CZrImpl_TagDescription {
public:
    class CanvasPolymorph : public CZrPolymorph<Canvas> {
    public:
        void OnSpawnTyped(Canvas *canvas, InterfaceObject *spawned) override;
    };

    Canvas();
    ~Canvas() override;

    // IZrValue: an object value copied as a whole.
    uint32_t Type() override { return 0; }
    ZrResult Copy(void *source) override;

    // IZrStreamIO. A failed read leaves the tree as it was.
    ZrResult Write(void *blockWrite) override;
    ZrResult Read(void *blockRead) override;

    // IZrVectorCanvas: 0x80000017 while no item is linked.
    ZrResult Item(void **outItem) override;

    // IZrVectorShape, for the root.
    ZrResult ShapeCount(int32_t *outCount) override;
    ZrResult ShapeByIndex(int32_t index, void **outShape) override;
    ZrResult Parent(void **outParent) override;
    ZrResult PathCount(int32_t *outCount) override;
    ZrResult PathByIndex(int32_t index, void **outPath) override;

    // IZrListenerPort: each listener once, by object identity.
    ZrResult AddListener(void *listener) override;
    ZrResult RemoveListener(void *listener) override;

    // IZrVectorListener: relays to every registered listener and answers 0.
    ZrResult CanvasDestroyed() override;
    ZrResult ShapeAdded(void *shape) override;
    ZrResult ShapeDestroyed(void *shape) override;
    ZrResult ShapeStyleChanged(void *shape, const char *style) override;
    ZrResult PathAdded(void *shape, void *path) override;
    ZrResult PathRemoved(void *shape, void *path) override;
    ZrResult KnotPositionChanged(void *shape, void *path) override;

    // IZrTagDescription: no tags.
    uint32_t TagCount() override;
    ZrResult DescribeTag(uint32_t index, ZrTagDescRecord *out) override;

    // Module side.
    ZrResult WrapInterfaceObject(CZrLocalizedObject &wrapper) const;
    ShapeNode *RootShape() { return &m_root; }
    void SetItem(const CZrUser_Item &item);
    void GenerateTestData();
    // Sends one event through the canvas's own listener face; 0 at once without listeners.
    ZrResult NotifyListeners(ShapeNode *node, PathData *path, KnotData *knot, const char *style, int code);
    // Sets the back pointers of a finished subtree and reports its shapes, paths and styles.
    void AttachShapeNode(ShapeNode *node, ShapeNode *parent);
    std::weak_ptr<const TreeGeneration> Generation() const { return m_generation; }
    size_t ListenerCount() const { return m_listeners.size(); }

protected:
    ShapeNode *StyleNode() override { return &m_root; }
    void StyleChanged(const StyleEntry &style) override;

private:
    // The tree is about to be replaced: objects over the old one stop reaching it.
    void BeginRebuild();
    void ReplaceTree(ShapeNode &&tree);
    template <class Send>
    void Relay(Send &&send);

    ShapeNode m_root;
    CZrGenericPolymorph *m_shapeSpawner;
    CZrGenericPolymorph *m_pathSpawner;
    CZrUser_Item m_item;
    InterfaceObject *m_selfObject = nullptr;   // not referenced
    std::vector<CZrUser_VectorListener> m_listeners;
    std::shared_ptr<TreeGeneration> m_generation;
};

// The canvas behind a host object of this server; null for null or any other object.
Canvas *CanvasFromObject(void *object);

// Registers "shapecanvas.canvas" and the shape and path factories.
void Initialize();
void Cleanup();

} // namespace VectorTools::Data
