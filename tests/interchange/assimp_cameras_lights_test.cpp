// Cameras and lights of every fixture that has them, loaded through the host and compared
// with what Assimp reads from the same file: counts, names, light types, angles of view,
// light colour and intensity, spot cones and falloff.
//
// Where the host holds them differently the test converts:
// - Assimp reports a camera's "FieldOfView" as its horizontal angle whatever the camera's
//   aperture mode; the host keeps a lens (metres) and a film (metres), so the angle the lens
//   gives across the film side that mode names is compared (read through the FBX component).
// - Assimp folds intensity into the colour (colour x intensity / 100); the host keeps the
//   colour on the light material and the intensity as radiance (intensity x 0.025).
// - Assimp 5.2 reports area lights as of no type; they are the host's area lights.
// - Assimp gives falloff as attenuation factors: a constant one alone is no falloff, a linear
//   one linear, a quadratic one quadratic. Assimp also reports quadratic falloff for a light
//   that leaves its decay type out (and for cubic decay), where the FBX default is none; for
//   those the host may answer either.
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <fbx/fbx.hpp>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Item;

// Aperture modes of the file's cameras by node name, as the FBX component reads them.
std::map<std::string, int> ApertureModes(const fs::path &file)
{
    std::map<std::string, int> modes;
    fbx::FbxManager *manager = fbx::FbxManager::Create();
    fbx::FbxImporter *importer = fbx::FbxImporter::Create(manager, "");
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager, "");
    if (importer->Initialize(file.string().c_str(), -1, nullptr) && importer->Import(scene))
        for (int i = 0; i < scene->GetNodeCount(); ++i)
            if (const fbx::FbxCamera *camera = scene->GetNode(i)->GetCamera())
                modes[scene->GetNode(i)->GetName()] = camera->GetApertureMode();
    manager->Destroy();
    return modes;
}

const char *HostLightType(aiLightSourceType type)
{
    switch (type) {
    case aiLightSource_POINT: return "pointLight";
    case aiLightSource_SPOT: return "spotLight";
    case aiLightSource_DIRECTIONAL: return "sunLight";
    case aiLightSource_UNDEFINED:
    case aiLightSource_AREA: return "areaLight";
    default: return "?";
    }
}

int FallType(const aiLight &light)
{
    return light.mAttenuationQuadratic > 0 ? 2 : light.mAttenuationLinear > 0 ? 1 : 0;
}

// The file read by both: Assimp's scene in `reference`, the host's in `model()`.
class CamerasLightsAgainstAssimp : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        const std::string &name = GetParam();
        file = name.rfind("assimp/", 0) == 0 ? fs::path(ORVO_ASSIMP_MODELS) / name.substr(7) : ORVO_FIXTURE(name.c_str());
        ORVO_REQUIRE_FIXTURE(file);
        reference = importer_.ReadFile(file.string(), 0);
        ASSERT_NE(reference, nullptr) << importer_.GetErrorString();
        interchange_test::LoadScene(interchange_test::SharedHost(), *scene_, file, {});
    }
    double Float(const Item &item, const char *channel) const
    {
        return model().channels(Action::Setup).readDouble(item, model().channelIndex(item, channel));
    }
    int Int(const Item &item, const char *channel) const
    {
        return model().channels(Action::Setup).readInt(item, model().channelIndex(item, channel));
    }
    std::map<std::string, Item *> ItemsOf(const char *type) const
    {
        std::map<std::string, Item *> items;
        for (const auto &item : model().items())
            if (model().isA(*item, type))
                items.emplace(item->name(), item.get());
        return items;
    }
    orvo::scene::Scene &model() const { return scene_->model(); }

    fs::path file;
    const aiScene *reference = nullptr;

private:
    Assimp::Importer importer_;
    std::unique_ptr<orvo::HostScene> scene_ = std::make_unique<orvo::HostScene>();
};

TEST_P(CamerasLightsAgainstAssimp, CamerasMatch)
{
    const std::map<std::string, Item *> cameras = ItemsOf("camera");
    ASSERT_EQ(cameras.size(), reference->mNumCameras);
    const std::map<std::string, int> modes = ApertureModes(file);
    for (unsigned i = 0; i < reference->mNumCameras; ++i) {
        const aiCamera &want = *reference->mCameras[i];
        SCOPED_TRACE(want.mName.C_Str());
        const auto found = cameras.find(want.mName.C_Str());
        ASSERT_NE(found, cameras.end());
        const Item &camera = *found->second;
        const double side = modes.at(want.mName.C_Str()) == fbx::FbxCamera::eVertical
                                ? Float(camera, "apertureY")
                                : Float(camera, "apertureX") * Float(camera, "squeeze");
        const double angle = 2.0 * std::atan(side / (2.0 * Float(camera, "focalLen")));
        EXPECT_NEAR(angle, want.mHorizontalFOV, 1e-4);
    }
}

TEST_P(CamerasLightsAgainstAssimp, LightsMatch)
{
    const std::map<std::string, Item *> lights = ItemsOf("light");
    ASSERT_EQ(lights.size(), reference->mNumLights);
    for (unsigned i = 0; i < reference->mNumLights; ++i) {
        const aiLight &want = *reference->mLights[i];
        SCOPED_TRACE(want.mName.C_Str());
        const auto found = lights.find(want.mName.C_Str());
        ASSERT_NE(found, lights.end());
        const Item &light = *found->second;
        EXPECT_EQ(light.itemType().name, HostLightType(want.mType));

        ASSERT_EQ(light.children().size(), 1u);
        const Item &material = *light.children().front();
        const double intensity = Float(light, "radiance") / 0.025;
        const double colour[3] = {want.mColorDiffuse.r, want.mColorDiffuse.g, want.mColorDiffuse.b};
        const char *channels[3] = {"lightCol.R", "lightCol.G", "lightCol.B"};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Float(material, channels[c]) * intensity / 100.0, colour[c], 1e-5 * std::max(1.0, colour[c]))
                << channels[c];

        if (want.mType == aiLightSource_SPOT) {
            EXPECT_NEAR(Float(light, "cone"), want.mAngleOuterCone, 1e-6);
            EXPECT_NEAR(Float(light, "edge"), want.mAngleInnerCone, 1e-6);
        }
        if (want.mType != aiLightSource_DIRECTIONAL) {
            const int fallType = Int(light, "fallType");
            if (FallType(want) == 2)
                EXPECT_TRUE(fallType == 2 || fallType == 0) << fallType;
            else
                EXPECT_EQ(fallType, FallType(want));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CamerasLightsAgainstAssimp,
                         ::testing::Values("blender/camera_lights_anim.fbx",
                                           "other-writers/a6_camera_lights_anim_from_glb.fbx",
                                           "other-writers/a6_camera_lights_anim_from_glb_ascii.fbx",
                                           "assimp/animation_with_skeleton.fbx", "assimp/global_settings.fbx",
                                           "assimp/huesitos.fbx", "assimp/spider.fbx"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
