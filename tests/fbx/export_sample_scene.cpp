// The scene that holds one of every kind of object the writer handles.
#include "export_support.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fbx_test {

using namespace fbx;

namespace {

// Builds one scene through the API, to be written by the exporter tests and compared after reading
// back. buildSampleScene is the entry point and calls the helpers before it for nodes, the cube
// mesh, its skin, its blend shape and the animation curves. Order matters: nodes are parented and
// given their transforms before the skin and the bind pose evaluate global matrices, and the mesh
// has its points and polygons before anything is sized from them. Skin and blend shape both hang
// on the mesh as deformers, and the blend shape channel is handed back so that its weight can be
// animated.
FbxNode *addNode(FbxScene *scene, FbxNode *parent, const char *name, FbxNodeAttribute *attribute = nullptr)
{
    FbxNode *node = FbxNode::Create(scene, name);
    if (parent)
        parent->AddChild(node);
    if (attribute)
        node->SetNodeAttribute(attribute);
    return node;
}

void setVector(FbxObject *o, const char *name, double x, double y, double z)
{
    o->FindProperty(name).Set(FbxDouble3(x, y, z));
}

// Creates a property with the user-defined flag, which the comparison checks on both sides. T is
// deduced from the argument, so callers wrap text in std::string rather than pass a char array.
template <class T> void addUser(FbxObject *o, const FbxDataType &type, const char *name, const T &value)
{
    FbxProperty p = FbxProperty::Create(o, type, name);
    p.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    p.Set(value);
}

// Makes a cube of 8 points, 6 quads and 24 corners, then adds layer elements in several mapping
// and reference modes. Array sizes follow the mapping: 24 values by polygon vertex, 8 by control
// point, 6 by polygon.
FbxMesh *buildCube(FbxScene *scene)
{
    FbxMesh *mesh = FbxMesh::Create(scene, "BodyMesh");
    // Points 0 to 3 are the face at z = 1 and points 4 to 7 lie behind them in the same order, so
    // point i + 4 is opposite point i.
    const double p[8][3] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
                            {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
    mesh->InitControlPoints(8);
    for (int i = 0; i < 8; ++i)
        mesh->SetControlPointAt(FbxVector4(p[i][0], p[i][1], p[i][2], 0), i);
    // Faces run +Z, -Z, -X, +X, +Y, -Y, each wound counter-clockwise seen from outside. The
    // normals table below has the same order, so moving a face means moving its normal too.
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    const double normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const auto &f : faces) {
        mesh->BeginPolygon();
        for (int v : f)
            mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    auto *n = mesh->CreateElementNormal();
    n->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    n->SetReferenceMode(FbxLayerElement::eDirect);
    // Repeats each face normal for its four corners, giving 24 direct values in corner order.
    for (const auto &nn : normals)
        for (int k = 0; k < 4; ++k)
            n->GetDirectArray().Add(FbxVector4(nn[0], nn[1], nn[2], 0));

    auto *uv = mesh->CreateElementUV("map1");
    uv->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    // Four UV values are shared by all 24 corners through the index: corner 5 takes 5 % 4 = 1,
    // which is (1, 0).
    uv->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
        uv->GetDirectArray().Add(FbxVector2(u, v));
    for (int i = 0; i < 24; ++i)
        uv->GetIndexArray().Add(i % 4);
    // A second UV set, direct and by control point, so both reference forms occur on one mesh.
    // Point 3 gets (0.375, 0.625).
    auto *uv2 = mesh->CreateElementUV("lightmap");
    uv2->SetMappingMode(FbxLayerElement::eByControlPoint);
    uv2->SetReferenceMode(FbxLayerElement::eDirect);
    for (int i = 0; i < 8; ++i)
        uv2->GetDirectArray().Add(FbxVector2(i * 0.125, 1.0 - i * 0.125));

    auto *colors = mesh->CreateElementVertexColor();
    colors->SetName("tint");
    colors->SetMappingMode(FbxLayerElement::eByControlPoint);
    colors->SetReferenceMode(FbxLayerElement::eDirect);
    for (int i = 0; i < 8; ++i)
        colors->GetDirectArray().Add(FbxColor(i / 8.0, 0.5, 1.0 - i / 8.0, 0.0));

    auto *materials = mesh->CreateElementMaterial();
    materials->SetMappingMode(FbxLayerElement::eByPolygon);
    materials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    // Faces 0, 2 and 4 use slot 0 and the others slot 1. The slots are the order in which
    // buildSampleScene adds materials to the node, Red and then Blue.
    for (int i = 0; i < 6; ++i)
        materials->GetIndexArray().Add(i % 2);

    auto *smoothing = mesh->CreateElementSmoothing();
    smoothing->SetMappingMode(FbxLayerElement::eByPolygon);
    smoothing->SetReferenceMode(FbxLayerElement::eDirect);
    for (int i = 0; i < 6; ++i)
        smoothing->GetDirectArray().Add(i < 3 ? 1 : 0);

    auto *tangents = mesh->CreateElementTangent();
    tangents->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    auto *binormals = mesh->CreateElementBinormal();
    binormals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    // The z part changes with the corner, from 0 up to 0.23 in size, so values that swap places no
    // longer compare equal.
    for (int i = 0; i < 24; ++i) {
        tangents->GetDirectArray().Add(FbxVector4(1, 0, i * 0.01, 0));
        binormals->GetDirectArray().Add(FbxVector4(0, 1, -i * 0.01, 0));
    }
    auto *groups = mesh->CreateElementPolygonGroup();
    groups->SetMappingMode(FbxLayerElement::eByPolygon);
    groups->SetReferenceMode(FbxLayerElement::eIndex);
    // Gives groups 0, 0, 1, 1, 2, 2, one for each of the three names listed in PolygonPartNames
    // below.
    for (int i = 0; i < 6; ++i)
        groups->GetIndexArray().Add(i / 2);
    FbxProperty parts = FbxProperty::Create(mesh, FbxStringListDT, "PolygonPartNames");
    parts.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    parts.AddEnumValue("front");
    parts.AddEnumValue("sides");
    parts.AddEnumValue("top");

    // Needs the finished polygons, and must come before the crease loop, which adds one value for
    // each mesh edge.
    mesh->BuildMeshEdgeArray();
    auto *crease = mesh->CreateElementEdgeCrease();
    crease->SetMappingMode(FbxLayerElement::eByEdge);
    for (int e = 0; e < mesh->GetMeshEdgeCount(); ++e)
        crease->GetDirectArray().Add(e == 2 ? 0.75 : 0.0);
    mesh->SetMeshSmoothness(FbxMesh::eFine);
    mesh->SetMeshPreviewDivisionLevels(2);
    mesh->SetMeshRenderDivisionLevels(3);
    addUser(mesh, FbxStringDT, "FBX_tag", std::string("body"));
    return mesh;
}

// Binds the mesh to two bones with one cluster each. The three nodes must already be parented and
// positioned, because their current global transforms are stored as the bind matrices.
void addSkin(FbxScene *scene, FbxMesh *mesh, FbxNode *body, FbxNode *hips, FbxNode *spine)
{
    FbxSkin *skin = FbxSkin::Create(scene, "BodyMesh_Skin");
    skin->SetSkinningType(FbxSkin::eLinear);
    mesh->AddDeformer(skin);
    int bone = 0;
    for (FbxNode *link : {hips, spine}) {
        FbxCluster *c = FbxCluster::Create(scene, (std::string("Cluster_") + link->GetName()).c_str());
        c->SetLink(link);
        c->SetLinkMode(bone == 0 ? FbxCluster::eTotalOne : FbxCluster::eNormalize);
        // The first bone takes points 0 to 3 and the second takes 3 to 7. Point 3 belongs to both
        // at 0.5, so the weights of every point add up to 1.
        for (int v = 0; v < 8; ++v)
            if ((v < 4) == (bone == 0) || v == 3)
                c->AddControlPointIndex(v, v == 3 ? 0.5 : 1.0);
        c->SetTransformMatrix(body->EvaluateGlobalTransform());
        c->SetTransformLinkMatrix(link->EvaluateGlobalTransform());
        skin->AddCluster(c);
        ++bone;
    }
}

// Adds one channel with one target shape. The mesh must already hold its points, since the shape
// starts as a copy of them.
FbxBlendShapeChannel *addBlendShape(FbxScene *scene, FbxMesh *mesh)
{
    FbxBlendShape *blend = FbxBlendShape::Create(scene, "BodyMesh_blendShape");
    mesh->AddDeformer(blend);
    FbxBlendShapeChannel *channel = FbxBlendShapeChannel::Create(scene, "Smile");
    blend->AddBlendShapeChannel(channel);
    channel->FindProperty("DeformPercent").Set(25.0);
    FbxShape *shape = FbxShape::Create(scene, "SmileShape");
    shape->InitControlPoints(mesh->GetControlPointsCount());
    for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
        FbxVector4 p = mesh->GetControlPointAt(i);
        // Only the two corners at x = 1, y = 1 move, from y = 1 to 1.5; the other points keep the
        // mesh positions.
        if (i == 2 || i == 6)
            p[1] += 0.5;
        shape->SetControlPointAt(p, i);
    }
    channel->AddTargetShape(shape, 100.0);
    return channel;
}

// Creates a curve with five keys that differ in interpolation and tangents, at 0, 0.5, 1, 2 and 3
// seconds. A null channel selects the curve of a property that has a single value.
void addCurve(FbxAnimLayer *layer, FbxProperty property, const char *channel)
{
    FbxAnimCurve *curve = channel ? property.GetCurve(layer, channel, true) : property.GetCurve(layer, true);
    curve->KeyModifyBegin();
    const FbxLongLong second = FbxTime::kTicksPerSecond;
    int i = curve->KeyAdd(FbxTime(0));
    // The last two arguments are the slope leaving this key and the slope arriving at the next
    // one.
    curve->KeySet(i, FbxTime(0), 0.0f, FbxAnimCurveDef::eInterpolationCubic, FbxAnimCurveDef::eTangentUser, 2.0f, -1.5f);
    i = curve->KeyAdd(FbxTime(second / 2));
    curve->KeySet(i, FbxTime(second / 2), 3.5f, FbxAnimCurveDef::eInterpolationLinear);
    i = curve->KeyAdd(FbxTime(second));
    // Automatic tangent with progressive clamp: files before 7.2 hold this key as a user tangent,
    // the case writtenTangentMode handles.
    curve->KeySet(i, FbxTime(second), -1.25f, FbxAnimCurveDef::eInterpolationCubic,
                  static_cast<FbxAnimCurveDef::ETangentMode>(FbxAnimCurveDef::eTangentAuto |
                                                             FbxAnimCurveDef::eTangentGenericClampProgressive));
    i = curve->KeyAdd(FbxTime(second * 2));
    curve->KeySet(i, FbxTime(second * 2), 4.0f, FbxAnimCurveDef::eInterpolationCubic);
    i = curve->KeyAdd(FbxTime(second * 3));
    curve->KeySet(i, FbxTime(second * 3), 4.0f, FbxAnimCurveDef::eInterpolationConstant);
    curve->KeyModifyEnd();
    // One repetition after the last key, which expectSameCurve reaches by sampling past the end.
    curve->SetPostExtrapolation(eExtrapolationRepetition);
    curve->SetPostExtrapolationCount(1);
}

} // namespace

FbxScene *buildSampleScene(FbxManager &manager)
{
    FbxScene *scene = FbxScene::Create(&manager, "");
    FbxNode *root = scene->GetRootNode();

    FbxMesh *mesh = buildCube(scene);
    FbxNode *body = addNode(scene, root, "Body", mesh);
    setVector(body, "Lcl Translation", 1.5, -2.0, 0.25);
    setVector(body, "Lcl Rotation", 10, 20, 30);
    setVector(body, "Lcl Scaling", 1, 2, 0.5);
    // Pivots and extra rotations each use a different axis or value, so one stored in place of
    // another shows up.
    body->SetRotationPivot(FbxNode::eSourcePivot, FbxVector4(0.5, 0, 0));
    body->SetPreRotation(FbxNode::eSourcePivot, FbxVector4(-90, 0, 0));
    body->SetPostRotation(FbxNode::eSourcePivot, FbxVector4(0, 15, 0));
    body->SetScalingPivot(FbxNode::eSourcePivot, FbxVector4(0, 0.25, 0));
    body->SetRotationOrder(FbxNode::eSourcePivot, eEulerZXY);
    body->FindProperty("RotationActive").Set(true);
    body->FindProperty("InheritType").Set(1);

    FbxSkeleton *hipsBone = FbxSkeleton::Create(scene, "HipsBone");
    hipsBone->SetSkeletonType(FbxSkeleton::eRoot);
    FbxNode *hips = addNode(scene, root, "Hips", hipsBone);
    setVector(hips, "Lcl Translation", 0, 1, 0);
    FbxSkeleton *spineBone = FbxSkeleton::Create(scene, "SpineBone");
    spineBone->SetSkeletonType(FbxSkeleton::eLimbNode);
    spineBone->FindProperty("Size").Set(6000.0);
    FbxNode *spine = addNode(scene, hips, "Spine", spineBone);
    // Local to Hips, which sits at y = 1 without rotation, so the global height that goes into the
    // skin and the pose is 1.75.
    setVector(spine, "Lcl Translation", 0, 0.75, 0);
    setVector(spine, "Lcl Rotation", 0, 0, 12);

    addSkin(scene, mesh, body, hips, spine);
    FbxBlendShapeChannel *smile = addBlendShape(scene, mesh);

    FbxCamera *camera = FbxCamera::Create(scene, "CamAttr");
    camera->SetApertureWidth(1.417);
    camera->SetApertureHeight(0.945);
    camera->SetApertureMode(FbxCamera::eFocalLength);
    camera->FindProperty("FocalLength").Set(50.0);
    camera->FindProperty("FocusDistance").Set(320.0);
    FbxNode *cam = addNode(scene, root, "Cam", camera);
    setVector(cam, "Lcl Translation", 0, 5, 20);
    FbxNode *target = addNode(scene, root, "CamTarget");
    cam->SetTarget(target);

    FbxLight *light = FbxLight::Create(scene, "LampAttr");
    light->FindProperty("LightType").Set(static_cast<int>(FbxLight::eSpot));
    light->FindProperty("InnerAngle").Set(20.0);
    light->FindProperty("OuterAngle").Set(40.0);
    light->FindProperty("Intensity").Set(250.0);
    light->FindProperty("DecayType").Set(static_cast<int>(FbxLight::eQuadratic));
    setVector(light, "Color", 1.0, 0.9, 0.8);
    addUser(light, FbxDoubleDT, "FBX_exposure", 1.25);
    addNode(scene, root, "Lamp", light);

    FbxNull *locatorAttr = FbxNull::Create(scene, "LocatorAttr");
    locatorAttr->FindProperty("Size").Set(333.3);
    FbxNode *locator = addNode(scene, spine, "Locator", locatorAttr);
    addUser(locator, FbxDoubleDT, "FBX_size", 1.5);
    addUser(locator, FbxIntDT, "FBX_count", 7);
    addUser(locator, FbxDouble3DT, "FBX_dir", FbxDouble3(0.25, -0.5, 1));
    // Quotes and non-ASCII bytes have to survive both encodings unchanged.
    addUser(locator, FbxStringDT, "FBX_note", std::string("left \"hand\" \xC3\xA9"));
    locator->SetVisibility(false);

    FbxSurfacePhong *red = FbxSurfacePhong::Create(&manager, "Red");
    setVector(red, FbxSurfaceMaterial::sDiffuse, 1, 0, 0);
    red->FindProperty(FbxSurfaceMaterial::sShininess).Set(30.0);
    red->FindProperty(FbxSurfaceMaterial::sTransparencyFactor).Set(0.25);
    FbxSurfaceLambert *blue = FbxSurfaceLambert::Create(&manager, "Blue");
    setVector(blue, FbxSurfaceMaterial::sDiffuse, 0, 0, 1);
    // The order of these calls sets the slots that the mesh's material indices refer to.
    body->AddMaterial(red);
    body->AddMaterial(blue);
    FbxFileTexture *wood = FbxFileTexture::Create(&manager, "wood");
    wood->SetFileName("/maps/wood.png");
    wood->SetRelativeFileName("maps/wood.png");
    wood->SetTextureUse(FbxTexture::eStandard);
    wood->SetMaterialUse(FbxFileTexture::eModelMaterial);
    wood->SetSwapUV(false);
    wood->SetBlendMode(FbxTexture::eModulate);
    wood->SetWrapMode(FbxTexture::eClamp, FbxTexture::eRepeat);
    wood->SetTranslation(0.5, 0.25);
    wood->SetScale(2, 2);
    // Names the first UV element made in buildCube.
    wood->FindProperty("UVSet").Set("map1");
    red->FindProperty(FbxSurfaceMaterial::sDiffuse).ConnectSrcObject(wood);
    FbxFileTexture *dirt = FbxFileTexture::Create(&manager, "dirt");
    dirt->SetFileName("/maps/dirt.png");
    FbxVideo *dirtImage = FbxVideo::Create(scene, "dirt");
    dirtImage->SetFileName("/maps/dirt.png");
    // The length is explicit because the bytes include a zero, where a plain C string would end.
    dirtImage->SetContent(std::string("\x89PNG\r\n\x1a\n\0\x01\xff", 11));
    dirt->ConnectSrcObject(dirtImage);
    FbxLayeredTexture *layers = FbxLayeredTexture::Create(scene, "grime");
    // Wood feeds both the diffuse colour and this layered texture. Connection order gives the
    // layer numbers used below: wood is 0, dirt is 1.
    layers->ConnectSrcObject(wood);
    layers->ConnectSrcObject(dirt);
    layers->SetTextureBlendMode(0, FbxLayeredTexture::eNormal);
    layers->SetTextureBlendMode(1, FbxLayeredTexture::eModulate);
    layers->SetTextureAlpha(1, 0.5);
    red->FindProperty(FbxSurfaceMaterial::sSpecular).ConnectSrcObject(layers);

    FbxAnimStack *stack = FbxAnimStack::Create(scene, "Take 001");
    stack->SetLocalTimeSpan(FbxTimeSpan(FbxTime(0), FbxTime(FbxTime::kTicksPerSecond)));
    FbxAnimLayer *layer = FbxAnimLayer::Create(scene, "Layer 001");
    stack->AddMember(layer);
    FbxProperty translation = body->FindProperty("Lcl Translation");
    addCurve(layer, translation, "X");
    addCurve(layer, translation, "Y");
    addCurve(layer, smile->FindProperty("DeformPercent"), nullptr);
    scene->SetCurrentAnimationStack(stack);

    FbxSelectionSet *set = FbxSelectionSet::Create(scene, "rim");
    FbxSelectionNode *sel = FbxSelectionNode::Create(scene, "");
    sel->SetSelectionObject(body);
    // The indices lie within the cube: points 0 and 5, edge 2 and face 3.
    sel->mSubTypeSelectArray[FbxSelectionNode::eVertexLevel].Add(0);
    sel->mSubTypeSelectArray[FbxSelectionNode::eVertexLevel].Add(5);
    sel->mSubTypeSelectArray[FbxSelectionNode::eEdgeLevel].Add(2);
    sel->mSubTypeSelectArray[FbxSelectionNode::eFaceLevel].Add(3);
    set->AddMember(sel);

    FbxPose *pose = FbxPose::Create(scene, "BindPose");
    pose->SetIsBindPose(true);
    // Stores the global matrices of the same three nodes the skin uses; false marks them as not
    // local.
    for (FbxNode *n : {body, hips, spine})
        pose->Add(n, FbxMatrix(n->EvaluateGlobalTransform()), false, true);

    FbxGlobalSettings &gs = scene->GetGlobalSettings();
    gs.FindProperty("UnitScaleFactor").Set(100.0);
    gs.SetTimeMode(FbxTime::eFrames30);
    gs.SetTimelineDefaultTimeSpan(FbxTimeSpan(FbxTime(0), FbxTime(FbxTime::kTicksPerSecond)));

    FbxDocumentInfo *info = FbxDocumentInfo::Create(scene, "");
    info->mTitle = "sample";
    info->FindProperty("SrcDocumentUrl").Set("/scenes/sample.orvo");
    info->FindProperty("Original|ApplicationName").Set("Orvo");
    scene->SetSceneInfo(info);

    // Not under the root: readers must keep it as a loose node.
    FbxNode *render = FbxNode::Create(scene, "ORVO_RenderSettings");
    render->SetVisibility(false);
    // Refers to the camera node by name only, with no connection between the two.
    addUser(render, FbxStringDT, "Camera", std::string("Cam"));
    addUser(render, FbxIntDT, "ResolutionX", 720);
    addUser(render, FbxIntDT, "ResolutionY", 480);
    return scene;
}

} // namespace fbx_test
