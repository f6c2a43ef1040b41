// The builder's states without a scene, and the host calls a mesh is built with; building
// into a real scene is tested through the scene test module against the host.
#include "io_test_support.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/scene_builder.hpp>

#include <initializer_list>
#include <string>
#include <vector>

TEST(SceneBuilder, AClosedBuilderDoesNothing)
{
    CZrSceneBuilder b;
    EXPECT_FALSE(b.IsOK());
    EXPECT_EQ(b.Error(), ZR_E_NOOBJECT);
    EXPECT_EQ(b.Scene(), nullptr);
    b.Clear();
    EXPECT_EQ(b.AddItem("locator"), 0u);
    EXPECT_EQ(b.AddMesh(false), 0u);
    EXPECT_EQ(b.AddPoint(1, 2, 3), 0u);
    EXPECT_EQ(b.AddMaterial("wood"), 0u);
    EXPECT_EQ(b.AddImageMap("a.png", "diffColor", nullptr), 0u);
    b.SetName("x");
    b.SelectItem(5);
    EXPECT_FALSE(b.HasMesh());
    EXPECT_EQ(b.Close(), ZR_E_NOOBJECT);
}

TEST(SceneBuilder, OpeningOnSomethingThatIsNoSceneFailsAndStaysFailed)
{
    iotest::Monitor notAScene;
    CZrSceneBuilder b;
    try {
        b.Open(notAScene.Ptr());
        FAIL() << "Open did not throw";
    } catch (ZrResult code) {
        EXPECT_EQ(code, ZR_E_INVALID);
    }
    EXPECT_FALSE(b.IsOK());
    EXPECT_EQ(b.Error(), ZR_E_INVALID);
    EXPECT_EQ(b.AddItem("locator"), 0u);   // guarded: no throw, nothing made
    b.SetChannelFloat("size", 1.0);
    EXPECT_EQ(b.Close(), ZR_E_INVALID);
    EXPECT_EQ(b.Error(), ZR_E_NOOBJECT);   // closed again
    EXPECT_EQ(notAScene.refs, 1);          // nothing kept
}

namespace {

// A scene whose one mesh records the point and polygon calls it is given, in order. Every face
// is one object's, so each hands out the others.
class MeshHost : public fake::Object {
public:
    MeshHost()
    {
        AddFace(IID_IZrScene, &SceneTable());   // first: what the builder is opened on
        AddFace(IID_IZrChannelWrite, &WriteTable());
        AddFace(IID_IZrItem, &ItemTable());
        AddFace(IID_IZrMesh, &MeshTable());
        AddFace(IID_IZrPoint, &PointTable());
        AddFace(IID_IZrPolygon, &PolygonTable());
        AddFace(IID_IZrStringTag, &TagTable());
        static const vt_IZrMeshMap maps = fake::CommonTable<vt_IZrMeshMap>();
        AddFace(IID_IZrMeshMap, &maps);
    }
    void *Ptr() { return First(); }

    std::vector<std::string> calls;
    ZrResult selectAnswer = ZR_OK;
    uint32_t nullPolygon = ~0u;   // the polygon New answers no identifier for
    uint32_t points = 0;
    uint32_t polygons = 0;
    ZrPointID selectedPoint = 0;

private:
    static MeshHost *Self(void *self) { return Of<MeshHost>(self); }
    static ZrResult Hand(void *self, const ZrGuid &iid, void **out)
    {
        ++Self(self)->refs;
        *out = Self(self)->FaceOf(iid);
        return ZR_OK;
    }
    void Record(const std::string &call) { calls.push_back(call); }

    static const vt_IZrScene &SceneTable()
    {
        static const vt_IZrScene table = [] {
            auto t = fake::CommonTable<vt_IZrScene>();
            t.Channels = [](vt_IZrScene **self, const char *, double, void **out) {
                return Hand(self, IID_IZrChannelWrite, out);
            };
            t.ItemAdd = [](vt_IZrScene **self, uint32_t, void **out) { return Hand(self, IID_IZrItem, out); };
            return t;
        }();
        return table;
    }
    static const vt_IZrChannelWrite &WriteTable()
    {
        static const vt_IZrChannelWrite table = [] {
            auto t = fake::CommonTable<vt_IZrChannelWrite>();
            t.ValueObject = [](vt_IZrChannelWrite **self, void *, int32_t, void **out) {
                return Hand(self, IID_IZrMesh, out);
            };
            return t;
        }();
        return table;
    }
    static const vt_IZrItem &ItemTable()
    {
        static const vt_IZrItem table = [] {
            auto t = fake::CommonTable<vt_IZrItem>();
            t.ChannelLookup = [](vt_IZrItem **, const char *, int32_t *out) {
                *out = 0;
                return ZR_OK;
            };
            return t;
        }();
        return table;
    }
    static const vt_IZrMesh &MeshTable()
    {
        static const vt_IZrMesh table = [] {
            auto t = fake::CommonTable<vt_IZrMesh>();
            t.PointAccessor = [](vt_IZrMesh **self, void **out) { return Hand(self, IID_IZrPoint, out); };
            t.PolygonAccessor = [](vt_IZrMesh **self, void **out) { return Hand(self, IID_IZrPolygon, out); };
            t.MeshMapAccessor = [](vt_IZrMesh **self, void **out) { return Hand(self, IID_IZrMeshMap, out); };
            return t;
        }();
        return table;
    }
    // Points are 100, 101 ...; polygons 200, 201 ...
    static const vt_IZrPoint &PointTable()
    {
        static const vt_IZrPoint table = [] {
            auto t = fake::CommonTable<vt_IZrPoint>();
            t.New = [](vt_IZrPoint **self, const double *, ZrPointID *out) {
                *out = 100 + Self(self)->points++;
                return ZR_OK;
            };
            t.Select = [](vt_IZrPoint **self, ZrPointID point) {
                Self(self)->Record("point " + std::to_string(point));
                Self(self)->selectedPoint = point;
                return Self(self)->selectAnswer;
            };
            // Answers a number of its own, so a polygon shows whose identifiers it was made of.
            t.ID = [](vt_IZrPoint **self) -> ZrPointID { return Self(self)->selectedPoint + 1000; };
            return t;
        }();
        return table;
    }
    static const vt_IZrPolygon &PolygonTable()
    {
        static const vt_IZrPolygon table = [] {
            auto t = fake::CommonTable<vt_IZrPolygon>();
            t.New = [](vt_IZrPolygon **self, uint32_t, const ZrPointID *points, int32_t count, int32_t,
                       ZrPolygonID *out) {
                std::string call = "polygon";
                for (int32_t k = 0; k < count; ++k)
                    call += " " + std::to_string(points[k]);
                Self(self)->Record(call);
                const uint32_t made = Self(self)->polygons++;
                *out = made == Self(self)->nullPolygon ? 0 : 200 + made;
                return ZR_OK;
            };
            t.Select = [](vt_IZrPolygon **self, ZrPolygonID polygon) {
                Self(self)->Record("select " + std::to_string(polygon));
                return ZR_OK;
            };
            return t;
        }();
        return table;
    }
    static const vt_IZrStringTag &TagTable()
    {
        static const vt_IZrStringTag table = [] {
            auto t = fake::CommonTable<vt_IZrStringTag>();
            t.Set = [](vt_IZrStringTag **self, uint32_t, const char *text) {
                Self(self)->Record(std::string("tag ") + text);
                return ZR_OK;
            };
            return t;
        }();
        return table;
    }
};

class SceneBuilderMesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const vt_IZrSceneService service = [] {
            auto t = fake::CommonTable<vt_IZrSceneService>();
            t.ItemTypeLookup = [](vt_IZrSceneService **, const char *, uint32_t *out) {
                *out = 1;
                return ZR_OK;
            };
            return t;
        }();
        context.AddFace(IID_IZrSceneService, &service);
        cache.SetContext(context.HandOver());
        Reopen();
    }
    // A fresh build of a mesh of three points.
    void Reopen()
    {
        scene.points = scene.polygons = 0;
        scene.selectAnswer = ZR_OK;
        builder.Open(scene.Ptr());
        builder.AddMesh(false);
        for (int i = 0; i < 3; ++i)
            builder.AddPoint(i, 0, 0);
    }
    // The polygon of those points, vertex by vertex.
    void AddPolygon(std::initializer_list<uint32_t> points)
    {
        builder.BeginPolygon(1);
        for (const uint32_t point : points)
            builder.AddVertex(point);
        builder.EndPolygon(false);
    }

    fake::Context context;
    CZrGlobalCache cache;
    MeshHost scene;
    CZrSceneBuilder builder;
};

// The host sees each vertex's point selected, in order, and the polygon is made of the
// identifiers the selected points answer.
TEST_F(SceneBuilderMesh, EachVertexSelectsItsPointBeforeThePolygonIsMade)
{
    AddPolygon({2, 0, 1});
    AddPolygon({1, 1});
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"point 102", "point 100", "point 101",
                                                     "polygon 1102 1100 1101", "point 101", "point 101",
                                                     "polygon 1101 1101"}));
}

// A refused selection fails the build with the host's code; an unknown point is refused before
// the host is asked.
TEST_F(SceneBuilderMesh, AVertexFailsWithTheSelectionsCodeOrAsOutOfRange)
{
    const struct {
        uint32_t point;
        ZrResult answer;
        ZrResult expected;
        std::vector<std::string> calls;
    } cases[] = {
        {1, ZR_E_NOINTERFACE, ZR_E_NOINTERFACE, {"point 101"}},
        {3, ZR_OK, ZR_E_OUTOFRANGE, {}},
    };
    for (const auto &c : cases) {
        Reopen();
        scene.calls.clear();
        scene.selectAnswer = c.answer;
        builder.BeginPolygon(1);
        try {
            builder.AddVertex(c.point);
            ADD_FAILURE() << "no failure for point " << c.point;
        } catch (ZrResult code) {
            EXPECT_EQ(code, c.expected);
        }
        EXPECT_EQ(builder.EndPolygon(false), 0u);
        EXPECT_EQ(scene.calls, c.calls);
        EXPECT_EQ(builder.Close(), c.expected);
    }
}

// A run of tags reaches the host as a tag a polygon: each selected then tagged, in order, with
// a polygon the host gave no identifier passed over.
TEST_F(SceneBuilderMesh, TagsOfARunAreSetPolygonByPolygonPassingOverNullOnes)
{
    scene.nullPolygon = 2;
    for (int i = 0; i < 4; ++i)
        AddPolygon({0, 1, 2});
    scene.calls.clear();
    builder.SetPolygonTags(1, 3, 7, "wood");
    builder.SetPolygonTags(0, 0, 7, "none");
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"select 201", "tag wood", "select 203", "tag wood"}));
    try {
        builder.SetPolygonTags(2, 3, 7, "past");
        ADD_FAILURE() << "no failure for a run past the polygons";
    } catch (ZrResult code) {
        EXPECT_EQ(code, ZR_E_OUTOFRANGE);
    }
}

} // namespace
