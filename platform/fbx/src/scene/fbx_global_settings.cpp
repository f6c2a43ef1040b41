/*
 * Holds the scene-wide axes, units and timeline as named properties, with typed accessors on top.
 * The axis accessors convert between an FbxAxisSystem and the six integers kept in the file. The
 * constructor creates each property the accessors look up, so a name changed there must change in
 * them too.
 */
#include <fbx/scene/fbx_global_settings.hpp>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxGlobalSettings, FbxObject)

FbxGlobalSettings::FbxGlobalSettings()
{
    // An axis is kept as a number and a separate sign. The defaults are up 1, front 2 and coord 0,
    // all positive, which is Y up, Z front and X to the side.
    AddProperty("UpAxis", FbxIntDT, 1.0);
    AddProperty("UpAxisSign", FbxIntDT, 1.0);
    AddProperty("FrontAxis", FbxIntDT, 2.0);
    AddProperty("FrontAxisSign", FbxIntDT, 1.0);
    AddProperty("CoordAxis", FbxIntDT, 0.0);
    AddProperty("CoordAxisSign", FbxIntDT, 1.0);
    // Separate from the current axes: SetAxisSystem leaves them as they are.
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
    // Time is counted in ticks, so the default timeline runs from zero to one second.
    AddProperty("TimeSpanStop", FbxTimeDT, static_cast<double>(FbxTime::kTicksPerSecond));
    AddProperty("CustomFrameRate", FbxDoubleDT, -1.0);
    AddProperty("CurrentTimeMarker", FbxIntDT, -1.0);
}

FbxAxisSystem FbxGlobalSettings::GetAxisSystem() const
{
    // All six values are needed at once, since an axis means nothing without its sign and the
    // other two.
    auto get = [&](const char *name) { return FindProperty(name).Get<int>(); };
    const FbxFileAxes axes{get("UpAxis"), get("UpAxisSign"), get("FrontAxis"), get("FrontAxisSign"), get("CoordAxis"), get("CoordAxisSign")};
    FbxAxisSystem out;
    FbxAxisSystem::FromFileAxes(axes, out);
    return out;
}

void FbxGlobalSettings::SetAxisSystem(const FbxAxisSystem &axes)
{
    // All six come from one conversion and are written together, so the stored axes never mix two
    // systems.
    const FbxFileAxes a = axes.ToFileAxes();
    FindProperty("UpAxis").Set(a.up);
    FindProperty("UpAxisSign").Set(a.upSign);
    FindProperty("FrontAxis").Set(a.front);
    FindProperty("FrontAxisSign").Set(a.frontSign);
    FindProperty("CoordAxis").Set(a.coord);
    FindProperty("CoordAxisSign").Set(a.coordSign);
}

int FbxGlobalSettings::GetOriginalUpAxis(int &sign) const
{
    // The sign goes out through the reference and the axis through the return value.
    sign = FindProperty("OriginalUpAxisSign").Get<int>();
    return FindProperty("OriginalUpAxis").Get<int>();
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
