// Scene-wide settings: axis system, unit, time mode, frame rate and default timeline.
//
//   auto &gs = scene->GetGlobalSettings();
//   gs.GetTimeMode();  gs.GetCustomFrameRate();
//   fbx::FbxTimeSpan span;  gs.GetTimelineDefaultTimeSpan(span);
//
// Every value is a property ("UpAxis", "UnitScaleFactor", "TimeMode"...), as files store them.
#pragma once

#include <fbx/eval/fbx_axis_system.hpp>
#include <fbx/eval/fbx_system_unit.hpp>
#include <fbx/math/fbx_time.hpp>
#include <fbx/scene/fbx_object.hpp>

namespace fbx {

class FbxGlobalSettings : public FbxObject
{
    FBX_OBJECT_CLASS(FbxGlobalSettings, FbxObject)
public:
    // The file's axes; the default system when they do not name three different axes.
    FbxAxisSystem GetAxisSystem() const;
    void SetAxisSystem(const FbxAxisSystem &axes);
    int GetOriginalUpAxis(int &sign) const;
    // "UnitScaleFactor": centimetres per file unit.
    FbxSystemUnit GetSystemUnit() const { return FbxSystemUnit(FindProperty("UnitScaleFactor").Get<double>()); }
    void SetSystemUnit(const FbxSystemUnit &unit) { FindProperty("UnitScaleFactor").Set(unit.GetScaleFactor() * unit.GetMultiplier()); }
    FbxSystemUnit GetOriginalSystemUnit() const { return FbxSystemUnit(FindProperty("OriginalUnitScaleFactor").Get<double>()); }
    void SetOriginalSystemUnit(const FbxSystemUnit &unit) { FindProperty("OriginalUnitScaleFactor").Set(unit.GetScaleFactor() * unit.GetMultiplier()); }

    void SetTimeMode(FbxTime::EMode mode) { FindProperty("TimeMode").Set(static_cast<int>(mode)); }
    FbxTime::EMode GetTimeMode() const { return static_cast<FbxTime::EMode>(FindProperty("TimeMode").Get<int>()); }
    void SetCustomFrameRate(double rate) { FindProperty("CustomFrameRate").Set(rate); }
    double GetCustomFrameRate() const { return FindProperty("CustomFrameRate").Get<double>(); }
    void SetTimelineDefaultTimeSpan(const FbxTimeSpan &span);
    void GetTimelineDefaultTimeSpan(FbxTimeSpan &span) const;
    void SetDefaultCamera(const char *name) { FindProperty("DefaultCamera").Set(name); }
    FbxString GetDefaultCamera() const { return FindProperty("DefaultCamera").Get<FbxString>(); }

protected:
    FbxGlobalSettings();
};

} // namespace fbx
