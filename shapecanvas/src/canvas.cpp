/*
 * Keeps a tree of shapes, paths, knots and styles, offers it to the host through several
 * interfaces and reports changes to listeners. Copy, Read and GenerateTestData build a new tree
 * aside and hand it to ReplaceTree, which swaps it in, registers it and then announces it node by
 * node. NotifyListeners wraps the nodes concerned as host objects and calls the canvas's own
 * listener interface, whose methods relay the event to each registered listener. Nodes refer to
 * each other by raw pointers, so these must be set again whenever nodes move.
 */
#include "canvas.hpp"

#include "canvas_stream.hpp"
#include "live_elements.hpp"
#include "object_lookup.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/result.hpp>
#include <zrsdk/this_module.hpp>

namespace VectorTools::Data {
namespace {

// The canvas's tag table: its ending row comes first.
struct TagRow {
    const char *type;
    const char *info;
    const ZrGuid *iid;
};
// With only the ending row, TagCount gives 0 and DescribeTag answers ZR_E_OUTOFRANGE for every
// index.
const TagRow kCanvasTags[] = {{nullptr, nullptr, nullptr}};

// Counts up to the first null type, so a table without such a row would be read past its end.
uint32_t RowCount(const TagRow *rows)
{
    uint32_t count = 0;
    while (rows[count].type)
        ++count;
    return count;
}

// Knots start with a null path pointer; AttachShapeNode fills it in once the path has reached its
// final place in the tree.
PathData TestPath(bool closed, std::initializer_list<std::pair<double, double>> knots)
{
    PathData path;
    path.closed = closed ? 1 : 0;
    for (const auto &[x, y] : knots)
        path.knots.push_back({nullptr, x, y});
    return path;
}

// firstType applies to the first style alone. With "distance", lineWidth gets that type and the
// colour entries after it stay "float".
ShapeNode TestShape(PathData path, std::initializer_list<std::pair<const char *, double>> styles,
                    const char *firstType = "float")
{
    ShapeNode shape;
    shape.paths.push_back(std::move(path));
    bool first = true;
    for (const auto &[name, value] : styles) {
        shape.styles.emplace_back(name, value, first ? firstType : "float");
        first = false;
    }
    return shape;
}

} // namespace

// Records the host object that stands for this canvas. Until this has run, WrapInterfaceObject
// fails, and with it any notification to a registered listener.
void Canvas::CanvasPolymorph::OnSpawnTyped(Canvas *canvas, InterfaceObject *spawned)
{
    canvas->m_selfObject = spawned;
}

// The generation is held by a shared_ptr, so a copy kept elsewhere stays valid after the canvas is
// gone.
Canvas::Canvas()
    : m_shapeSpawner(FindNamedPolymorph(kShapeFactory)), m_pathSpawner(FindNamedPolymorph(kPathFactory)),
      m_generation(std::make_shared<TreeGeneration>())
{
    // The root belongs to the canvas from the start, so a new canvas's root can be selected.
    m_root.canvas = this;
    RegisterTree(m_root);
}

Canvas::~Canvas()
{
    ForgetTree(m_root);
}

Canvas *CanvasFromObject(void *object)
{
    return static_cast<Canvas *>(ObjectBehind(object, &IID_IZrVectorCanvas, FindServer(kCanvasServer)));
}

ZrResult Canvas::WrapInterfaceObject(CZrLocalizedObject &wrapper) const
{
    if (!m_selfObject)
        return ZR_E_FAILED;
    return wrapper.SetFrom(m_selfObject) ? ZR_OK : ZR_E_FAILED;
}

void Canvas::SetItem(const CZrUser_Item &item)
{
    if (item.IsSet())
        m_item.CopyFrom(item);
    else
        m_item.Clear();
}

// Changing the count marks earlier pointers into the tree as out of date for anyone who remembered
// the old number.
void Canvas::BeginRebuild()
{
    ++m_generation->count;
}

// Only the contents of m_root are replaced; the root itself keeps its address and its link to the
// canvas. The parent and shape pointers inside the moved nodes are not valid for this tree until
// AttachShapeNode has set them.
void Canvas::ReplaceTree(ShapeNode &&tree)
{
    BeginRebuild();
    // Comes before Clear, while the old nodes still exist to be walked.
    ForgetTree(m_root);
    m_root.Clear();
    m_root.paths = std::move(tree.paths);
    m_root.children = std::move(tree.children);
    for (StyleEntry &style : tree.styles)
        m_root.styles.push_back(std::move(style));
    RegisterTree(m_root);   // before listeners hear of it
    AttachShapeNode(&m_root, nullptr);
}

// --- IZrValue

ZrResult Canvas::Copy(void *source)
{
    Canvas *from = CanvasFromObject(source);
    if (!from)
        return ZR_E_FAILED;
    // Copying onto itself must stop here: further down m_item is cleared before it is read from
    // the source, so the item would be lost.
    if (from == this)
        return ZR_OK;
    ShapeNode tree;
    // The copy is finished before this canvas changes, so an exception while copying leaves its
    // tree and item as they were.
    CopyShapeNode(this, from->m_root, tree);
    m_item.Clear();
    if (from->m_item.IsSet())
        m_item.CopyFrom(from->m_item);
    ReplaceTree(std::move(tree));
    return ZR_OK;
}

// --- IZrStreamIO

ZrResult Canvas::Write(void *blockWrite)
{
    CZrUser_BlockWrite writer;
    if (!writer.SetFrom(blockWrite))
        return ZR_E_NOINTERFACE;
    WriteShapeNode(this, m_root, writer);
    return ZR_OK;
}

ZrResult Canvas::Read(void *blockRead)
{
    CZrUser_BlockRead reader;
    if (!reader.SetFrom(blockRead))
        return ZR_E_NOINTERFACE;
    // Read aside: a stream that fails half way leaves the canvas as it was.
    ShapeNode tree;
    ReadShapeNode(this, reader, tree);
    ReplaceTree(std::move(tree));
    return ZR_OK;
}

// --- IZrVectorCanvas

ZrResult Canvas::Item(void **outItem)
{
    if (!outItem)
        return ZR_E_FAILED;
    return m_item.GetReference(outItem);
}

// --- IZrVectorShape

ZrResult Canvas::ShapeCount(int32_t *outCount)
{
    if (!outCount)
        return ZR_E_FAILED;
    *outCount = static_cast<int32_t>(m_root.children.size());
    return ZR_OK;
}

// The index is checked for a negative value before the cast, since -1 as size_t would become a
// huge number. The object is made from the address of the node inside the vector, which ties it to
// the tree's present layout.
ZrResult Canvas::ShapeByIndex(int32_t index, void **outShape)
{
    if (!outShape)
        return ZR_E_FAILED;
    if (index < 0 || static_cast<size_t>(index) >= m_root.children.size())
        return ZR_E_OUTOFRANGE;
    *outShape = NewShapeObject(m_shapeSpawner, &m_root.children[static_cast<size_t>(index)]);
    return ZR_OK;
}

// The canvas is the top of the tree, so there is no parent to report. The out pointer may be null
// here, and is otherwise set to null.
ZrResult Canvas::Parent(void **outParent)
{
    if (outParent)
        *outParent = nullptr;
    return ZR_E_NOTFOUND;
}

ZrResult Canvas::PathCount(int32_t *outCount)
{
    if (!outCount)
        return ZR_E_FAILED;
    *outCount = static_cast<int32_t>(m_root.paths.size());
    return ZR_OK;
}

ZrResult Canvas::PathByIndex(int32_t index, void **outPath)
{
    if (!outPath)
        return ZR_E_FAILED;
    if (index < 0 || static_cast<size_t>(index) >= m_root.paths.size())
        return ZR_E_OUTOFRANGE;
    *outPath = NewPathObject(m_pathSpawner, &m_root.paths[static_cast<size_t>(index)]);
    return ZR_OK;
}

// The null node stands for the root, so listeners receive the canvas itself as the shape whose
// style changed.
void Canvas::StyleChanged(const StyleEntry &style)
{
    NotifyListeners(nullptr, nullptr, nullptr, style.GetName(), kShapeStyleChanged);
}

// --- listeners

ZrResult Canvas::AddListener(void *listener)
{
    CZrUser_VectorListener held;
    if (!held.SetFrom(listener))
        return ZR_E_FAILED;
    // Adding a listener twice succeeds but keeps one entry, so it hears each event once.
    for (const CZrUser_VectorListener &known : m_listeners)
        if (SameObject(known.RawPointer(), held.RawPointer()))
            return ZR_OK;
    m_listeners.push_back(std::move(held));
    return ZR_OK;
}

ZrResult Canvas::RemoveListener(void *listener)
{
    if (!listener)
        return ZR_OK;
    // Runs from the back so that an erase shifts only entries already visited. With three
    // listeners i takes 2, 1 and 0, and the test before the decrement ends the loop without
    // wrapping.
    for (size_t i = m_listeners.size(); i-- > 0;)
        if (SameObject(m_listeners[i].RawPointer(), listener))
            m_listeners.erase(m_listeners.begin() + static_cast<std::ptrdiff_t>(i));
    return ZR_OK;
}

// A listener may add or remove listeners while it is told: the length is read at every step
// and each listener is held for its call.
template <class Send>
void Canvas::Relay(Send &&send)
{
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        const CZrUser_VectorListener listener = m_listeners[i];
        if (listener.IsSet())
            send(listener);
    }
}

ZrResult Canvas::CanvasDestroyed()
{
    Relay([](const CZrUser_VectorListener &l) { l.CanvasDestroyed(); });
    return ZR_OK;
}

ZrResult Canvas::ShapeAdded(void *shape)
{
    Relay([&](const CZrUser_VectorListener &l) { l.ShapeAdded(shape); });
    return ZR_OK;
}

ZrResult Canvas::ShapeDestroyed(void *shape)
{
    Relay([&](const CZrUser_VectorListener &l) { l.ShapeDestroyed(shape); });
    return ZR_OK;
}

ZrResult Canvas::ShapeStyleChanged(void *shape, const char *style)
{
    Relay([&](const CZrUser_VectorListener &l) { l.ShapeStyleChanged(shape, style); });
    return ZR_OK;
}

ZrResult Canvas::PathAdded(void *shape, void *path)
{
    Relay([&](const CZrUser_VectorListener &l) { l.PathAdded(shape, path); });
    return ZR_OK;
}

ZrResult Canvas::PathRemoved(void *shape, void *path)
{
    Relay([&](const CZrUser_VectorListener &l) { l.PathRemoved(shape, path); });
    return ZR_OK;
}

ZrResult Canvas::KnotPositionChanged(void *shape, void *path)
{
    Relay([&](const CZrUser_VectorListener &l) { l.KnotPositionChanged(shape, path); });
    return ZR_OK;
}

// Sends one event, chosen by code. A null node means the canvas itself; style, path and knot are
// needed only by the codes that report them. With no listeners it returns at once and no host
// objects are made, which keeps building a large tree cheap.
ZrResult Canvas::NotifyListeners(ShapeNode *node, PathData *path, KnotData *knot, const char *style, int code)
{
    if (m_listeners.empty())
        return ZR_OK;
    CZrUser_VectorListener self;
    if (ZR_FAILED(WrapInterfaceObject(self)))
        return ZR_E_FAILED;
    // Handled before the other checks because this event carries neither shape nor path.
    if (code == kCanvasDestroyed)
        return self.CanvasDestroyed();
    // These tests rely on the numeric order of the codes: kCanvasDestroyed is the lowest,
    // kKnotPositionChanged the highest, and codes from kPathAdded up need a path. A new code has
    // to be placed with that in mind.
    if (code < kCanvasDestroyed || code > kKnotPositionChanged || (code == kShapeStyleChanged && !style) ||
        (code >= kPathAdded && !path) || (code == kKnotPositionChanged && !knot))
        return ZR_E_FAILED;
    CZrUser_VectorShape shape;
    if (ZR_FAILED(node ? SpawnShape(node, shape) : WrapInterfaceObject(shape)))
        return ZR_E_FAILED;
    switch (code) {
    case kShapeAdded: return self.ShapeAdded(shape.RawPointer());
    case kShapeDestroyed: return self.ShapeDestroyed(shape.RawPointer());
    case kShapeStyleChanged: return self.ShapeStyleChanged(shape.RawPointer(), style);
    default: break;
    }
    // Only the path events get this far; the shape events have returned from the switch.
    CZrUser_VectorPath pathObject;
    if (ZR_FAILED(SpawnPath(path, pathObject)))
        return ZR_E_FAILED;
    if (code == kPathAdded)
        return self.PathAdded(shape.RawPointer(), pathObject.RawPointer());
    if (code == kPathRemoved)
        return self.PathRemoved(shape.RawPointer(), pathObject.RawPointer());
    // The event has no knot argument, so the changed knot is passed on as the selection of the
    // path object.
    pathObject.SelectKnotByID(knot);
    return self.KnotPositionChanged(shape.RawPointer(), pathObject.RawPointer());
}

// Sets the links of a node and its contents and announces them, parent before children. For the
// first shape of the test tree listeners hear of the shape, then its path, then three style
// changes. The links point into vectors, so a later insertion that reallocates one leaves them
// stale until they are set again.
void Canvas::AttachShapeNode(ShapeNode *node, ShapeNode *parent)
{
    if (!node)
        return;
    node->canvas = this;
    node->parent = parent;
    // The root is reported as the canvas itself. What listeners answer does not matter.
    ShapeNode *named = parent ? node : nullptr;
    NotifyListeners(named, nullptr, nullptr, nullptr, kShapeAdded);
    for (PathData &path : node->paths) {
        NotifyListeners(named, &path, nullptr, nullptr, kPathAdded);
        path.shape = node;
        for (KnotData &knot : path.knots)
            knot.path = &path;
    }
    // Styles have no event of their own for being added, so each one is reported as a change.
    for (StyleEntry &style : node->styles)
        NotifyListeners(named, nullptr, nullptr, style.GetName(), kShapeStyleChanged);
    for (ShapeNode &child : node->children)
        AttachShapeNode(&child, node);
}

// --- IZrTagDescription

uint32_t Canvas::TagCount()
{
    return RowCount(kCanvasTags);
}

// The index is tested before out, so a bad index gives ZR_E_OUTOFRANGE even when out is null.
ZrResult Canvas::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    if (index >= RowCount(kCanvasTags))
        return ZR_E_OUTOFRANGE;
    if (!out)
        return ZR_E_FAILED;
    out->type = kCanvasTags[index].type;
    out->info = kCanvasTags[index].info;
    out->guid = kCanvasTags[index].iid;
    return ZR_OK;
}

// --- test tree

void Canvas::GenerateTestData()
{
    ShapeNode tree;
    tree.children.push_back(
        TestShape(TestPath(true, {{0.266, 0.531}, {0.468, 0.937}, {0.063, 0.937}}),
                  {{"fillColor.R", 1.0}, {"fillColor.G", 0.0}, {"fillColor.B", 0.0}}));
    tree.children.push_back(TestShape(TestPath(false, {{0.937, 0.531}, {0.531, 0.937}}),
                                      {{"lineWidth", 0.001}, {"lineColor.R", 0.0}, {"lineColor.G", 0.0},
                                       {"lineColor.B", 1.0}},
                                      "distance"));
    ShapeNode group;
    group.children.push_back(
        TestShape(TestPath(true, {{0.063, 0.063}, {0.468, 0.063}, {0.468, 0.468}, {0.063, 0.468}}), {}));
    group.children.push_back(
        TestShape(TestPath(true, {{0.531, 0.063}, {0.937, 0.063}, {0.937, 0.468}, {0.531, 0.468}}), {}));
    tree.children.push_back(std::move(group));
    ReplaceTree(std::move(tree));
}

// --- registration

void Initialize()
{
    // The polymorph must offer a face for each interface the canvas answers to.
    // CZrImpl_VectorListener is among them because NotifyListeners sends its events through the
    // canvas's own listener interface.
    auto canvas = std::make_unique<Canvas::CanvasPolymorph>();
    canvas->AddFace<CZrImpl_Value>()
        .AddFace<CZrImpl_StreamIO>()
        .AddFace<CZrImpl_VectorCanvas>()
        .AddFace<CZrImpl_VectorShape>()
        .AddFace<CZrImpl_Attributes>()
        .AddFace<CZrImpl_ListenerPort>()
        .AddFace<CZrImpl_VectorListener>()
        .AddFace<CZrImpl_TagDescription>();
    // Ownership moves to the module through Keep, and the server list gets what Keep returns.
    AddServer(kCanvasServer, CZrThisModule::Instance().Keep(std::move(canvas)));
    // The Canvas constructor finds the shape and path factories by name, so they have to be
    // registered before the first canvas is made.
    RegisterShapeFactories();
}

void Cleanup() {}

} // namespace VectorTools::Data
