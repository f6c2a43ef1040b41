// The canvas value as the host sees it: how it is listed and made, its copies, and its shapes,
// paths and knots reached through the selection system.
#include "canvas_host.hpp"

#include <algorithm>
#include <cstring>

namespace {

// The type codes under which the tests put path and knot packets into the selection and look them
// up again.
constexpr uint32_t kPathPackets = ZR_ID4('V', 'P', 'T', 'H');
constexpr uint32_t kKnotPackets = ZR_ID4('V', 'K', 'N', 'T');

// An object handed out with one reference, released at the end of the scope.
struct Held {
    // Passed by address as the out pointer of a call. Filling it a second time would lose the
    // first reference, so a holder is reused only after calls that were refused.
    void *object = nullptr;
    ~Held()
    {
        if (object)
            ZrRelease(object);
    }
    // Answers a borrowed face, or null when the holder is empty or the interface is refused. The
    // face must not be used after the holder's scope ends.
    template <class VT>
    VT **As(const ZrGuid &iid) const
    {
        void *face = nullptr;
        if (!object || ZR_FAILED(ZrQueryInterface(object, &iid, &face)))
            return nullptr;
        ZrRelease(face);   // this holder keeps the object alive
        return static_cast<VT **>(face);
    }
};

std::vector<std::string> Names(const orvo::LoadedModule &module)
{
    std::vector<std::string> names;
    for (const auto &server : module.servers())
        names.push_back(server.name);
    return names;
}

} // namespace

TEST_F(CanvasHost, TheCanvasIsListedAsAValueServerAndMadeOnlyByItsValueInterface)
{
    // The fixture's SetUp has loaded the module by now.
    const orvo::LoadedModule &module = *host.modules().at(0);
    const auto names = Names(module);
    EXPECT_NE(std::find(names.begin(), names.end(), "shapecanvas.canvas"), names.end());
    for (const char *internal : {"shapecanvas.shape", "shapecanvas.path", "shapecanvas.item.inst", "shapecanvas.listener"})
        EXPECT_EQ(std::find(names.begin(), names.end(), internal), names.end()) << internal;
    const auto canvas = std::find_if(module.servers().begin(), module.servers().end(),
                                     [](const auto &s) { return s.name == "shapecanvas.canvas"; });
    EXPECT_TRUE(ZrGuidEqual(&*canvas->firstInterface, &IID_IZrValue));

    Held value;
    EXPECT_EQ(module.generate("shapecanvas.canvas", IID_IZrValue, &value.object), ZR_OK);
    auto **tags = value.As<vt_IZrTagDescription>(IID_IZrTagDescription);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ((*tags)->TagCount(tags), 0u);
    Held other;
    // The canvas does answer this interface when queried, as the tests below rely on, but it
    // cannot be made by it.
    EXPECT_EQ(module.generate("shapecanvas.canvas", IID_IZrVectorShape, &other.object), ZR_E_NOTFOUND);
}

TEST_F(CanvasHost, ACopiedItemHasADeepIndependentCopyOfItsCanvas)
{
    Run("item.create shapecanvas.item name:A");
    Run("shapecanvas.gendata");
    const auto original = WithoutPointers(Run("shapecanvas.dumpdata"));
    orvo::scene::Item &copy = scene.model().deriveItem(Item("A"));
    // The lookups by name take the first match, so the copy needs a name of its own before Canvas
    // can reach it.
    copy.setName("B");
    EXPECT_EQ(Canvas("B").writeStream(), Canvas("A").writeStream());

    // A style of the copy's first shape changes; the original keeps its own value.
    auto **root = Face<vt_IZrVectorShape>(Canvas("B"), IID_IZrVectorShape);
    // The shape comes with a reference for the caller, unlike the borrowed root face.
    Held first;
    ASSERT_EQ((*root)->ShapeByIndex(root, 0, &first.object), ZR_OK);
    auto **styles = first.As<vt_IZrAttributes>(IID_IZrAttributes);
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ((*styles)->SetInt(styles, 0, 3), ZR_E_FAILED);   // a float style takes no integer
    EXPECT_EQ((*styles)->SetFloat(styles, 0, 0.5), ZR_OK);
    // The streams were equal before the write, so a difference now shows that the two canvases
    // share no style.
    EXPECT_NE(Canvas("B").writeStream(), Canvas("A").writeStream());
    // Nothing has been selected since A was made, so the command still dumps A.
    EXPECT_EQ(WithoutPointers(Run("shapecanvas.dumpdata")), original);
    Run("select.item B");
    const auto changed = WithoutPointers(Run("shapecanvas.dumpdata"));
    // Counted from zero, so this is the eighth line of the dump. The value is the 0.5 written to
    // style 0 above.
    EXPECT_EQ(changed.at(7), "-----fillColor.R (float): 0.500000");
}

TEST_F(CanvasHost, APathAndAKnotSelectedResolveToTheirObjectsAndItem)
{
    Run("item.create shapecanvas.item name:Canvas");
    Run("shapecanvas.gendata");
    auto **selection = static_cast<vt_IZrSelectionService **>(nullptr);
    {
        void *service = nullptr;
        ASSERT_EQ(ZrQueryInterface(host.context(), &IID_IZrSelectionService, &service), ZR_OK);
        ZrRelease(service);   // the context keeps its services
        selection = static_cast<vt_IZrSelectionService **>(service);
    }
    // Translators turn objects into packets the selection can hold, and packets back into objects.
    Held paths, knots;
    ASSERT_EQ((*selection)->AllocatePacketTranslation(selection, "vectorPath", &paths.object), ZR_OK);
    ASSERT_EQ((*selection)->AllocatePacketTranslation(selection, "vectorKnot", &knots.object), ZR_OK);
    auto **pathTx = paths.As<vt_IZrVectorPathPacketTranslation>(IID_IZrVectorPathPacketTranslation);
    auto **knotTx = knots.As<vt_IZrVectorKnotPacketTranslation>(IID_IZrVectorKnotPacketTranslation);
    ASSERT_TRUE(pathTx && knotTx);

    // The first path of the third shape's first child: a closed square.
    auto **root = Face<vt_IZrVectorShape>(Canvas("Canvas"), IID_IZrVectorShape);
    Held group, child, path;
    ASSERT_EQ((*root)->ShapeByIndex(root, 2, &group.object), ZR_OK);
    auto **groupShape = group.As<vt_IZrVectorShape>(IID_IZrVectorShape);
    ASSERT_EQ((*groupShape)->ShapeByIndex(groupShape, 0, &child.object), ZR_OK);
    auto **childShape = child.As<vt_IZrVectorShape>(IID_IZrVectorShape);
    ASSERT_EQ((*childShape)->PathByIndex(childShape, 0, &path.object), ZR_OK);
    auto **square = path.As<vt_IZrVectorPath>(IID_IZrVectorPath);
    // A path object has a current knot, which KnotID and KnotPosition refer to, so a knot has to
    // be selected before either is asked.
    ASSERT_EQ((*square)->SelectKnotByIndex(square, 2), ZR_OK);
    void *knot = (*square)->KnotID(square);

    ASSERT_EQ((*selection)->Select(selection, kPathPackets, (*pathTx)->MakePacket(pathTx, path.object)), ZR_OK);
    ASSERT_EQ((*selection)->Select(selection, kKnotPackets, (*knotTx)->MakePacket(knotTx, knot)), ZR_OK);

    void *packet = nullptr;
    ASSERT_NE((*selection)->Next(selection, nullptr, kPathPackets, &packet), nullptr);
    Held selectedPath, pathItem;
    // This is another object over the same path, so it is recognised by what it shows: four knots,
    // closed.
    ASSERT_EQ((*pathTx)->ToPath(pathTx, packet, &selectedPath.object), ZR_OK);
    auto **resolved = selectedPath.As<vt_IZrVectorPath>(IID_IZrVectorPath);
    int32_t count = 0;
    EXPECT_EQ((*resolved)->KnotCount(resolved, &count), ZR_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ((*resolved)->IsClosed(resolved), ZR_YES);
    ASSERT_EQ((*pathTx)->ToItem(pathTx, packet, &pathItem.object), ZR_OK);
    EXPECT_EQ(&scene.itemOf(pathItem.object), &Item("Canvas"));

    ASSERT_NE((*selection)->Next(selection, nullptr, kKnotPackets, &packet), nullptr);
    // A plain identifier and not an object: it carries no reference and goes into no holder.
    void *selectedKnot = nullptr;
    EXPECT_EQ((*knotTx)->ToKnot(knotTx, packet, &selectedKnot), ZR_OK);
    EXPECT_EQ(selectedKnot, knot);
    Held knotPath;
    ASSERT_EQ((*knotTx)->ToPath(knotTx, packet, &knotPath.object), ZR_OK);
    auto **onPath = knotPath.As<vt_IZrVectorPath>(IID_IZrVectorPath);
    // This path object came from the packet and has its own current knot, so the knot is chosen
    // again, now by identifier. Reading the position of the square's third knot then shows that
    // the identifier means the same on both.
    ASSERT_EQ((*onPath)->SelectKnotByID(onPath, selectedKnot), ZR_OK);
    double x = 0, y = 0;
    ASSERT_EQ((*onPath)->KnotPosition(onPath, &x, &y), ZR_OK);
    EXPECT_DOUBLE_EQ(x, 0.468);
    EXPECT_DOUBLE_EQ(y, 0.468);

    // A style write is no rebuild: the packets still resolve.
    Held first;
    ASSERT_EQ((*root)->ShapeByIndex(root, 0, &first.object), ZR_OK);
    auto **styles = first.As<vt_IZrAttributes>(IID_IZrAttributes);
    ASSERT_EQ((*styles)->SetFloat(styles, 0, 0.25), ZR_OK);
    Held again;
    // Fetched again from the selection, so that what is resolved is what the selection holds after
    // the write.
    void *stillSelected = (*selection)->ByIndex(selection, kPathPackets, 0);
    ASSERT_EQ((*pathTx)->ToPath(pathTx, stillSelected, &again.object), ZR_OK);
    auto **same = again.As<vt_IZrVectorPath>(IID_IZrVectorPath);
    EXPECT_EQ((*same)->KnotCount(same, &count), ZR_OK);
    EXPECT_EQ(count, 4);
    Held shapes;
    ASSERT_EQ((*selection)->AllocatePacketTranslation(selection, "vectorShape", &shapes.object), ZR_OK);
    auto **shapeTx = shapes.As<vt_IZrVectorShapePacketTranslation>(IID_IZrVectorShapePacketTranslation);
    ASSERT_TRUE(shapeTx);
    // Copied out because the translator has one packet slot, which its next MakePacket would
    // overwrite. A packet takes eight bytes, as the next test checks.
    uint64_t childPacket = 0;
    std::memcpy(&childPacket, (*shapeTx)->MakePacket(shapeTx, child.object), sizeof childPacket);
    Held childAgain;
    ASSERT_EQ((*shapeTx)->ToShape(shapeTx, &childPacket, &childAgain.object), ZR_OK);

    // A rebuild replaces the tree: objects over the old one show nothing any more, and packets
    // made before name freed elements, which resolve to nothing.
    Run("shapecanvas.gendata");
    // Tried on objects of three origins: a path resolved from a packet, a path reached through the
    // tree, and a shape.
    EXPECT_EQ((*resolved)->KnotCount(resolved, &count), ZR_E_FAILED);
    EXPECT_EQ((*square)->KnotPosition(square, &x, &y), ZR_E_FAILED);
    EXPECT_EQ((*childShape)->ShapeCount(childShape, &count), ZR_E_FAILED);
    void *stalePath = (*selection)->ByIndex(selection, kPathPackets, 0);
    void *staleKnot = (*selection)->ByIndex(selection, kKnotPackets, 0);
    // The selection keeps its packets through the rebuild; it is resolving them that fails.
    ASSERT_TRUE(stalePath && staleKnot);
    // One holder serves all these calls because a refused call must leave it null, as the check
    // after them confirms.
    Held none;
    EXPECT_EQ((*pathTx)->ToPath(pathTx, stalePath, &none.object), ZR_E_FAILED);
    EXPECT_EQ((*pathTx)->ToItem(pathTx, stalePath, &none.object), ZR_E_FAILED);
    EXPECT_EQ((*knotTx)->ToPath(knotTx, staleKnot, &none.object), ZR_E_FAILED);
    EXPECT_EQ((*knotTx)->ToCanvas(knotTx, staleKnot, &none.object), ZR_E_FAILED);
    EXPECT_EQ((*shapeTx)->ToShape(shapeTx, &childPacket, &none.object), ZR_E_FAILED);
    EXPECT_EQ(none.object, nullptr);
    // The knot identifier itself is only handed back, never read.
    EXPECT_EQ((*knotTx)->ToKnot(knotTx, staleKnot, &selectedKnot), ZR_OK);
    EXPECT_EQ(selectedKnot, knot);
}

TEST_F(CanvasHost, ACanvasWithoutItemAnswersNotFoundForItsItemUntilLinked)
{
    void *service = nullptr;
    ASSERT_EQ(ZrQueryInterface(host.context(), &IID_IZrSelectionService, &service), ZR_OK);
    ZrRelease(service);
    auto **selection = static_cast<vt_IZrSelectionService **>(service);
    Held shapes;
    ASSERT_EQ((*selection)->AllocatePacketTranslation(selection, "vectorShape", &shapes.object), ZR_OK);
    auto **tx = shapes.As<vt_IZrVectorShapePacketTranslation>(IID_IZrVectorShapePacketTranslation);
    // The translator also answers the interface that compares and measures its packets.
    auto **type = shapes.As<vt_IZrSelectionType>(IID_IZrSelectionType);
    ASSERT_TRUE(tx && type);

    Held loose;
    // Made straight from the module, so no item owns this canvas.
    ASSERT_EQ(host.modules().at(0)->generate("shapecanvas.canvas", IID_IZrValue, &loose.object), ZR_OK);
    void *packet = (*tx)->MakePacket(tx, loose.object);
    Held item, canvas;
    // Not found, where a packet from a replaced tree answers a failure: this packet does resolve
    // to a canvas, which simply has no item.
    EXPECT_EQ((*tx)->ToItem(tx, packet, &item.object), ZR_E_NOTFOUND);
    ASSERT_EQ((*tx)->ToCanvas(tx, packet, &canvas.object), ZR_OK);
    // The two pointers may be different faces, so they are compared as objects and not by address.
    EXPECT_TRUE(SameObjectAs(canvas.object, loose.object));

    Run("item.create shapecanvas.item name:Canvas");
    auto **linked = Face<vt_IZrVectorShape>(Canvas("Canvas"), IID_IZrVectorShape);
    void *second = (*tx)->MakePacket(tx, linked);
    // From here on packet names the linked canvas too, so what had to be asked about the loose one
    // was asked above.
    EXPECT_EQ(second, packet);   // one packet slot per type
    // The holder can be used again because the earlier request left it null.
    EXPECT_EQ((*tx)->ToItem(tx, second, &item.object), ZR_OK);
    EXPECT_EQ(&scene.itemOf(item.object), &Item("Canvas"));

    // These are plain numbers and no real packets: Compare orders the eight bytes by value and
    // does not resolve them.
    const uint64_t low = 1, high = 2;
    EXPECT_EQ((*type)->Compare(type, &low, &low), 0);
    EXPECT_EQ((*type)->Compare(type, &low, &high), -1);
    EXPECT_EQ((*type)->Compare(type, &high, &low), 1);
    EXPECT_EQ((*type)->Size(type), 8u);
}
