#include <fbx/scene/fbx_global_settings.hpp>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxGlobalSettings, FbxObject)

FbxGlobalSettings::FbxGlobalSettings()
{
    AddProperty("UpAxis", FbxIntDT, 1.0);
    AddProperty("UpAxisSign", FbxIntDT, 1.0);
    AddProperty("FrontAxis", FbxIntDT, 2.0);
    AddProperty("FrontAxisSign", FbxIntDT, 1.0);
    AddProperty("CoordAxis", FbxIntDT, 0.0);
    AddProperty("CoordAxisSign", FbxIntDT, 1.0);
    AddProperty("OriginalUpAxis", FbxIntDT, 1.0);
    AddProperty("OriginalUpAxisSign", FbxIntDT, 1.0);
    AddProperty("UnitScaleFactor", FbxDoubleDT, 1.0);
    AddProperty("OriginalUnitScaleFactor", FbxDoubleDT, 1.0);
    AddProperty("AmbientColor", FbxColor3DT, 0, 0, 0);
    AddTextProperty("DefaultCamera", "Producer Perspective");
    AddProperty("TimeMode", FbxEnumDT, static_cast<double>(FbxTime::eDefaultMode));
    AddProperty("TimeProtocol", FbxEnumDT, 2.0);
    AddProperty("SnapOnFrameMode", FbxEnumDT, 0.0);
    AddProperty("TimeSpanStart", FbxTimeDT, 0.0);
    AddProperty("TimeSpanStop", FbxTimeDT, static_cast<double>(FbxTime::kTicksPerSecond));
    AddProperty("CustomFrameRate", FbxDoubleDT, -1.0);
    AddProperty("CurrentTimeMarker", FbxIntDT, -1.0);
}

void FbxGlobalSettings::SetTimelineDefaultTimeSpan(const FbxTimeSpan &span)
{
    FindProperty("TimeSpanStart").Set(span.GetStart());
    FindProperty("TimeSpanStop").Set(span.GetStop());
}

void FbxGlobalSettings::GetTimelineDefaultTimeSpan(FbxTimeSpan &span) const
{
    span.Set(FindProperty("TimeSpanStart").Get<FbxTime>(), FindProperty("TimeSpanStop").Get<FbxTime>());
}

} // namespace fbx
