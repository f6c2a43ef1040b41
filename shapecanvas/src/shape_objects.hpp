// Shape and path objects: small host objects over one node or path of a canvas tree, made
// afresh for every request (index operations, events, selection packets).
//
//   CZrUser_VectorShape shape;
//   SpawnShape(node, shape);                 // the wrapper holds the only reference
//   CZrUser_VectorPath path;
//   SpawnPath(&node->paths[0], path);
//
// They hold plain addresses and no reference to their canvas. An object made over an attached
// tree notes the tree's generation: once its canvas rebuilt the tree or went away the object
// shows nothing and answers 0x80000000, so it never reaches freed records.
#pragma once

#include "canvas_data.hpp"
#include "style_attributes.hpp"

#include <zrsdk/impl_bases.hpp>
#include <zrsdk/polymorph.hpp>

#include <memory>

namespace VectorTools::Data {

inline constexpr char kShapeFactory[] = "shapecanvas.shape";
inline constexpr char kPathFactory[] = "shapecanvas.path";

// Which rebuild of a canvas tree an address belongs to.
struct TreeGeneration {
    uint64_t count = 0;
};

// Whether an address taken from a tree still points into it.
class TreeWatch {
public:
    TreeWatch() = default;
    explicit TreeWatch(const Canvas *canvas);
    bool Valid() const;

private:
    bool m_watched = false;
    std::weak_ptr<const TreeGeneration> m_generation;
    uint64_t m_count = 0;
};

class Shape : public CZrImpl_VectorShape, public StyleAttributes {
public:
    Shape();

    ZrResult ShapeCount(int32_t *outCount) override;
    ZrResult ShapeByIndex(int32_t index, void **outShape) override;
    ZrResult Parent(void **outParent) override;
    ZrResult PathCount(int32_t *outCount) override;
    ZrResult PathByIndex(int32_t index, void **outPath) override;

    // Null once the node's tree was rebuilt.
    ShapeNode *GetNode() const;
    void SetNode(ShapeNode *node);

protected:
    ShapeNode *StyleNode() override { return GetNode(); }
    void StyleChanged(const StyleEntry &style) override;

private:
    ShapeNode *m_node = nullptr;
    TreeWatch m_watch;
    CZrGenericPolymorph *m_shapeSpawner;
    CZrGenericPolymorph *m_pathSpawner;
};

class Path : public CZrImpl_VectorPath {
public:
    ZrResult IsClosed() override;
    ZrResult SetClosed(int32_t open) override;
    ZrResult KnotCount(int32_t *outCount) override;
    ZrResult SelectKnotByIndex(int32_t index) override;
    ZrResult SelectKnotByID(void *knot) override;
    ZrResult EnumerateKnots(void *visitor) override;
    void *KnotID() override;
    ZrResult KnotPosition(double *outX, double *outY) override;

    // Null once the path's tree was rebuilt.
    PathData *GetPathData() const;
    void SetPathData(PathData *path);

private:
    // The current knot when it is one of the path's.
    KnotData *Current() const;

    PathData *m_path = nullptr;
    KnotData *m_current = nullptr;
    TreeWatch m_watch;
};

// A new object over the record, with one reference for the caller (its first interface);
// throws 0x80000000 when none can be made.
InterfaceObject *NewShapeObject(CZrGenericPolymorph *spawner, ShapeNode *node);
InterfaceObject *NewPathObject(CZrGenericPolymorph *spawner, PathData *path);

// A new object over the record into the wrapper, which holds the only reference; 0x80000000
// for a null record or when the wrapper does not take it.
ZrResult SpawnShape(ShapeNode *node, CZrLocalizedObject &wrapper);
ZrResult SpawnPath(PathData *path, CZrLocalizedObject &wrapper);

// The object behind a host object of these servers; null for null or anything else.
Shape *ShapeFromObject(void *object);
Path *PathFromObject(void *object);

// Registers the two factories under their names.
void RegisterShapeFactories();

} // namespace VectorTools::Data
