// The builder's states without a scene; building into a real scene is tested through the
// scene test module against the host.
#include "io_test_support.hpp"

#include <zrsdk/scene_builder.hpp>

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
