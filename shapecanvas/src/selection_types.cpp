/*
 * Packs the address of a shape node, path or knot into a packet and turns such packets back into
 * host objects. MakePacket writes the address into a static slot of its type. The translations to
 * path, shape, canvas and item read it back through Required, climb from knot to path to node to
 * canvas as far as needed, and produce an object at the level asked for. The helpers report a
 * missing link or a dead element by throwing a ZrResult, so the calls can be nested without a test
 * at each step.
 */
#include "selection_types.hpp"

#include "canvas.hpp"
#include "live_elements.hpp"

#include <zrsdk/this_module.hpp>

#include <cstring>
#include <type_traits>

namespace VectorTools::Select {
namespace {

using Data::Canvas;
using Data::KnotData;
using Data::PathData;
using Data::ShapeNode;

// One packet per type: each MakePacket of the type overwrites the one before.
void *g_shapePacket = nullptr;
void *g_pathPacket = nullptr;
void *g_knotPacket = nullptr;

// The packet is untyped memory, so the address is copied out byte by byte instead of read through
// a cast pointer. A null packet throws; a packet that holds a null address returns null for the
// caller to judge.
template <class T>
T *Element(const void *packet)
{
    if (!packet)
        throw ZrResult(ZR_E_FAILED);
    T *element = nullptr;
    std::memcpy(&element, packet, sizeof element);
    return element;
}

// The element a packet names, only while it is in a live tree: packets outlive rebuilds.
template <class T>
T *Required(const void *packet)
{
    using Data::ElementKind;
    // Whatever is neither ShapeNode nor PathData counts as a knot, so a further element type needs
    // its own branch here.
    constexpr ElementKind kind = std::is_same_v<T, ShapeNode>  ? ElementKind::Shape
                                 : std::is_same_v<T, PathData> ? ElementKind::Path
                                                               : ElementKind::Knot;
    T *element = Element<T>(packet);
    // IsLive has to answer before a field of the element is read, because the address may belong
    // to a tree that was since freed.
    if (!element || !Data::IsLive(element, kind))
        throw ZrResult(ZR_E_FAILED);
    return element;
}

// A null result pointer throws. The target is cleared first, so a callee that fails without
// writing leaves null there.
void **Out(void **out)
{
    if (!out)
        throw ZrResult(ZR_E_FAILED);
    *out = nullptr;
    return out;
}

// Orders packets by the stored address as an unsigned number and never reads through it, so
// packets of vanished elements still compare. A null packet counts as address 0: null against 0x10
// gives -1. The values are compared, not subtracted, since a 64-bit difference does not fit the
// int32_t result.
int32_t ComparePackets(const void *a, const void *b)
{
    uint64_t x = 0, y = 0;
    if (a)
        std::memcpy(&x, a, sizeof x);
    if (b)
        std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : x > y ? 1 : 0;
}

// First of three climbing steps (path to node, knot to path, node to canvas). Each throws when the
// link is null, as for an element not attached to a parent.
ShapeNode *NodeOf(PathData *path)
{
    if (!path->shape)
        throw ZrResult(ZR_E_FAILED);
    return path->shape;
}

PathData *PathOf(KnotData *knot)
{
    if (!knot->path)
        throw ZrResult(ZR_E_FAILED);
    return knot->path;
}

Canvas *CanvasOf(ShapeNode *node)
{
    if (!node->canvas)
        throw ZrResult(ZR_E_FAILED);
    return node->canvas;
}

ZrResult CanvasOut(ShapeNode *node, void **out)
{
    CZrUser_VectorCanvas canvas;
    if (ZR_FAILED(CanvasOf(node)->WrapInterfaceObject(canvas)))
        return ZR_E_FAILED;
    // Any answer but ZR_OK, even another success code, is turned into a failure.
    return canvas.GetReference(Out(out)) == ZR_OK ? ZR_OK : ZR_E_FAILED;
}

ZrResult ItemOut(ShapeNode *node, void **out)
{
    return CanvasOf(node)->Item(Out(out));
}

// A node with a parent as a shape object; the root as its canvas.
ZrResult NodeAsShape(ShapeNode *node, void **out)
{
    if (!node->parent)
        return CanvasOut(node, out);
    *Out(out) = Data::NewShapeObject(FindNamedPolymorph(Data::kShapeFactory), node);
    return ZR_OK;
}

// Unlike NodeAsShape this gives a shape object for the root too; the path and knot translations
// use it.
ZrResult ShapeObjectOut(ShapeNode *node, void **out)
{
    *Out(out) = Data::NewShapeObject(FindNamedPolymorph(Data::kShapeFactory), node);
    return ZR_OK;
}

ZrResult PathObjectOut(PathData *path, void **out)
{
    *Out(out) = Data::NewPathObject(FindNamedPolymorph(Data::kPathFactory), path);
    return ZR_OK;
}

// The packet is the address of the slot, not the element's address. A null element still gives a
// usable packet pointer, whose content is 0 and which Required later refuses.
void *Slot(void *&slot, const void *element)
{
    std::memcpy(&slot, &element, sizeof slot);
    return &slot;
}

// Index 0 is the one tag, in step with TagCount; 1 and above are out of range, and that is tested
// before the null result.
ZrResult CodeTag(uint32_t index, ZrTagDescRecord *out, const char *code)
{
    if (index >= 1)
        return ZR_E_OUTOFRANGE;
    if (!out)
        return ZR_E_FAILED;
    *out = {"selType.codeID4", code, nullptr};
    return ZR_OK;
}

// Translation is the one interface in which the three types differ.
template <class T, class Translation>
void Register(const char *name)
{
    AddServer(name, MakeServerPolymorph<T, CZrImpl_SelectionType, Translation, CZrImpl_TagDescription>());
}

} // namespace

// --- vectorShape

int32_t Shape::SelectionType::Compare(const void *a, const void *b)
{
    return ComparePackets(a, b);
}

ZrResult Shape::SelectionType::ToShape(const void *packet, void **outShape)
{
    return NodeAsShape(Required<ShapeNode>(packet), outShape);
}

ZrResult Shape::SelectionType::ToCanvas(const void *packet, void **outCanvas)
{
    return CanvasOut(Required<ShapeNode>(packet), outCanvas);
}

ZrResult Shape::SelectionType::ToItem(const void *packet, void **outItem)
{
    return ItemOut(Required<ShapeNode>(packet), outItem);
}

void *Shape::SelectionType::MakePacket(void *object)
{
    ShapeNode *node = nullptr;
    CZrUser_VectorCanvas canvas;
    // A canvas is tried first and stands for its root node. An object with a canvas face but no
    // canvas of this module behind it is not tried as a shape again, so node stays null.
    if (canvas.SetFrom(object)) {
        if (Canvas *behind = Data::CanvasFromObject(object))
            node = behind->RootShape();
    } else if (Data::Shape *shape = Data::ShapeFromObject(object)) {
        // GetNode answers null after a rebuild, so a stale shape object gives an empty packet and
        // not an old address.
        node = shape->GetNode();
    }
    return Slot(g_shapePacket, node);
}

ZrResult Shape::SelectionType::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    return CodeTag(index, out, "VSHP");
}

// --- vectorPath

int32_t Path::SelectionType::Compare(const void *a, const void *b)
{
    return ComparePackets(a, b);
}

ZrResult Path::SelectionType::ToPath(const void *packet, void **outPath)
{
    return PathObjectOut(Required<PathData>(packet), outPath);
}

ZrResult Path::SelectionType::ToShape(const void *packet, void **outShape)
{
    return ShapeObjectOut(NodeOf(Required<PathData>(packet)), outShape);
}

ZrResult Path::SelectionType::ToCanvas(const void *packet, void **outCanvas)
{
    return CanvasOut(NodeOf(Required<PathData>(packet)), outCanvas);
}

ZrResult Path::SelectionType::ToItem(const void *packet, void **outItem)
{
    return ItemOut(NodeOf(Required<PathData>(packet)), outItem);
}

void *Path::SelectionType::MakePacket(void *path)
{
    const Data::Path *behind = Data::PathFromObject(path);
    return Slot(g_pathPacket, behind ? behind->GetPathData() : nullptr);
}

ZrResult Path::SelectionType::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    return CodeTag(index, out, "VPTH");
}

// --- vectorKnot

int32_t Knot::SelectionType::Compare(const void *a, const void *b)
{
    return ComparePackets(a, b);
}

// The result is the knot's address itself, the form Path::SelectKnotByID takes, so the caller has
// no reference to release.
ZrResult Knot::SelectionType::ToKnot(const void *packet, void **outKnot)
{
    KnotData *knot = Element<KnotData>(packet);
    *Out(outKnot) = knot;
    return ZR_OK;
}

ZrResult Knot::SelectionType::ToPath(const void *packet, void **outPath)
{
    return PathObjectOut(PathOf(Required<KnotData>(packet)), outPath);
}

ZrResult Knot::SelectionType::ToShape(const void *packet, void **outShape)
{
    return ShapeObjectOut(NodeOf(PathOf(Required<KnotData>(packet))), outShape);
}

ZrResult Knot::SelectionType::ToCanvas(const void *packet, void **outCanvas)
{
    return CanvasOut(NodeOf(PathOf(Required<KnotData>(packet))), outCanvas);
}

ZrResult Knot::SelectionType::ToItem(const void *packet, void **outItem)
{
    return ItemOut(NodeOf(PathOf(Required<KnotData>(packet))), outItem);
}

// A knot comes in as a plain address, as KnotID gives it, so there is no host object to look
// behind and it is stored as it is.
void *Knot::SelectionType::MakePacket(void *knot)
{
    return Slot(g_knotPacket, knot);
}

ZrResult Knot::SelectionType::DescribeTag(uint32_t index, ZrTagDescRecord *out)
{
    return CodeTag(index, out, "VKNT");
}

// Each name equals what the type's TypeName answers. The test command asks for "vectorShape" by
// the same text, so they have to change together.
void Initialize()
{
    Register<Shape::SelectionType, CZrImpl_VectorShapePacketTranslation>("vectorShape");
    Register<Path::SelectionType, CZrImpl_VectorPathPacketTranslation>("vectorPath");
    Register<Knot::SelectionType, CZrImpl_VectorKnotPacketTranslation>("vectorKnot");
}

// The packet slots own nothing, so they leave nothing to free.
void Cleanup() {}

} // namespace VectorTools::Select
