/*
 * Converts a scene to another axis system by rotating the root's direct children, leaving deeper
 * nodes to follow their parents. For each child, FbxConvertScene rotates the transform inputs,
 * writes them back as properties, and then moves the translation curves to their new channels if
 * the rotation maps axis onto axis. The scene's settings are updated last.
 */
#include <fbx/scene/fbx_scene_conversion.hpp>

#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_global_settings.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_scene.hpp>

namespace fbx {

namespace {

void setVector(FbxNode &node, const char *name, const FbxVector4 &v)
{
    // Only the first three components are stored; the fourth is dropped.
    node.FindProperty(name).Set(FbxDouble3(v[0], v[1], v[2]));
}

void writeInputs(FbxNode &node, const FbxNodeTransformInputs &in)
{
    setVector(node, "Lcl Translation", in.translation);
    setVector(node, "Lcl Rotation", in.rotation);
    setVector(node, "Lcl Scaling", in.scaling);
    setVector(node, "RotationOffset", in.rotationOffset);
    setVector(node, "RotationPivot", in.rotationPivot);
    setVector(node, "PreRotation", in.preRotation);
    setVector(node, "PostRotation", in.postRotation);
    setVector(node, "ScalingOffset", in.scalingOffset);
    setVector(node, "ScalingPivot", in.scalingPivot);
    node.FindProperty("RotationOrder").Set(static_cast<int>(in.rotationOrder));
    node.FindProperty("RotationActive").Set(in.rotationActive);
    node.FindProperty("RotationSpaceForLimitOnly").Set(in.rotationSpaceForLimitOnly);
    // Comes after all the Set calls, because it works from the properties they have just written.
    node.UpdatePivotsAndLimitsFromProperties();
}

void negate(FbxAnimCurve &curve)
{
    FbxScaleCurveValues(curve.Keys(), -1.0);   // TCB keys keep their parameters
    curve.SetDefaultValue(-curve.GetDefaultValue());
}

// New channel i takes old channel source[i] times sign[i].
void remapTranslationCurves(FbxNode &node, const int source[3], const double sign[3])
{
    FbxProperty t = node.FindProperty("Lcl Translation");
    for (int n = 0; n < t.GetSrcObjectCount<FbxAnimCurveNode>(); ++n) {
        FbxAnimCurveNode *cn = t.GetSrcObject<FbxAnimCurveNode>(n);
        if (cn->GetChannelsCount() < 3)
            continue;
        FbxAnimCurve *curves[3];
        double values[3];
        // All three channels are read and their curves detached before any is written, or a later
        // channel would pick up an already replaced value. With source {0, 2, 1} and sign {1, 1,
        // -1}, the values (1, 2, 3) become (1, 3, -2).
        for (unsigned c = 0; c < 3; ++c) {
            curves[c] = cn->GetCurve(c);
            values[c] = cn->GetChannelValue(c);
            if (curves[c])
                cn->GetChannel(c).DisconnectSrcObject(curves[c]);
        }
        for (unsigned c = 0; c < 3; ++c) {
            FbxAnimCurve *moved = curves[source[c]];
            if (moved) {
                if (sign[c] < 0)
                    negate(*moved);
                cn->ConnectToChannel(moved, c);
            }
            // The channel's own value is remapped even when it has no curve.
            cn->GetChannel(c).Set(values[source[c]] * sign[c]);
        }
    }
}

} // namespace

bool FbxConvertScene(FbxScene &scene, const FbxAxisSystem &target)
{
    FbxGlobalSettings &settings = scene.GetGlobalSettings();
    const FbxAxisSystem source = settings.GetAxisSystem();
    // Nothing is touched when the axes already match.
    if (source == target)
        return true;
    const FbxAMatrix rotation = source.GetConversionRotation(target);
    int channelSource[3];
    double channelSign[3];
    const bool permutes = FbxAxisChannelMap(rotation, channelSource, channelSign);
    FbxNode *root = scene.GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i) {
        FbxNode *child = root->GetChild(i);
        FbxNodeTransformInputs in = child->GetTransformInputs();
        if (!FbxApplyAxisRotationToRootChild(rotation, in))
            return false;
        writeInputs(*child, in);
        if (permutes)
            remapTranslationCurves(*child, channelSource, channelSign);
    }
    // Reached only once each root child has been converted, so a failed conversion leaves the
    // settings naming the old axes.
    settings.SetAxisSystem(target);
    return true;
}

} // namespace fbx
