// Cameras and lights of the nodes stage: FBX camera and light attributes as host channels.
#include "fbx_loader.hpp"

#include "property_read.hpp"
#include "rotation_math.hpp"

using namespace fbx;

namespace {

double Double(const FbxObject *object, const char *name) { return PropertyOr(object, name, 0.0); }

int Enum(const FbxObject *object, const char *name) { return PropertyOr(object, name, 0); }

} // namespace

// Fills the item already made at index, unlike LoadLight, which adds its own. The channel writes
// go to the builder's selected item, so the selection must come first.
void FbxLoader::LoadCamera(int32_t index, FbxNode *node)
{
    FbxCamera *camera = node->GetCamera();
    if (!camera) {
        log.LogError("Camera %s properties failed to load (FBX SDK fbxNode->GetCamera () returned nullptr).",
                     node->GetName());
        return;
    }
    const auto item = static_cast<uint32_t>(index);
    builder.SelectItem(item);
    // Film sizes are inches whatever the file's unit.
    builder.SetChannelFloat("apertureX", camera->GetApertureWidth() * 0.0254);
    // An aperture of 1.417 inches becomes about 0.036 metres.
    builder.SetChannelFloat("apertureY", camera->GetApertureHeight() * 0.0254);
    builder.SetChannelFloat("squeeze", camera->GetSqueezeRatio());
    builder.SetChannelFloat("offsetX", unitFactor * Double(camera, "OpticalCenterX"));
    builder.SetChannelFloat("offsetY", unitFactor * Double(camera, "OpticalCenterY"));
    builder.SetChannelFloat("focusDist", unitFactor * Double(camera, "FocusDistance"));
    builder.SetChannelInt("projType", Enum(camera, "CameraProjectionType") == FbxCamera::eOrthogonal ? 1 : 0);
    // The stored focal length counts only in focal length mode; in the other modes it is computed
    // from the field of view. Both are in millimetres, so 35 ends up as 0.035.
    const double focalMm = camera->GetApertureMode() == FbxCamera::eFocalLength
                               ? Double(camera, "FocalLength")
                               : camera->ComputeFocalLength(Double(camera, "FieldOfView"));
    builder.SetChannelFloat("focalLen", focalMm * kMillimetresToMetres);

    CZrUser_Item cameraItem;
    builder.GetItem(cameraItem);
    if (node->GetTarget()) {
        // The test keeps the package from being added to an item that has it already.
        if (cameraItem.PackageTest("target") == ZR_NO)
            builder.AddPackage("target");
        // The roll changes sign as well as unit: 90 degrees becomes about -1.571 radians.
        builder.SetChannelFloat("targetRoll", Double(camera, "Roll") * -kDegToRad);
    }
    // Keyed by the camera attribute, not the node, because that is the owner LoadNodeAnimation
    // sees for focal length curves.
    objectItems[camera] = cameraItem.RawPointer();
    LoadUserProperties(cameraItem, camera);
}

// Adds the light item and a lightMaterial child for its colour, and returns the light's index, or
// -1 if there is no light or its type has no host item.
int32_t FbxLoader::LoadLight(FbxNode *node)
{
    FbxLight *light = node->GetLight();
    if (!light) {
        log.LogError("Light %s properties failed to load (FBX SDK fbxNode->GetLight () returned nullptr).",
                     node->GetName());
        return -1;
    }
    const int type = Enum(light, "LightType");
    log.LogDetail("Light:%s", node->GetName());

    uint32_t index = 0;
    switch (type) {
    case FbxLight::ePoint: index = builder.AddItem("pointLight"); break;
    case FbxLight::eDirectional: index = builder.AddItem("sunLight"); break;
    case FbxLight::eSpot:
        index = builder.AddItem("spotLight");
        builder.SetChannelFloat("cone", Double(light, "OuterAngle") * kDegToRad);
        builder.SetChannelFloat("edge", Double(light, "InnerAngle") * kDegToRad);
        break;
    case FbxLight::eArea: index = builder.AddItem("areaLight"); break;
    default: log.LogError("Unsupported FBX light type:%s", light->GetClassId().GetName()); return -1;
    }
    // This must stay ahead of the lightMaterial item below, since channel writes go to the item
    // added last. An intensity of 100 becomes 2.5.
    builder.SetChannelFloat("radiance", Double(light, "Intensity") * 0.025);

    // A directional light has no distance to fall off over, so its decay is not read.
    if (type != FbxLight::eDirectional) {
        const int decay = Enum(light, "DecayType");
        log.LogDetail("   Falloff:%d", decay);
        // Cubic decay has no host falloff.
        builder.SetChannelInt("fallType", decay == FbxLight::eLinear ? 1 : decay == FbxLight::eQuadratic ? 2 : 0);
    }
    if (type == FbxLight::eArea) {
        const int shape = Enum(light, "AreaLightShape");
        // The FBX value goes to the channel unchanged, so these two shapes must have the same
        // numbers in the host.
        if (shape == FbxLight::eRectangle || shape == FbxLight::eSphere)
            builder.SetChannelInt("shape", shape);
        else
            log.LogWarning("Unsupported FBX area light shape type:%i", shape);
    }

    CZrUser_Item lightItem;
    // Taken before the material is added, because GetItem returns the current item and would then
    // give the material.
    builder.GetItem(lightItem);
    objectItems[light] = lightItem.RawPointer();

    builder.AddItem("lightMaterial");
    // Being a child of the light is what lets LoadNodeAnimation find this material for colour
    // curves.
    builder.SetParent(index);
    const FbxProperty colorProperty = light->FindProperty("Color");
    // A light without the property is white.
    const FbxDouble3 color = colorProperty.IsValid() ? colorProperty.Get<FbxDouble3>() : FbxDouble3(1, 1, 1);
    builder.SetChannelFloat("lightCol.R", color[0]);
    builder.SetChannelFloat("lightCol.G", color[1]);
    builder.SetChannelFloat("lightCol.B", color[2]);
    // The material is the current item by now, so the light's item is passed explicitly.
    LoadUserProperties(lightItem, light);
    return static_cast<int32_t>(index);
}
