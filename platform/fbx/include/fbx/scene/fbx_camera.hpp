// Camera attribute: film back, projection, aperture mode and focal length as properties.
//
//   camera->SetApertureWidth(1.417);        // inches; keeps "FilmAspectRatio" in step
//   camera->ComputeFocalLength(camera->FindProperty("FieldOfView").Get<double>());
#pragma once

#include <fbx/scene/fbx_node_attribute.hpp>

namespace fbx {

class FbxCamera : public FbxNodeAttribute
{
    FBX_OBJECT_CLASS(FbxCamera, FbxNodeAttribute)
public:
    enum EProjectionType { ePerspective, eOrthogonal };
    enum EApertureMode { eHorizAndVert, eHorizontal, eVertical, eFocalLength };
    enum EGateFit { eFitNone, eFitVertical, eFitHorizontal, eFitFill, eFitOverscan, eFitStretch };

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eCamera; }

    void SetApertureWidth(double inches);
    double GetApertureWidth() const;
    void SetApertureHeight(double inches);
    double GetApertureHeight() const;
    void SetSqueezeRatio(double ratio);
    double GetSqueezeRatio() const;
    void SetApertureMode(EApertureMode mode);
    EApertureMode GetApertureMode() const;

    // Focal length (mm) that gives `angleOfView` degrees across the film side the aperture
    // mode selects; 0 for an angle of 0.
    double ComputeFocalLength(double angleOfView) const;

private:
    FbxCamera();
    std::span<const FbxClassProperty> ClassProperties() const override;
    void UpdateAspectRatio();
};

} // namespace fbx
