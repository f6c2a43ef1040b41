/*
 * Makes the host objects that show one node or path of a canvas tree and answers the calls made on
 * them. A new object is spawned from a named factory and then given its record by SetNode or
 * SetPathData, which also start a TreeWatch on the record's canvas. Methods that read the record
 * fetch it afresh through GetNode or GetPathData, which give null once the watch no longer holds.
 * RegisterShapeFactories has to run before an object can be made.
 */
#include "shape_objects.hpp"

#include "canvas.hpp"
#include "object_lookup.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/result.hpp>

namespace VectorTools::Data {
namespace {

// Looked up on each use: a module shut down and made again registers new factories.
CZrGenericPolymorph *ShapeSpawner()
{
    return FindNamedPolymorph(kShapeFactory);
}

CZrGenericPolymorph *PathSpawner()
{
    return FindNamedPolymorph(kPathFactory);
}

// A new object of the factory, its implementation told which record it shows.
template <class T, class Record>
InterfaceObject *NewObjectOver(CZrGenericPolymorph *spawner, Record *record, void (T::*set)(Record *))
{
    // A null factory ends in the same throw as a failed spawn. The spawned implementation is cast
    // to T without a check, so the factory passed in must be the one registered for T.
    InterfaceObject *made = spawner ? spawner->Spawn(nullptr) : nullptr;
    if (!made)
        throw ZrResult(ZR_E_FAILED);
    if (!made->object) {
        // The face carries a reference of its own, which would leak if the throw came first.
        ReleaseObject(made);
        throw ZrResult(ZR_E_FAILED);
    }
    (static_cast<T *>(made->object)->*set)(record);
    return made;
}

template <class Record>
ZrResult IntoWrapper(InterfaceObject *(*make)(CZrGenericPolymorph *, Record *), CZrGenericPolymorph *spawner,
                     Record *record, CZrLocalizedObject &wrapper)
{
    // A null record is refused by return value, while a failed spawn leaves make as a thrown
    // ZrResult, so callers can meet both.
    if (!record)
        return ZR_E_FAILED;
    InterfaceObject *made = make(spawner, record);
    wrapper.TakeFrom(made);
    return wrapper.IsSet() ? ZR_OK : ZR_E_FAILED;
}

// Makes an object over one array element. The new object keeps the element's address, so it is
// good only while the array's storage stays where it is.
template <class Array>
ZrResult HandOut(const Array &array, int32_t index, void **out, InterfaceObject *(*make)(CZrGenericPolymorph *,
                 typename Array::value_type *), CZrGenericPolymorph *spawner)
{
    if (!out)
        return ZR_E_FAILED;
    // The sign is tested before the cast, which would turn -1 into a huge size. With 3 elements 0
    // to 2 pass, while 3 and -1 are out of range.
    if (index < 0 || static_cast<size_t>(index) >= array.size())
        return ZR_E_OUTOFRANGE;
    *out = make(spawner, const_cast<typename Array::value_type *>(&array[static_cast<size_t>(index)]));
    return ZR_OK;
}

ZrResult CountOut(size_t count, int32_t *out)
{
    if (!out)
        return ZR_E_FAILED;
    *out = static_cast<int32_t>(count);
    return ZR_OK;
}

} // namespace

TreeWatch::TreeWatch(const Canvas *canvas)
{
    // Without a canvas there is no generation to follow; the watch stays off and Valid always
    // answers true.
    if (!canvas)
        return;
    m_watched = true;
    // Held weakly, so the watch does not keep the generation alive and can tell when its owner is
    // gone. If it is already gone here, Valid answers false from the start.
    m_generation = canvas->Generation();
    if (auto generation = m_generation.lock())
        m_count = generation->count;
}

// A watch taken at count 4 holds while the count is 4 and fails at 5, or when the generation no
// longer exists.
bool TreeWatch::Valid() const
{
    if (!m_watched)
        return true;
    const auto generation = m_generation.lock();
    return generation && generation->count == m_count;
}

// --- shape objects

Shape::Shape() : m_shapeSpawner(FindNamedPolymorph(kShapeFactory)), m_pathSpawner(FindNamedPolymorph(kPathFactory)) {}

ShapeNode *Shape::GetNode() const
{
    return m_watch.Valid() ? m_node : nullptr;
}

// The watch is renewed with the node, so the object is judged by the tree of its present node. A
// node without a canvas is not watched at all.
void Shape::SetNode(ShapeNode *node)
{
    m_node = node;
    m_watch = TreeWatch(node ? node->canvas : nullptr);
}

ZrResult Shape::ShapeCount(int32_t *outCount)
{
    ShapeNode *node = GetNode();
    return node ? CountOut(node->children.size(), outCount) : ZR_E_FAILED;
}

ZrResult Shape::ShapeByIndex(int32_t index, void **outShape)
{
    ShapeNode *node = GetNode();
    return node ? HandOut(node->children, index, outShape, &NewShapeObject, m_shapeSpawner) : ZR_E_FAILED;
}

ZrResult Shape::Parent(void **outParent)
{
    if (!outParent)
        return ZR_E_FAILED;
    *outParent = nullptr;
    ShapeNode *node = GetNode();
    if (!node)
        return ZR_E_FAILED;
    // A first-level shape gets a shape object over the root; only the root itself, which has no
    // parent node, answers with its canvas.
    if (node->parent) {
        *outParent = NewShapeObject(m_shapeSpawner, node->parent);
        return ZR_OK;
    }
    CZrUser_VectorCanvas canvas;
    if (!node->canvas || ZR_FAILED(node->canvas->WrapInterfaceObject(canvas)))
        return ZR_E_FAILED;
    return canvas.GetReference(outParent);
}

ZrResult Shape::PathCount(int32_t *outCount)
{
    ShapeNode *node = GetNode();
    return node ? CountOut(node->paths.size(), outCount) : ZR_E_FAILED;
}

ZrResult Shape::PathByIndex(int32_t index, void **outPath)
{
    ShapeNode *node = GetNode();
    return node ? HandOut(node->paths, index, outPath, &NewPathObject, m_pathSpawner) : ZR_E_FAILED;
}

void Shape::StyleChanged(const StyleEntry &style)
{
    ShapeNode *node = GetNode();
    // A change on the root is reported with a null node, meaning the canvas as a whole, and other
    // shapes are named. A node without a canvas has no listeners to tell.
    if (node && node->canvas)
        node->canvas->NotifyListeners(node->parent ? node : nullptr, nullptr, nullptr, style.GetName(),
                                      kShapeStyleChanged);
}

// --- path objects

PathData *Path::GetPathData() const
{
    return m_watch.Valid() ? m_path : nullptr;
}

// The current knot is dropped because it belonged to the path shown before.
void Path::SetPathData(PathData *path)
{
    m_path = path;
    m_current = nullptr;
    m_watch = TreeWatch(path && path->shape ? path->shape->canvas : nullptr);
}

// SelectKnotByID stores whatever address it is given, so the check is made here, by comparing it
// with the address of each knot before anyone reads through it. The search walks the knots on each
// call.
KnotData *Path::Current() const
{
    PathData *path = GetPathData();
    if (!path || !m_current)
        return nullptr;
    // Only knots of this path are read through.
    for (KnotData &knot : path->knots)
        if (&knot == m_current)
            return m_current;
    return nullptr;
}

ZrResult Path::IsClosed()
{
    PathData *path = GetPathData();
    if (!path)
        return ZR_E_FAILED;
    return path->closed ? ZR_YES : ZR_NO;
}

// The argument tells whether the path is open: 0 stores closed as 1, and 1 or any other value
// stores 0.
ZrResult Path::SetClosed(int32_t open)
{
    PathData *path = GetPathData();
    if (!path)
        return ZR_E_FAILED;
    path->closed = open == 0 ? 1 : 0;
    return ZR_OK;
}

ZrResult Path::KnotCount(int32_t *outCount)
{
    PathData *path = GetPathData();
    return path ? CountOut(path->knots.size(), outCount) : ZR_E_FAILED;
}

ZrResult Path::SelectKnotByIndex(int32_t index)
{
    // Cleared before the tests, so after a failed selection KnotPosition fails instead of
    // answering for the earlier knot.
    m_current = nullptr;
    PathData *path = GetPathData();
    // A path whose tree was rebuilt answers out of range here, not with the general failure.
    if (!path || index < 0 || static_cast<size_t>(index) >= path->knots.size())
        return ZR_E_OUTOFRANGE;
    m_current = &path->knots[static_cast<size_t>(index)];
    return ZR_OK;
}

ZrResult Path::SelectKnotByID(void *knot)
{
    m_current = static_cast<KnotData *>(knot);
    // Success means only that the address is not null; one that is no knot of this path shows up
    // later, when Current gives null.
    return knot ? ZR_OK : ZR_E_FAILED;
}

// The visitor receives no argument. Each knot is made current before Evaluate, and the visitor
// reads it through KnotID and KnotPosition. A path without knots answers ZR_OK with no visit.
ZrResult Path::EnumerateKnots(void *visitor)
{
    PathData *path = GetPathData();
    CZrUser_Visitor visit;
    if (!path || !visit.SetFrom(visitor))
        return ZR_E_FAILED;
    KnotData *remembered = m_current;
    ZrResult answer = ZR_OK;
    for (KnotData &knot : path->knots) {
        m_current = &knot;
        answer = visit.Evaluate();
        // Any answer but ZR_OK, success codes included, ends the walk and becomes the result.
        if (answer != ZR_OK)
            break;
    }
    // The caller's own selection survives the walk, also when the visitor stopped it early.
    m_current = remembered;
    return answer;
}

void *Path::KnotID()
{
    return Current();
}

ZrResult Path::KnotPosition(double *outX, double *outY)
{
    KnotData *knot = Current();
    // Both targets are tested before either is written, so a failure leaves them untouched.
    if (!knot || !outX || !outY)
        return ZR_E_FAILED;
    *outX = knot->x;
    *outY = knot->y;
    return ZR_OK;
}

// --- module operations

InterfaceObject *NewShapeObject(CZrGenericPolymorph *spawner, ShapeNode *node)
{
    return NewObjectOver<Shape>(spawner, node, &Shape::SetNode);
}

InterfaceObject *NewPathObject(CZrGenericPolymorph *spawner, PathData *path)
{
    return NewObjectOver<Path>(spawner, path, &Path::SetPathData);
}

ZrResult SpawnShape(ShapeNode *node, CZrLocalizedObject &wrapper)
{
    return IntoWrapper(&NewShapeObject, ShapeSpawner(), node, wrapper);
}

ZrResult SpawnPath(PathData *path, CZrLocalizedObject &wrapper)
{
    return IntoWrapper(&NewPathObject, PathSpawner(), path, wrapper);
}

Shape *ShapeFromObject(void *object)
{
    return static_cast<Shape *>(ObjectBehind(object, &IID_IZrVectorShape, ShapeSpawner()));
}

Path *PathFromObject(void *object)
{
    return static_cast<Path *>(ObjectBehind(object, &IID_IZrVectorPath, PathSpawner()));
}

void RegisterShapeFactories()
{
    // The unique_ptr frees the factory if adding a face throws; release then hands it over to the
    // registration.
    auto shapes = std::make_unique<CZrPolymorph<Shape>>();
    shapes->AddFace<CZrImpl_VectorShape>().AddFace<CZrImpl_Attributes>();
    AddNamedPolymorph(kShapeFactory, shapes.release());
    auto paths = std::make_unique<CZrPolymorph<Path>>();
    paths->AddFace<CZrImpl_VectorPath>();
    AddNamedPolymorph(kPathFactory, paths.release());
}

} // namespace VectorTools::Data
