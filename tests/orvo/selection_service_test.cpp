// The host's selection service as modules call it: types, packets, translations and the walk.
#include <orvo/host.hpp>
#include <orvo/host_adapter.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/item.hpp>

#include <orvo_abi/orvo_abi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

ORVO_HOST_TABLE(IZrSelectionType)

namespace {

using orvo::InterfaceRef;

// A module's selection type with 8-byte packets.
class ShapeType : public orvo::HostObject {
public:
    ShapeType() { addFace(IID_IZrSelectionType, face_, &kTable, this); }
    // The test that registers this type passes a uint64_t as its packet, so the size has to stay
    // equal to sizeof(uint64_t).
    uint32_t Size() { return 8; }
    const char *TypeName() { return "vectorShape"; }

private:
    static constexpr vt_IZrSelectionType kTable = orvo::hostTable_IZrSelectionType<ShapeType>();
    orvo::HostFace face_;
};

// Holds a host whose selection service looks at a scene with one mesh and one light. The raw table
// pointers sel_ and tr_ are borrowed from service_ and items_, so those two references must live
// as long as the pointers are used.
class SelectionServiceTest : public testing::Test {
protected:
    SelectionServiceTest()
    {
        cube_ = &scene_.model().addItem("mesh");
        cube_->setName("Cube");
        light_ = &scene_.model().addItem("light");
        // The scene has to be set before packets are asked for: without one, the translation
        // returns null even for a living item.
        host_.services().selection.setScene(&scene_);
        // The context stays the host's, so retain takes a reference of its own; adopt, used for
        // out parameters, takes over the one handed out.
        service_ = InterfaceRef::retain(host_.context()).query(IID_IZrSelectionService);
        sel_ = service_.as<vt_IZrSelectionService>();
        itemType_ = (*sel_)->LookupType(sel_, "item");
        void *translation = nullptr;
        EXPECT_EQ((*sel_)->AllocatePacketTranslation(sel_, "item", &translation), ZR_OK);
        items_ = InterfaceRef::adopt(translation);
        tr_ = items_.as<vt_IZrItemPacketTranslation>();
    }
    // Members are destroyed in reverse order, scene_ before host_. Unsetting the scene here keeps
    // the host from holding a pointer to a scene that is already gone.
    ~SelectionServiceTest() override { host_.services().selection.setScene(nullptr); }

    // Goes the way a module would: item to interface, interface to packet, packet to selection. A
    // failed ASSERT leaves only this helper, so the calling test runs on.
    void select(orvo::scene::Item &item)
    {
        InterfaceRef face = InterfaceRef::adopt(scene_.itemInterface(item));
        ASSERT_EQ((*sel_)->Select(sel_, itemType_, (*tr_)->Packet(tr_, face.get())), ZR_OK);
    }

    // The library's packet walk: every packet's item, in walk order.
    std::vector<void *> walk()
    {
        std::vector<void *> found;
        void *packet = nullptr;
        // A null handle starts the walk, each returned handle is passed back to get the next one,
        // and a null return ends it. The packet is delivered beside the handle.
        for (void *h = (*sel_)->Next(sel_, nullptr, itemType_, &packet); h;
             h = (*sel_)->Next(sel_, h, itemType_, &packet)) {
            void *item = nullptr;
            EXPECT_EQ((*tr_)->Item(tr_, packet, &item), ZR_OK);
            found.push_back(item);
            ZrRelease(item);   // the scene keeps its own: the pointer stays comparable
        }
        return found;
    }

    // Gives the interface's address without keeping a reference. That works only because the scene
    // holds its own reference, so the address stays valid and the same on each call.
    void *faceOf(orvo::scene::Item &item)
    {
        void *face = scene_.itemInterface(item);
        ZrRelease(face);
        return face;
    }

    orvo::Host host_;
    orvo::HostScene scene_;
    orvo::scene::Item *cube_ = nullptr;
    orvo::scene::Item *light_ = nullptr;
    InterfaceRef service_, items_;
    vt_IZrSelectionService **sel_ = nullptr;
    vt_IZrItemPacketTranslation **tr_ = nullptr;
    uint32_t itemType_ = 0;
};

TEST_F(SelectionServiceTest, HostTypesHaveDistinctCodesAndUnknownNamesHaveNone)
{
    std::vector<uint32_t> codes;
    for (const char *name : {"item", "channel", "vmap", "vertex", "edge", "polygon", "cinema"}) {
        const uint32_t code = (*sel_)->LookupType(sel_, name);
        // 0 is the answer for an unknown name, so no real type may use it. The count looks only at
        // codes gathered so far, which is enough to catch a pair of equal ones.
        EXPECT_NE(code, 0u) << name;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0) << name;
        codes.push_back(code);
    }
    EXPECT_EQ((*sel_)->LookupType(sel_, "nosuch"), 0u);
    void *translation = nullptr;
    EXPECT_EQ((*sel_)->AllocatePacketTranslation(sel_, "nosuch", &translation), ZR_E_NOTFOUND);
    // Clearing a code no type owns is reported as an error, not passed over as an empty selection.
    EXPECT_EQ((*sel_)->Clear(sel_, 0x12345678), ZR_E_NOTFOUND);
}

TEST_F(SelectionServiceTest, ItemsComeBackThroughPacketsInSelectionOrderOnceEach)
{
    EXPECT_TRUE(walk().empty());
    EXPECT_EQ((*sel_)->Current(sel_, itemType_), nullptr);

    select(*light_);
    select(*cube_);
    select(*light_);   // already selected: stays where it was
    EXPECT_EQ((*sel_)->Count(sel_, itemType_), 2);
    EXPECT_EQ(walk(), (std::vector<void *>{faceOf(*light_), faceOf(*cube_)}));

    void *current = nullptr;
    // The current item is the one added last. Selecting the light a second time did not move it to
    // the end, so the cube is still current.
    ASSERT_EQ((*tr_)->Item(tr_, (*sel_)->Current(sel_, itemType_), &current), ZR_OK);
    EXPECT_EQ(current, faceOf(*cube_));
    ZrRelease(current);
    void *first = nullptr;
    ASSERT_EQ((*tr_)->Item(tr_, (*sel_)->ByIndex(sel_, itemType_, 0), &first), ZR_OK);
    EXPECT_EQ(first, faceOf(*light_));
    ZrRelease(first);
    // Two items are selected, so 0 and 1 are the valid indices and 2 is the first one past the
    // end.
    EXPECT_EQ((*sel_)->ByIndex(sel_, itemType_, 2), nullptr);

    InterfaceRef light = InterfaceRef::adopt(scene_.itemInterface(*light_));
    // The packet is requested afresh from the item, so a caller need not have kept the one it
    // selected with.
    EXPECT_EQ((*sel_)->Deselect(sel_, itemType_, (*tr_)->Packet(tr_, light.get())), ZR_OK);
    EXPECT_EQ(walk(), (std::vector<void *>{faceOf(*cube_)}));
    EXPECT_EQ((*sel_)->Clear(sel_, itemType_), ZR_OK);
    EXPECT_TRUE(walk().empty());
}

TEST_F(SelectionServiceTest, TranslationRefusesWhatIsNotAnItemOfTheScene)
{
    orvo::HostScene other;
    // This interface is a valid item of a living scene, only not of the scene the service was
    // given. Being an item is therefore not enough to get a packet.
    InterfaceRef stranger = InterfaceRef::adopt(other.itemInterface(other.model().addItem("mesh")));
    EXPECT_EQ((*tr_)->Packet(tr_, stranger.get()), nullptr);
    EXPECT_EQ((*tr_)->Packet(tr_, nullptr), nullptr);
    void *item = nullptr;
    EXPECT_NE((*tr_)->Item(tr_, nullptr, &item), ZR_OK);
}

TEST_F(SelectionServiceTest, AnotherSceneDropsTheHostSelections)
{
    select(*cube_);
    // Going to no scene drops the selection as well: the count falls from 1 to 0, and the cube,
    // though still alive in its own scene, no longer gets a packet.
    host_.services().selection.setScene(nullptr);
    EXPECT_EQ((*sel_)->Count(sel_, itemType_), 0);
    EXPECT_EQ((*tr_)->Packet(tr_, faceOf(*cube_)), nullptr);
}

TEST_F(SelectionServiceTest, ItemTypesListsTheSelectedItemsTypesAndAsksForRoomWhenShort)
{
    select(*cube_);
    select(*light_);
    uint32_t codes[2] = {};
    uint32_t count = 0;
    // With room for one code and two needed, the call fails but still sets count to 2, so a caller
    // can size its buffer and ask again.
    EXPECT_EQ((*sel_)->ItemTypes(sel_, itemType_, codes, 1, &count), ZR_E_SHORTBUFFER);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ((*sel_)->ItemTypes(sel_, itemType_, codes, 2, &count), ZR_OK);
    // The codes follow the selection order, mesh before light.
    EXPECT_EQ(codes[0], cube_->type());
    EXPECT_EQ(codes[1], light_->type());
}

TEST_F(SelectionServiceTest, CurrentTypeAndTheSceneType)
{
    const uint32_t vertex = (*sel_)->LookupType(sel_, "vertex");
    // The list ends at the 0, which no type has as its code.
    const uint32_t types[] = {vertex, itemType_, 0};
    EXPECT_EQ((*sel_)->CurrentType(sel_, types), vertex);   // nothing selected: the first
    select(*cube_);
    // A type with something selected wins over an earlier one without: item is second in the list,
    // but vertex has no selection.
    EXPECT_EQ((*sel_)->CurrentType(sel_, types), itemType_);

    // "cinema" names the current scene even with nothing of it selected.
    const uint32_t cinema = (*sel_)->LookupType(sel_, "cinema");
    const auto *packet = static_cast<const orvo::ScenePacket *>((*sel_)->Current(sel_, cinema));
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->scene, &scene_.model());
    void *walked = nullptr;
    // Current and the walk differ for this type: Current hands out the scene, while Next finds
    // nothing because nothing was selected explicitly.
    EXPECT_EQ((*sel_)->Next(sel_, nullptr, cinema, &walked), nullptr);
}

TEST_F(SelectionServiceTest, ModuleTypesKeepPacketsByValueUnderTheirCode)
{
    orvo::SelectionStore &store = host_.services().selection;
    const uint32_t vshp = ZR_ID4('V', 'S', 'H', 'P');
    ASSERT_TRUE(store.addModuleType("vectorShape", vshp, InterfaceRef::adopt((new ShapeType)->primaryInterface())));
    // Both the name and the code must be new. This call repeats the name with a free code, the
    // next one takes a free name with the code of the host's item type.
    EXPECT_FALSE(store.addModuleType("vectorShape", 1, InterfaceRef::adopt((new ShapeType)->primaryInterface())));
    EXPECT_FALSE(store.addModuleType("other", itemType_, InterfaceRef::adopt((new ShapeType)->primaryInterface())));
    EXPECT_EQ((*sel_)->LookupType(sel_, "vectorShape"), vshp);

    // The module copies into one shared slot: the host must copy at once.
    uint64_t slot = 0x1111;
    ASSERT_EQ((*sel_)->Select(sel_, vshp, &slot), ZR_OK);
    slot = 0x2222;
    ASSERT_EQ((*sel_)->Select(sel_, vshp, &slot), ZR_OK);
    // The same value again adds nothing, so three calls leave two packets. Had the host kept the
    // address of slot, both entries would now read 0x2222.
    ASSERT_EQ((*sel_)->Select(sel_, vshp, &slot), ZR_OK);
    std::vector<uint64_t> walked;
    void *packet = nullptr;
    for (void *h = (*sel_)->Next(sel_, nullptr, vshp, &packet); h; h = (*sel_)->Next(sel_, h, vshp, &packet)) {
        uint64_t value = 0;
        // The walk yields an untyped pointer to packet bytes; memcpy reads them without assuming
        // alignment or object type.
        std::memcpy(&value, packet, sizeof value);
        walked.push_back(value);
    }
    EXPECT_EQ(walked, (std::vector<uint64_t>{0x1111, 0x2222}));

    // Host scenes do not touch module selections.
    store.setScene(nullptr);
    EXPECT_EQ((*sel_)->Count(sel_, vshp), 2);
    // Dropping the module types removes their names too, so the lookup gives 0 again, as for a
    // name never added.
    store.dropModuleTypes();
    EXPECT_EQ((*sel_)->LookupType(sel_, "vectorShape"), 0u);
}

} // namespace
