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

FbxNodeAttribute::FbxNodeAttribute()
{
    AddProperty("Color", FbxColor3DT, 0.8, 0.8, 0.8, 0, F::eAnimatable);
}

int FbxNodeAttribute::GetNodeCount() const { return GetDstObjectCount<FbxNode>(); }
FbxNode *FbxNodeAttribute::GetNode(int index) const { return GetDstObject<FbxNode>(index); }

FbxNull::FbxNull()
{
    AddProperty("Size", FbxDoubleDT, 100.0);
    AddProperty("Look", FbxEnumDT, 1.0);
}

FbxSkeleton::FbxSkeleton()
{
    AddProperty("Size", FbxDoubleDT, 100.0);
    AddProperty("LimbLength", FbxDoubleDT, 1.0, 0, 0, 0, F::eHidden);
}

FbxMarker::FbxMarker()
{
    AddProperty("Look", FbxEnumDT, 1.0);
    AddProperty("DrawLink", FbxBoolDT, 0.0);
    AddProperty("Size", FbxDoubleDT, 100.0);
    AddProperty("ShowLabel", FbxBoolDT, 0.0);
}

FbxCamera::FbxCamera()
{
    AddProperty("Position", FbxDouble3DT, 0, 0, -50, 0, F::eAnimatable);
    AddProperty("UpVector", FbxDouble3DT, 0, 1, 0, 0, F::eAnimatable);
    AddProperty("InterestPosition", FbxDouble3DT, 0, 0, 0, 0, F::eAnimatable);
    AddProperty("Roll", FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty("OpticalCenterX", FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty("OpticalCenterY", FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty("BackgroundColor", FbxColor3DT, 0.63, 0.63, 0.63, 0, F::eAnimatable);
    AddProperty("TurnTable", FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty("AspectRatioMode", FbxEnumDT, 0.0);
    AddProperty("AspectWidth", FbxDoubleDT, 320.0);
    AddProperty("AspectHeight", FbxDoubleDT, 200.0);
    AddProperty("PixelAspectRatio", FbxDoubleDT, 1.0);
    AddProperty("ApertureMode", FbxEnumDT, static_cast<double>(eVertical));
    AddProperty("GateFit", FbxEnumDT, 0.0);
    AddProperty("FieldOfView", FbxDoubleDT, 25.114999771118164, 0, 0, 0, F::eAnimatable);
    AddProperty("FieldOfViewX", FbxDoubleDT, 40.0, 0, 0, 0, F::eAnimatable);
    AddProperty("FieldOfViewY", FbxDoubleDT, 40.0, 0, 0, 0, F::eAnimatable);
    AddProperty("FocalLength", FbxDoubleDT, 34.89327621672628, 0, 0, 0, F::eAnimatable);
    AddProperty("CameraFormat", FbxEnumDT, 0.0);
    AddProperty("FilmWidth", FbxDoubleDT, 0.816);
    AddProperty("FilmHeight", FbxDoubleDT, 0.612);
    AddProperty("FilmAspectRatio", FbxDoubleDT, 0.816 / 0.612);
    AddProperty("FilmSqueezeRatio", FbxDoubleDT, 1.0);
    AddProperty("FilmFormatIndex", FbxEnumDT, 0.0);
    AddProperty("NearPlane", FbxDoubleDT, 10.0);
    AddProperty("FarPlane", FbxDoubleDT, 4000.0);
    AddProperty("CameraProjectionType", FbxEnumDT, static_cast<double>(ePerspective));
    AddProperty("OrthoZoom", FbxDoubleDT, 1.0);
    AddProperty("FocusSource", FbxEnumDT, 0.0);
    AddProperty("FocusDistance", FbxDoubleDT, 200.0);
}

void FbxCamera::UpdateAspectRatio()
{
    const double h = GetApertureHeight();
    FindProperty("FilmAspectRatio").Set(h != 0.0 ? GetApertureWidth() / h : 0.0);
}

void FbxCamera::SetApertureWidth(double inches)
{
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
void FbxCamera::SetSqueezeRatio(double ratio) { FindProperty("FilmSqueezeRatio").Set(ratio); }
double FbxCamera::GetSqueezeRatio() const { return FindProperty("FilmSqueezeRatio").Get<double>(); }
void FbxCamera::SetApertureMode(EApertureMode mode) { FindProperty("ApertureMode").Set(static_cast<int>(mode)); }

FbxCamera::EApertureMode FbxCamera::GetApertureMode() const
{
    return static_cast<EApertureMode>(FindProperty("ApertureMode").Get<int>());
}

double FbxCamera::ComputeFocalLength(double angleOfView) const
{
    if (angleOfView == 0.0)
        return 0.0;
    const double filmMm = GetApertureMode() == eVertical ? GetApertureHeight() * 25.4
                                                         : GetApertureWidth() * 25.4 * GetSqueezeRatio();
    return 0.5 * filmMm / std::tan(angleOfView * std::numbers::pi / 360.0);
}

FbxLight::FbxLight()
{
    AddProperty("LightType", FbxEnumDT, static_cast<double>(ePoint));
    AddProperty("CastLight", FbxBoolDT, 1.0);
    AddProperty("DrawVolumetricLight", FbxBoolDT, 1.0);
    AddProperty("DrawGroundProjection", FbxBoolDT, 1.0);
    AddProperty("DrawFrontFacingVolumetricLight", FbxBoolDT, 0.0);
    FindProperty("Color").Set(FbxDouble3(1, 1, 1));
    AddProperty("Intensity", FbxDoubleDT, 100.0, 0, 0, 0, F::eAnimatable);
    AddProperty("InnerAngle", FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty("OuterAngle", FbxDoubleDT, 45.0, 0, 0, 0, F::eAnimatable);
    AddProperty("Fog", FbxDoubleDT, 50.0, 0, 0, 0, F::eAnimatable);
    AddProperty("DecayType", FbxEnumDT, static_cast<double>(eNone));
    AddProperty("DecayStart", FbxDoubleDT, 1.0, 0, 0, 0, F::eAnimatable);
    AddTextProperty("FileName", "");
    AddProperty("EnableNearAttenuation", FbxBoolDT, 0.0);
    AddProperty("NearAttenuationStart", FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty("NearAttenuationEnd", FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty("EnableFarAttenuation", FbxBoolDT, 0.0);
    AddProperty("FarAttenuationStart", FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty("FarAttenuationEnd", FbxDoubleDT, 0.0, 0, 0, 0, F::eAnimatable);
    AddProperty("CastShadows", FbxBoolDT, 1.0);
    AddProperty("ShadowColor", FbxColor3DT, 0, 0, 0, 0, F::eAnimatable);
    AddProperty("AreaLightShape", FbxEnumDT, static_cast<double>(eRectangle));
    AddProperty("LeftBarnDoor", FbxFloatDT, 20.0, 0, 0, 0, F::eAnimatable);
    AddProperty("RightBarnDoor", FbxFloatDT, 20.0, 0, 0, 0, F::eAnimatable);
    AddProperty("TopBarnDoor", FbxFloatDT, 20.0, 0, 0, 0, F::eAnimatable);
    AddProperty("BottomBarnDoor", FbxFloatDT, 20.0, 0, 0, 0, F::eAnimatable);
    AddProperty("EnableBarnDoor", FbxBoolDT, 0.0);
}

} // namespace fbx
