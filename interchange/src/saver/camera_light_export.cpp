// Cameras and lights of the node stage: host camera and light channels as FBX attributes.
#include "fbx_saver.hpp"

using namespace fbx;

namespace {

// Converts host cameras and lights into FBX attributes, changing units on the way. CreateCamera
// and CreateLight read the item's channels through editRead, write them as FBX properties and
// enter the item in animTargets, which the animation stage walks to collect animation. CreateLight
// leaves the colour to SetLightColour, since a child item holds it, and that child is entered with
// the same light.
constexpr double kMetresToInches = 39.3700787;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kMetresToMillimetres = 1000.0;
// Host radiance 1 is an FBX intensity of 40 (the import reads it back with 0.025).
constexpr double kIntensityFactor = 40.0;

} // namespace

FbxCamera *FbxSaver::CreateCamera(const CZrUser_Item &item)
{
    log.LogDetail("Creating camera:%s", ItemName());
    FbxCamera *camera = FbxCamera::Create(fbxScene, NameOf(item.RawPointer()).c_str());
    CreateUserProperties(item, camera);

    const double apertureX = ReadDoubleChannel(item, "apertureX", editRead);
    const double apertureY = ReadDoubleChannel(item, "apertureY", editRead);
    const double squeeze = ReadDoubleChannel(item, "squeeze", editRead);
    const double offsetX = ReadDoubleChannel(item, "offsetX", editRead);
    const double offsetY = ReadDoubleChannel(item, "offsetY", editRead);
    const double focalLength = ReadDoubleChannel(item, "focalLen", editRead);
    const double focusDistance = ReadDoubleChannel(item, "focusDist", editRead);
    const int32_t projection = ReadIntChannel(item, "projType", editRead);

    // FBX numbers perspective 0 and orthographic 1; a projType other than 1 is written as
    // perspective.
    camera->FindProperty("CameraProjectionType").Set(projection == 1 ? 1 : 0);
    camera->SetSqueezeRatio(squeeze);
    camera->FindProperty("OpticalCenterX").Set(lengthFactor * offsetX);
    camera->FindProperty("OpticalCenterY").Set(lengthFactor * offsetY);
    // Film apertures are inches in FBX whatever the scene unit, hence no lengthFactor: 0.036 m
    // becomes about 1.417.
    camera->SetApertureWidth(apertureX * kMetresToInches);
    camera->SetApertureHeight(apertureY * kMetresToInches);
    camera->SetApertureMode(FbxCamera::eFocalLength);
    // A lens is millimetres in every FBX file, whatever its unit, as the import reads it.
    camera->FindProperty("FocalLength").Set(kMetresToMillimetres * focalLength);
    // A distance in the scene, so unlike the lens it is scaled by lengthFactor: 2.5 at a factor of
    // 100 is 250.
    camera->FindProperty("FocusDistance").Set(lengthFactor * focusDistance);

    animTargets.emplace(item.RawPointer(), camera);
    return camera;
}

// The type is settled before anything is created, so an unsupported light returns null and adds
// nothing to the scene.
FbxLight *FbxSaver::CreateLight(const CZrUser_Item &item)
{
    auto is = [&item](uint32_t type) { return type && item.IsA(type); };
    FbxLight::EType type;
    double cone = 0.0, edge = 0.0;
    if (is(typeSunLight)) {
        type = FbxLight::eDirectional;
    } else if (is(typePointLight)) {
        type = FbxLight::ePoint;
    } else if (is(typeSpotLight)) {
        type = FbxLight::eSpot;
        cone = ReadDoubleChannel(item, "cone", editRead);
        edge = ReadDoubleChannel(item, "edge", editRead);
    } else if (is(typeAreaLight)) {
        type = FbxLight::eArea;
    } else {
        log.LogWarning("Unsupported light type:%s", ItemName());
        return nullptr;
    }

    log.LogDetail("Creating light:%s", ItemName());
    FbxLight *light = FbxLight::Create(fbxScene, NameOf(item.RawPointer()).c_str());
    light->FindProperty("LightType").Set(static_cast<int>(type));
    CreateUserProperties(item, light);

    const double radiance = ReadDoubleChannel(item, "radiance", editRead);
    light->FindProperty("Intensity").Set(kIntensityFactor * radiance);
    log.LogDetail("   intensity:%f %f", radiance, kIntensityFactor * radiance);
    if (type == FbxLight::eSpot) {
        // The host angle is in radians: a cone of 0.5 becomes about 28.65 degrees.
        light->FindProperty("OuterAngle").Set(cone * kRadiansToDegrees);
        light->FindProperty("InnerAngle").Set(edge * kRadiansToDegrees);
    }
    // A directional light has no distance to fade over, so it gets no decay type. fallType 1 is
    // linear, 2 quadratic, and other values mean no decay.
    if (type != FbxLight::eDirectional) {
        const int32_t fall = ReadIntChannel(item, "fallType", editRead);
        const FbxLight::EDecayType decay = fall == 1 ? FbxLight::eLinear : fall == 2 ? FbxLight::eQuadratic
                                                                                   : FbxLight::eNone;
        light->FindProperty("DecayType").Set(static_cast<int>(decay));
    }
    if (type == FbxLight::eArea) {
        // Shape 0 is a rectangle and 1 a sphere; another value leaves the property unwritten and
        // logs the warning, but the light is still exported.
        const int32_t shape = ReadIntChannel(item, "shape", editRead);
        if (shape == 0 || shape == 1)
            light->FindProperty("AreaLightShape").Set(static_cast<int>(shape == 0 ? FbxLight::eRectangle : FbxLight::eSphere));
        else
            log.LogWarning("Unsupported ORVO area light shape type (only rectangle and ellipse shapes are supported).");
    }
    animTargets.emplace(item.RawPointer(), light);
    SetLightColour(item, light);
    return light;
}

// The light's colour is its first light-material child's.
void FbxSaver::SetLightColour(const CZrUser_Item &item, FbxLight *light)
{
    // If the count fails or no child matches, Color is not written and no child is entered in
    // animTargets.
    int32_t children = 0;
    if (ZR_FAILED(item.SubCount(&children)))
        return;
    for (int32_t i = 0; i < children; ++i) {
        void *raw = nullptr;
        CZrUser_Item child;
        if (ZR_FAILED(item.SubByIndex(i, &raw)) || !child.TakeFrom(raw) || !typeLightMaterial ||
            !child.IsA(typeLightMaterial))
            continue;
        const FbxDouble3 colour(ReadDoubleChannel(child, "lightCol.R", editRead),
                                ReadDoubleChannel(child, "lightCol.G", editRead),
                                ReadDoubleChannel(child, "lightCol.B", editRead));
        light->FindProperty("Color").Set(colour);
        // Keyed by the child, not the light item, because the lightCol channels are read from the
        // child; its animation is then collected for the same FbxLight.
        animTargets.emplace(child.RawPointer(), light);
        return;
    }
}
