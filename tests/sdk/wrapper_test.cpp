/*
 * Drives the SDK's wrapper classes against fake host objects and checks what the calls do to the
 * reference counts. A fake builds its function tables from lambdas, which find their object again
 * through the self pointer and answer from plain fields, so a test changes a field to make the
 * next host call fail. A fake starts with one reference of its own, so a count of 2 means that one
 * wrapper holds it as well. The later tests hand one wrapper to another, to cover calls that join
 * two interfaces.
 */
#include "fake_host.hpp"

#include <zrsdk/wrappers.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// An item with a name, an identity, channels, a parent and children; also a string-tag face.
class Item : public fake::Object {
public:
    explicit Item(std::string name) : ident(std::move(name))
    {
        // Built once, at the first construction, and shared by the items made later. The faces
        // keep a pointer to it, so it has to outlive them. What differs between items is reached
        // through Of<Item>(self), as the lambdas capture nothing.
        static const vt_IZrItem table = [] {
            auto t = fake::CommonTable<vt_IZrItem>();
            // A mismatch answers typeAnswer, ZR_NO at first. That is not a failure code, so IsA
            // has to look for the yes and cannot merely rule out failures.
            t.TestType = [](vt_IZrItem **self, uint32_t type) { return Of<Item>(self)->type == type ? ZR_YES : Of<Item>(self)->typeAnswer; };
            // The text is written even when identAnswer is a failure, so a caller has to go by the
            // result. The pointer leads into the item's own string.
            t.Ident = [](vt_IZrItem **self, const char **out) {
                *out = Of<Item>(self)->ident.c_str();
                return Of<Item>(self)->identAnswer;
            };
            // An unknown name leaves the out value untouched.
            t.ChannelLookup = [](vt_IZrItem **self, const char *name, int32_t *out) {
                auto &channels = Of<Item>(self)->channels;
                auto found = channels.find(name);
                if (found == channels.end())
                    return ZR_E_NOTFOUND;
                *out = found->second;
                return ZR_OK;
            };
            // The parent is handed out with a reference added for the caller. Without a parent the
            // out pointer stays as it was and the answer is a failure.
            t.Parent = [](vt_IZrItem **self, void **out) {
                Item *parent = Of<Item>(self)->parent;
                if (!parent)
                    return ZR_E_FAILED;
                ++parent->refs;
                *out = parent->FaceOf(IID_IZrItem);
                return ZR_OK;
            };
            return t;
        }();
        // Holds just the entries common to all interfaces, which is enough for queries from one
        // face to the other.
        static const vt_IZrStringTag tags = fake::CommonTable<vt_IZrStringTag>();
        AddFace(IID_IZrItem, &table);
        AddFace(IID_IZrStringTag, &tags);
    }
    void *Ptr() { return FaceOf(IID_IZrItem); }

    std::string ident;
    uint32_t type = 4;
    ZrResult typeAnswer = ZR_NO;
    ZrResult identAnswer = ZR_OK;
    // The index is 3 rather than 0 so that a result left at its default cannot pass for a found
    // channel.
    std::map<std::string, int32_t> channels{{"size", 3}};
    // Not counted: the parent has to outlive the calls that ask for it.
    Item *parent = nullptr;
};

TEST(Wrapper, SetFromRetainsAndReleasesTheOldPointerOnEveryPath)
{
    Item a("a"), b("b");
    fake::Log notAnItem;
    CZrUser_Item w(a.Ptr());
    EXPECT_TRUE(w.IsSet());
    // The item's own reference and the wrapper's.
    EXPECT_EQ(a.refs, 2);

    EXPECT_TRUE(w.SetFrom(a.Ptr()));   // the same object: retained before the old one goes
    EXPECT_EQ(a.refs, 2);
    EXPECT_TRUE(w.SetFrom(b.Ptr()));
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(b.refs, 2);

    EXPECT_FALSE(w.SetFrom(notAnItem.First()));   // refused query: the old one still goes
    EXPECT_FALSE(w.IsSet());
    EXPECT_EQ(b.refs, 1);
    // A refused query adds no reference, so there is none to give back.
    EXPECT_EQ(notAnItem.refs, 1);

    w.SetFrom(a.Ptr());
    // Null empties the wrapper as a refused object does: a goes from 2 back to 1.
    EXPECT_FALSE(w.SetFrom(nullptr));
    EXPECT_EQ(a.refs, 1);

    // Another face of the same object is queried for the wrapper's own interface.
    EXPECT_TRUE(w.SetFrom(a.FaceOf(IID_IZrStringTag)));
    EXPECT_EQ(w.RawPointer(), a.Ptr());
}

TEST(Wrapper, RetainHoldsItsOwnReferenceWithoutAQuery)
{
    Item a("a"), b("b");
    CZrUser_Item w;
    w.Retain(static_cast<vt_IZrItem **>(a.Ptr()));
    EXPECT_EQ(w.RawPointer(), a.Ptr());
    EXPECT_EQ(a.refs, 2);
    w.Retain(w.Pointer());   // the same object: kept alive while the old reference goes
    EXPECT_EQ(a.refs, 2);
    w.Retain(static_cast<vt_IZrItem **>(b.Ptr()));
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(b.refs, 2);
    w.Retain(nullptr);
    EXPECT_FALSE(w.IsSet());
    EXPECT_EQ(b.refs, 1);
    // The map adds a zero entry for an interface that was not asked for, so the sum is 0 when
    // neither item was queried. Retain takes a pointer already of the right type and needs no
    // query.
    EXPECT_EQ(a.queries[fake::Object::Text(IID_IZrItem)] + b.queries[fake::Object::Text(IID_IZrItem)], 0);
}

TEST(Wrapper, TakeFromGivesTheCallersReferenceBackEvenWhenRefused)
{
    Item a("a");
    fake::Log notAnItem;
    CZrUser_Item w;
    ++a.refs;   // what a host out pointer hands over
    EXPECT_TRUE(w.TakeFrom(a.Ptr()));
    // The count was 2 before the call, with the handed-over reference, and is 2 after it: the
    // wrapper's reference has taken the place of the caller's.
    EXPECT_EQ(a.refs, 2);

    ++notAnItem.refs;
    // Two references go in one refused call: the one handed over with notAnItem and the one the
    // wrapper held on a.
    EXPECT_FALSE(w.TakeFrom(notAnItem.First()));
    EXPECT_EQ(notAnItem.refs, 1);
    EXPECT_EQ(a.refs, 1);

    w.SetFrom(a.Ptr());
    EXPECT_FALSE(w.TakeFrom(nullptr));
    EXPECT_FALSE(w.IsSet());
    EXPECT_EQ(a.refs, 1);
}

TEST(Wrapper, CopiesHoldTheirOwnReference)
{
    Item a("a");
    CZrUser_Item empty;
    {
        auto source = std::make_unique<CZrUser_Item>(a.Ptr());
        CZrUser_Item copy(*source);
        std::vector<CZrUser_Item> many(3, copy);
        // The item's own reference, then one each for source, copy and the three elements.
        EXPECT_EQ(a.refs, 1 + 5);
        source.reset();
        EXPECT_TRUE(copy.IsA(4));   // still valid after the source went
        CZrLoc_StringTag tag;
        // The two wrappers are for different interfaces, so the copy has to ask the object for the
        // other face and cannot take the pointer as it is.
        EXPECT_TRUE(tag.CopyFrom(copy));
        EXPECT_EQ(tag.RawPointer(), a.FaceOf(IID_IZrStringTag));
        // Copying from an empty wrapper counts as a failure and still drops what the receiver
        // held.
        EXPECT_FALSE(copy.CopyFrom(empty));
        EXPECT_FALSE(copy.IsSet());
    }
    EXPECT_EQ(a.refs, 1);
}

TEST(Wrapper, MovesTakeTheReferenceOver)
{
    Item a("a"), b("b");
    CZrUser_Item source(a.Ptr());
    CZrUser_Item moved(std::move(source));
    EXPECT_FALSE(source.IsSet());
    EXPECT_EQ(moved.RawPointer(), a.Ptr());
    // Still 2: a move hands the reference on without adding one.
    EXPECT_EQ(a.refs, 2);
    CZrUser_Item other(b.Ptr());
    other = std::move(moved);   // b's reference goes, a's moves
    EXPECT_EQ(b.refs, 1);
    EXPECT_EQ(a.refs, 2);
    // No capacity is reserved, so the vector has to relocate its elements as it grows. A vector
    // moves them then only if the move constructor is noexcept or no copy is possible; otherwise
    // it copies, and the query count below would rise.
    std::vector<CZrUser_Item> grown;
    for (int i = 0; i < 20; ++i)
        grown.push_back(other);
    // The item's own, the one in other, and 20 elements.
    EXPECT_EQ(a.refs, 22);   // growing moves the elements: no further queries
    EXPECT_EQ(a.queries[fake::Object::Text(IID_IZrItem)], 21);   // the first wrapper and each copy
}

TEST(Wrapper, GetReferenceAddsOneOrAnswersNotFound)
{
    Item a("a");
    CZrUser_Item w;
    // Starts as a recognisable value that is not null, so the check after the refusal can tell an
    // untouched out pointer from a cleared one.
    void *out = &a;
    EXPECT_EQ(w.GetReference(&out), ZR_E_NOTFOUND);
    EXPECT_EQ(out, &a);
    w.SetFrom(a.Ptr());
    EXPECT_EQ(w.GetReference(&out), ZR_OK);
    EXPECT_EQ(out, a.Ptr());
    // The item's own, the wrapper's, and the one just handed out, which the test has to release
    // itself.
    EXPECT_EQ(a.refs, 3);
    ZrRelease(out);
    EXPECT_TRUE(ZrGuidEqual(w.InterfaceGuid(), &IID_IZrItem));
}

TEST(ItemConveniences, AnswersAsPlainValues)
{
    Item a("a"), b("b"), root("root");
    a.parent = &root;
    // Two separate wrappers on one item, so IsSame cannot pass by comparing the wrappers
    // themselves.
    CZrUser_Item item(a.Ptr()), other(b.Ptr()), again(a.Ptr());

    EXPECT_TRUE(item.IsA(4));
    EXPECT_FALSE(item.IsA(5));   // the host's 1
    a.typeAnswer = ZR_E_FAILED;
    EXPECT_FALSE(item.IsA(5));   // a failure

    EXPECT_EQ(item.ChannelIndex("size"), 3);
    // A missing channel gives -1, which no valid index can be mistaken for.
    EXPECT_EQ(item.ChannelIndex("missing"), -1);
    EXPECT_TRUE(item.IsSame(again));
    EXPECT_FALSE(item.IsSame(other));
    b.identAnswer = ZR_E_FAILED;
    EXPECT_FALSE(item.IsSame(other));

    // The receiver starts out holding b, so GetParent has to replace something and not just fill
    // an empty wrapper.
    CZrUser_Item parent(b.Ptr());
    EXPECT_TRUE(item.GetParent(parent));
    EXPECT_EQ(parent.RawPointer(), root.Ptr());
    // The root's own and the receiver's: the reference that Parent added was taken over and not
    // left behind.
    EXPECT_EQ(root.refs, 2);
    EXPECT_FALSE(parent.GetParent(parent));   // a root item: the receiver ends empty
    EXPECT_FALSE(parent.IsSet());
    EXPECT_EQ(root.refs, 1);
}

// A channel writer recording the writes it is given.
class Writer : public fake::Object {
public:
    Writer()
    {
        static const vt_IZrChannelWrite table = [] {
            auto t = fake::CommonTable<vt_IZrChannelWrite>();
            t.Double = [](vt_IZrChannelWrite **self, void *, int32_t channel, double value) {
                Of<Writer>(self)->writes[channel] = value;
                return ZR_OK;
            };
            // The write is recorded before the answer is given, so a refused write still shows in
            // writes.
            t.Integer = [](vt_IZrChannelWrite **self, void *, int32_t channel, int32_t value) {
                Of<Writer>(self)->writes[channel] = value;
                return Of<Writer>(self)->answer;
            };
            return t;
        }();
        AddFace(IID_IZrChannelWrite, &table);
    }
    std::map<int32_t, double> writes;
    ZrResult answer = ZR_OK;
};

TEST(ChannelConveniences, WriteByNameOrNothing)
{
    Item a("a");
    Writer writer;
    CZrUser_Item item(a.Ptr());
    CZrUser_ChannelWrite write(writer.First());
    EXPECT_TRUE(write.SetDouble(item, "size", 2.5));
    EXPECT_EQ(writer.writes[3], 2.5);
    EXPECT_FALSE(write.SetDouble(item, "missing", 1.0));
    // A write under index -1 would have made a second entry; an unknown name has to stop before
    // the writer is called.
    EXPECT_EQ(writer.writes.size(), 1u);
    writer.answer = ZR_E_FAILED;
    EXPECT_FALSE(write.SetInteger(item, "size", 7));
}

// A scene whose channel and graph lookups can be made to fail.
class Scene : public fake::Object {
public:
    Scene()
    {
        static const vt_IZrScene table = [] {
            auto t = fake::CommonTable<vt_IZrScene>();
            // The name and time are ignored: success depends on access alone.
            t.Channels = [](vt_IZrScene **self, const char *, double, void **out) {
                Scene *s = Of<Scene>(self);
                if (!s->access)
                    return ZR_E_FAILED;
                ++s->access->refs;
                *out = s->access->First();
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrScene, &table);
    }
    // Null makes the channel request fail. Not counted, so the writer has to outlive the calls.
    Writer *access = nullptr;
};

TEST(SceneConveniences, FailedChannelRequestKeepsWhatTheReceiverHeld)
{
    Scene scene;
    Writer held, offered;
    CZrUser_Scene s(scene.First());
    CZrUser_ChannelWrite write(held.First());
    // Unlike GetParent, which empties its receiver on failure, a failed channel request leaves the
    // receiver alone.
    EXPECT_FALSE(s.GetChannels(write, "setup", 0.0));
    EXPECT_EQ(write.RawPointer(), held.First());
    scene.access = &offered;
    EXPECT_TRUE(s.GetChannels(write, "edit", 0.0));
    EXPECT_EQ(write.RawPointer(), offered.First());
    // Once the request succeeds the old writer is released, and offered holds its own reference
    // and the wrapper's.
    EXPECT_EQ(held.refs, 1);
    EXPECT_EQ(offered.refs, 2);
}

// A mesh whose counts can fail and which hands out a point accessor.
class Mesh : public fake::Object {
public:
    Mesh()
    {
        static const vt_IZrMesh table = [] {
            auto t = fake::CommonTable<vt_IZrMesh>();
            // The count is written even on a failure, so a wrapper that ignored the result would
            // answer 6 where -1 is expected.
            t.PolygonCount = [](vt_IZrMesh **self, int32_t *out) {
                *out = 6;
                return Of<Mesh>(self)->answer;
            };
            t.PointAccessor = [](vt_IZrMesh **self, void **out) {
                Mesh *m = Of<Mesh>(self);
                ++m->points.refs;
                *out = m->points.First();
                return ZR_OK;
            };
            return t;
        }();
        AddFace(IID_IZrMesh, &table);
        static const vt_IZrPoint pointTable = fake::CommonTable<vt_IZrPoint>();
        // The accessor is an object apart from the mesh with a count of its own, which lets the
        // test follow its references separately.
        points.AddFace(IID_IZrPoint, &pointTable);
    }
    fake::Object points;
    ZrResult answer = ZR_OK;
};

TEST(MeshConveniences, CountsAndAccessors)
{
    Mesh mesh;
    CZrUser_Mesh m(mesh.First());
    EXPECT_EQ(m.NPolygons(), 6);
    mesh.answer = ZR_E_FAILED;
    EXPECT_EQ(m.NPolygons(), -1);

    CZrUser_Point points(m);
    EXPECT_EQ(points.RawPointer(), mesh.points.First());
    EXPECT_EQ(mesh.points.refs, 2);

    CZrUser_Mesh empty;
    // An empty mesh has no accessor to give, and the one held before is still released.
    EXPECT_FALSE(points.FromMesh(empty));
    EXPECT_FALSE(points.IsSet());
    EXPECT_EQ(mesh.points.refs, 1);
    CZrUser_MeshMap maps(empty);
    EXPECT_FALSE(maps.IsSet());
}

} // namespace
