/*
 * Supplies the default property tables of the node attribute classes and the camera's film and
 * focal length arithmetic. The tables are built at compile time, and each class hands out its own
 * through ClassProperties. The camera methods keep no values in fields: they read and write
 * properties by name with FindProperty, so a name changed in a table must be changed in the
 * methods too. The aperture setters also refresh the film aspect ratio, which is derived from
 * width and height.
 */
#include <fbx/scene/fbx_camera.hpp>
#include <fbx/scene/fbx_light.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_node_attribute.hpp>

#include <cmath>
#include <numbers>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxNodeAttribute, FbxObject)
FBX_OBJECT_CLASS_IMPL(FbxNull, FbxNodeAttribute)
FBX_OBJECT_CLASS_IMPL(FbxSkeleton, FbxNodeAttribute)
FBX_OBJECT_CLASS_IMPL(FbxMarker, FbxNodeAttribute)
FBX_OBJECT_CLASS_IMPL(FbxOpticalReference, FbxNodeAttribute)
FBX_OBJECT_CLASS_IMPL(FbxCamera, FbxNodeAttribute)
FBX_OBJECT_CLASS_IMPL(FbxLight, FbxNodeAttribute)

using F = FbxPropertyFlags;

namespace {

// Every attribute starts with its colour; each kind adds its own after it.
constexpr std::array<FbxClassProperty, 1> kAttributeProperties{{
    {"Color", FbxColor3DT, {0.8, 0.8, 0.8, 0}, F::eAnimatable},
}};

// The shared entries come first, so Color is at index 0 and Size follows at index 1. The array
// length is written by hand: one that is too small does not compile, and one that is too large
// leaves blank entries at the end.
constexpr auto kNullProperties = FbxClassTable(kAttributeProperties, std::array<FbxClassProperty, 2>{{
    {"Size", FbxDoubleDT, {100.0, 0, 0, 0}, 0},
    {"Look", FbxEnumDT, {1.0, 0, 0, 0}, 0},
}});

// A default takes four numbers whatever the property type: a single value uses the first, a colour
// or vector the first three.
constexpr auto kSkeletonProperties = FbxClassTable(kAttributeProperties, std::array<FbxClassProperty, 2>{{
    {"Size", FbxDoubleDT, {100.0, 0, 0, 0}, 0},
    {"LimbLength", FbxDoubleDT, {1.0, 0, 0, 0}, F::eHidden},
}});

// Booleans and enums are given as numbers as well, so 0.0 stands for false.
constexpr auto kMarkerProperties = FbxClassTable(kAttributeProperties, std::array<FbxClassProperty, 4>{{
    {"Look", FbxEnumDT, {1.0, 0, 0, 0}, 0},
    {"DrawLink", FbxBoolDT, {0.0, 0, 0, 0}, 0},
    {"Size", FbxDoubleDT, {100.0, 0, 0, 0}, 0},
    {"ShowLabel", FbxBoolDT, {0.0, 0, 0, 0}, 0},
}});

// Several defaults depend on each other and should be changed together. FilmAspectRatio is 0.816 /
// 0.612, about 1.333. FocalLength is what ComputeFocalLength gives for the default FieldOfView,
// FilmHeight and vertical aperture mode: 0.612 inches are 15.5448 mm, half of that is 7.7724, and
// divided by the tangent of 12.5575 degrees it makes about 34.893.
constexpr auto kCameraProperties = FbxClassTable(kAttributeProperties, std::array<FbxClassProperty, 30>{{
    {"Position", FbxDouble3DT, {0, 0, -50, 0}, F::eAnimatable},
    {"UpVector", FbxDouble3DT, {0, 1, 0, 0}, F::eAnimatable},
    {"InterestPosition", FbxDouble3DT, {0, 0, 0, 0}, F::eAnimatable},
    {"Roll", FbxDoubleDT, {0.0, 0, 0, 0}, F::eAnimatable},
    {"OpticalCenterX", FbxDoubleDT, {0.0, 0, 0, 0}, F::eAnimatable},
    {"OpticalCenterY", FbxDoubleDT, {0.0, 0, 0, 0}, F::eAnimatable},
    {"BackgroundColor", FbxColor3DT, {0.63, 0.63, 0.63, 0}, F::eAnimatable},
    {"TurnTable", FbxDoubleDT, {0.0, 0, 0, 0}, F::eAnimatable},
    {"AspectRatioMode", FbxEnumDT, {0.0, 0, 0, 0}, 0},
    {"AspectWidth", FbxDoubleDT, {320.0, 0, 0, 0}, 0},
    {"AspectHeight", FbxDoubleDT, {200.0, 0, 0, 0}, 0},
    {"PixelAspectRatio", FbxDoubleDT, {1.0, 0, 0, 0}, 0},
    {"ApertureMode", FbxEnumDT, {static_cast<double>(FbxCamera::eVertical), 0, 0, 0}, 0},
    {"GateFit", FbxEnumDT, {0.0, 0, 0, 0}, 0},
    {"FieldOfView", FbxDoubleDT, {25.114999771118164, 0, 0, 0}, F::eAnimatable},
    {"FieldOfViewX", FbxDoubleDT, {40.0, 0, 0, 0}, F::eAnimatable},
    {"FieldOfViewY", FbxDoubleDT, {40.0, 0, 0, 0}, F::eAnimatable},
    {"FocalLength", FbxDoubleDT, {34.89327621672628, 0, 0, 0}, F::eAnimatable},
    {"CameraFormat", FbxEnumDT, {0.0, 0, 0, 0}, 0},
    {"FilmWidth", FbxDoubleDT, {0.816, 0, 0, 0}, 0},
    {"FilmHeight", FbxDoubleDT, {0.612, 0, 0, 0}, 0},
    {"FilmAspectRatio", FbxDoubleDT, {0.816 / 0.612, 0, 0, 0}, 0},
    {"FilmSqueezeRatio", FbxDoubleDT, {1.0, 0, 0, 0}, 0},
    {"FilmFormatIndex", FbxEnumDT, {0.0, 0, 0, 0}, 0},
    {"NearPlane", FbxDoubleDT, {10.0, 0, 0, 0}, 0},
    {"FarPlane", FbxDoubleDT, {4000.0, 0, 0, 0}, 0},
    {"CameraProjectionType", FbxEnumDT, {static_cast<double>(FbxCamera::ePerspective), 0, 0, 0}, 0},
    {"OrthoZoom", FbxDoubleDT, {1.0, 0, 0, 0}, 0},
    {"FocusSource", FbxEnumDT, {0.0, 0, 0, 0}, 0},
    {"FocusDistance", FbxDoubleDT, {200.0, 0, 0, 0}, 0},
}});

// The lambda runs at compile time and works on its own copy of the joined table, so one default
// can be changed while the colour of the other attributes stays as it is.
constexpr auto kLightProperties = [] {
    auto table = FbxClassTable(kAttributeProperties, std::array<FbxClassProperty, 26>{{
        {"LightType", FbxEnumDT, {static_cast<double>(FbxLight::ePoint), 0, 0, 0}, 0},
        {"CastLight", FbxBoolDT, {1.0, 0, 0, 0}, 0},
        {"DrawVolumetricLight", FbxBoolDT, {1.0, 0, 0, 0}, 0},
        {"DrawGroundProjection", FbxBoolDT, {1.0, 0, 0, 0}, 0},
        {"DrawFrontFacingVolumetricLight", FbxBoolDT, {0.0, 0, 0, 0}, 0},
        {"Intensity", FbxDoubleDT, {100.0, 0, 0, 0}, F::eAnimatable},
        {"InnerAngle", FbxDoubleDT, {0.0, 0, 0, 0}, F::eAnimatable},
        {"OuterAngle", FbxDoubleDT, {45.0, 0, 0, 0}, F::eAnimatable},
        {"Fog", FbxDoubleDT, {50.0, 0, 0, 0}, F::eAnimatable},
        {"DecayType", FbxEnumDT, {static_cast<double>(FbxLight::eNone), 0, 0, 0}, 0},
        {"DecayStart", FbxDoubleDT, {1.0, 0, 0, 0}, F::eAnimatable},
        {"FileName", FbxStringDT, {0, 0, 0, 0}, 0},
        {"EnableNearAttenuation", FbxBoolDT, {0.0, 0, 0, 0}, 0},
        {"NearAttenuationStart", FbxDoubleDT, {0.0, 0, 0, 0}, F::eAnimatable},
        {"NearAttenuationEnd", FbxDoubleDT, {0.0, 0, 0, 0}, F::eAnimatable},
        {"EnableFarAttenuation", FbxBoolDT, {0.0, 0, 0, 0}, 0},
        {"FarAttenuationStart", FbxDoubleDT, {0.0, 0, 0, 0}, F::eAnimatable},
        {"FarAttenuationEnd", FbxDoubleDT, {0.0, 0, 0, 0}, F::eAnimatable},
        {"CastShadows", FbxBoolDT, {1.0, 0, 0, 0}, 0},
        {"ShadowColor", FbxColor3DT, {0, 0, 0, 0}, F::eAnimatable},
        {"AreaLightShape", FbxEnumDT, {static_cast<double>(FbxLight::eRectangle), 0, 0, 0}, 0},
        {"LeftBarnDoor", FbxFloatDT, {20.0, 0, 0, 0}, F::eAnimatable},
        {"RightBarnDoor", FbxFloatDT, {20.0, 0, 0, 0}, F::eAnimatable},
        {"TopBarnDoor", FbxFloatDT, {20.0, 0, 0, 0}, F::eAnimatable},
        {"BottomBarnDoor", FbxFloatDT, {20.0, 0, 0, 0}, F::eAnimatable},
        {"EnableBarnDoor", FbxBoolDT, {0.0, 0, 0, 0}, 0},
    }});
    // Relies on Color being the first shared entry; an entry put before it in kAttributeProperties
    // would receive this value instead.
    table[0].value = {1, 1, 1, 0}; // lights are white
    return table;
}();

} // namespace

FbxNodeAttribute::FbxNodeAttribute() = default;
// The span points into a constant table with static lifetime, so callers may keep it.
std::span<const FbxClassProperty> FbxNodeAttribute::ClassProperties() const { return kAttributeProperties; }

// A node connects an attribute as its source, so seen from the attribute its nodes are
// destinations. There can be several, as one attribute may serve more than one node.
int FbxNodeAttribute::GetNodeCount() const { return GetDstObjectCount<FbxNode>(); }
FbxNode *FbxNodeAttribute::GetNode(int index) const { return GetDstObject<FbxNode>(index); }

FbxNull::FbxNull() = default;
std::span<const FbxClassProperty> FbxNull::ClassProperties() const { return kNullProperties; }

FbxSkeleton::FbxSkeleton() = default;
std::span<const FbxClassProperty> FbxSkeleton::ClassProperties() const { return kSkeletonProperties; }

FbxMarker::FbxMarker() = default;
std::span<const FbxClassProperty> FbxMarker::ClassProperties() const { return kMarkerProperties; }

FbxCamera::FbxCamera() = default;
std::span<const FbxClassProperty> FbxCamera::ClassProperties() const { return kCameraProperties; }

void FbxCamera::UpdateAspectRatio()
{
    const double h = GetApertureHeight();
    // A height of zero gives a ratio of 0 instead of a division by zero.
    FindProperty("FilmAspectRatio").Set(h != 0.0 ? GetApertureWidth() / h : 0.0);
}

void FbxCamera::SetApertureWidth(double inches)
{
    // Stored before the update, which reads the width back from the property. With a height of
    // 0.612, a width of 1.224 gives a ratio of 2. Writing FilmWidth directly through the property
    // does not refresh the ratio.
    FindProperty("FilmWidth").Set(inches);
    UpdateAspectRatio();
}

double FbxCamera::GetApertureWidth() const { return FindProperty("FilmWidth").Get<double>(); }

void FbxCamera::SetApertureHeight(double inches)
{
    FindProperty("FilmHeight").Set(inches);
    UpdateAspectRatio();
}

double FbxCamera::GetApertureHeight() const { return FindProperty("FilmHeight").Get<double>(); }
// The squeeze ratio does not enter FilmAspectRatio, so no update follows; it counts in
// ComputeFocalLength.
void FbxCamera::SetSqueezeRatio(double ratio) { FindProperty("FilmSqueezeRatio").Set(ratio); }
double FbxCamera::GetSqueezeRatio() const { return FindProperty("FilmSqueezeRatio").Get<double>(); }
void FbxCamera::SetApertureMode(EApertureMode mode) { FindProperty("ApertureMode").Set(static_cast<int>(mode)); }

FbxCamera::EApertureMode FbxCamera::GetApertureMode() const
{
    return static_cast<EApertureMode>(FindProperty("ApertureMode").Get<int>());
}

// Expects the angle in degrees and returns millimetres. The angle is measured across the film
// height in vertical mode and across the squeezed width in the other modes.
double FbxCamera::ComputeFocalLength(double angleOfView) const
{
    // The tangent of a zero angle is zero and would be the divisor below.
    if (angleOfView == 0.0)
        return 0.0;
    // The apertures are in inches, and 25.4 converts them to millimetres.
    const double filmMm = GetApertureMode() == eVertical ? GetApertureHeight() * 25.4
                                                         : GetApertureWidth() * 25.4 * GetSqueezeRatio();
    // Half the film over the tangent of half the angle; dividing by 360 rather than 180 halves the
    // angle while turning it into radians. A film height of 1 inch at 90 degrees gives 12.7 /
    // tan(45 degrees), or 12.7 mm.
    return 0.5 * filmMm / std::tan(angleOfView * std::numbers::pi / 360.0);
}

FbxLight::FbxLight() = default;
std::span<const FbxClassProperty> FbxLight::ClassProperties() const { return kLightProperties; }

} // namespace fbx
