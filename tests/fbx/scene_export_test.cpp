// A scene built through the API, as an exporter's caller builds it, written and read back.
#include "export_support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Builds one scene that touches many object kinds, exports it, imports the file and compares what
// comes back with what was set. The builder and the test are two halves of one list: a value
// changed in one needs the same change in the other. The test is parameterised, so the same scene
// goes through each export case. This struct keeps the manager together with the scene, because
// the scene lives only as long as the manager does.
struct Built
{
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
    // A plain pointer that owns nothing; destroying the manager ends the scene.
    fbx::FbxScene *scene = nullptr;
};

// The steps build on each other: polygons come before edges, edges before creases, and the mesh,
// bone and body before the deformers, pose and camera target that refer to them.
std::unique_ptr<Built> buildScene()
{
    auto b = std::make_unique<Built>();
    fbx::FbxManager *m = b->manager.get();
    fbx::FbxScene *s = b->scene = fbx::FbxScene::Create(m, "");
    // Unit, axes and frame rate are set away from the usual centimetres and Y-up, so a writer that
    // dropped them would show in the comparison.
    s->GetGlobalSettings().SetSystemUnit(fbx::FbxSystemUnit::m);
    s->GetGlobalSettings().SetAxisSystem(fbx::FbxAxisSystem(fbx::FbxAxisSystem::eZAxis, fbx::FbxAxisSystem::eParityOdd, fbx::FbxAxisSystem::eRightHanded));
    s->GetGlobalSettings().SetTimeMode(fbx::FbxTime::eFrames30);

    auto *info = fbx::FbxDocumentInfo::Create(m, "");
    info->mTitle = "robot";
    info->FindProperty("SrcDocumentUrl").Set("/scenes/robot.orvo");
    s->SetSceneInfo(info);

    // A node outside the hierarchy with user properties.
    auto *settings = fbx::FbxNode::Create(s, "ORVO_RenderSettings");
    settings->SetVisibility(false);
    settings->SetObjectFlags(fbx::FbxObject::eSelected, true);
    // A property has to be created with its type before FindProperty can reach it. The flag marks
    // it as user-defined, and the test checks that both type and flag survive.
    for (auto [name, type] : {std::pair{"Camera", fbx::FbxStringDT}, {"ResolutionX", fbx::FbxIntDT}}) {
        fbx::FbxProperty p = fbx::FbxProperty::Create(settings, type, name, "");
        p.ModifyFlag(fbx::FbxPropertyFlags::eUserDefined, true);
    }
    settings->FindProperty("Camera").Set("Cam");
    settings->FindProperty("ResolutionX").Set(1920);

    auto *body = fbx::FbxNode::Create(s, "Body");
    s->GetRootNode()->AddChild(body);
    auto *mesh = fbx::FbxMesh::Create(s, "");
    body->SetNodeAttribute(mesh);
    mesh->InitControlPoints(5);
    // Points 0 to 3 form a unit quad, and point 4 extends it with a triangle over 1, 4 and 2.
    const double pts[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    for (int i = 0; i < 5; ++i)
        mesh->SetControlPointAt(fbx::FbxVector4(pts[i][0], pts[i][1], pts[i][2], 0), i);
    for (auto poly : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{1, 4, 2}}) {
        // The -1 arguments leave material, texture and group unset for the polygon.
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int v : poly)
            mesh->AddPolygon(v, -1);
        mesh->EndPolygon();
    }
    // Edges are derived from the finished polygons: 4 from the quad and 3 from the triangle, less
    // the shared edge 1-2, makes 6.
    mesh->BuildMeshEdgeArray();
    auto *uv = mesh->CreateElementUV("map");
    uv->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
    uv->SetReferenceMode(fbx::FbxLayerElement::eIndexToDirect);
    // Two values serve all seven corners through the index array, four indices for the quad and
    // three for the triangle.
    uv->GetDirectArray().Add(fbx::FbxVector2(0, 0));
    uv->GetDirectArray().Add(fbx::FbxVector2(1, 0.5));
    for (int k : {0, 1, 1, 0, 1, 0, 1})
        uv->GetIndexArray().Add(k);
    mesh->CreateElementEdgeCrease();
    // The crease is addressed by edge index, so it depends on the edge array built above.
    mesh->SetEdgeCreaseInfo(2, 0.75);
    mesh->SetMeshSmoothness(fbx::FbxMesh::eFine);
    mesh->SetMeshPreviewDivisionLevels(2);
    fbx::FbxProperty parts = fbx::FbxProperty::Create(mesh, fbx::FbxStringListDT, "PolygonPartNames", "");
    parts.ModifyFlag(fbx::FbxPropertyFlags::eUserDefined, true);
    parts.AddEnumValue("right");
    // Inserting at 0 puts this entry ahead of the one already added, so the list reads left,
    // right. The test checks the first entry to catch a lost order.
    parts.InsertEnumValue(0, "left");

    auto *phong = fbx::FbxSurfacePhong::Create(m, "Red");
    phong->FindProperty(fbx::FbxSurfaceMaterial::sDiffuse).Set(fbx::FbxDouble3(1, 0, 0));
    body->AddMaterial(phong);
    auto *tex = fbx::FbxFileTexture::Create(m, "wood");
    tex->SetFileName("/maps/wood.png");
    tex->SetBlendMode(fbx::FbxTexture::eModulate);
    tex->SetWrapMode(fbx::FbxTexture::eClamp, fbx::FbxTexture::eRepeat);
    // The texture is connected to the diffuse property itself, beside the colour set earlier. Both
    // are read back, since a connection must not replace the value.
    phong->FindProperty(fbx::FbxSurfaceMaterial::sDiffuse).ConnectSrcObject(tex);

    // A bone with a skin, a blend shape with a full shape, a bind pose.
    auto *bone = fbx::FbxNode::Create(s, "Bone");
    s->GetRootNode()->AddChild(bone);
    auto *skeleton = fbx::FbxSkeleton::Create(s, "");
    skeleton->SetSkeletonType(fbx::FbxSkeleton::eLimb);
    bone->SetNodeAttribute(skeleton);
    // As an exporter's caller does: pivot set, properties set directly, a refresh, then a
    // post-rotation set after the refresh.
    bone->SetPivotState(fbx::FbxNode::eSourcePivot, fbx::FbxNode::ePivotActive);
    bone->SetUseRotationSpaceForLimitOnly(fbx::FbxNode::eSourcePivot, false);
    bone->SetQuaternionInterpolation(fbx::FbxNode::eSourcePivot, 0);
    bone->FindProperty("RotationActive").Set(true);
    // The order is written as its raw integer and has to come back as the same 4.
    bone->FindProperty("RotationOrder").Set(4);
    // This rotation is set before the refresh and the post-rotation after it. Both have to reach
    // the file, so the writer cannot rely on the refresh alone to move pivot values into
    // properties.
    bone->SetPreRotation(fbx::FbxNode::eSourcePivot, fbx::FbxVector4(10, 0, 0));
    bone->UpdatePropertiesFromPivotsAndLimits();
    bone->SetPostRotation(fbx::FbxNode::eSourcePivot, fbx::FbxVector4(0, 0, 90));
    auto *skin = fbx::FbxSkin::Create(s, "Body_Skin");
    auto *cluster = fbx::FbxCluster::Create(s, "Cluster_Bone");
    cluster->SetLink(bone);
    cluster->SetLinkMode(fbx::FbxCluster::eTotalOne);
    // Point 2 gets half weight and point 4 full weight. The pairs keep the order in which they
    // were added, and the test reads them back by position.
    cluster->AddControlPointIndex(2, 0.5);
    cluster->AddControlPointIndex(4, 1.0);
    fbx::FbxAMatrix link;
    // The bone's bind position is given by this matrix alone, as the node itself is not moved. The
    // bind pose below uses the same matrix, so skin and pose agree.
    link.SetT(fbx::FbxVector4(0, 2, 0));
    cluster->SetTransformLinkMatrix(link);
    skin->AddCluster(cluster);
    // The skin is attached from its own side, while the blend shape is added from the mesh. Both
    // have to appear among the mesh's deformers after import.
    skin->SetGeometry(mesh);
    auto *blend = fbx::FbxBlendShape::Create(s, "Body_blendShape");
    mesh->AddDeformer(blend);
    auto *channel = fbx::FbxBlendShapeChannel::Create(s, "Smile");
    blend->AddBlendShapeChannel(channel);
    channel->FindProperty("DeformPercent").Set(40.0);
    auto *shape = fbx::FbxShape::Create(s, "Smile");
    // The shape holds a position for every point of the mesh, not offsets. Only point 3 differs
    // from the base, by 0.5 in Z, so an exporter that stores differences has one point to write.
    shape->InitControlPoints(5);
    for (int i = 0; i < 5; ++i)
        shape->SetControlPointAt(mesh->GetControlPointAt(i) + fbx::FbxVector4(0, 0, i == 3 ? 0.5 : 0.0, 0), i);
    // 100 is the percentage at which this shape applies fully; the channel itself is set to 40.
    channel->AddTargetShape(shape, 100.0);
    auto *pose = fbx::FbxPose::Create(m, "BindPose");
    pose->SetIsBindPose(true);
    // The false argument says that the matrix is global, not relative to the parent, which is why
    // the evaluated global transform is passed.
    pose->Add(body, fbx::FbxMatrix(body->EvaluateGlobalTransform()), false, true);
    pose->Add(bone, fbx::FbxMatrix(link), false, true);
    s->AddPose(pose);

    // A camera aimed at the body; a light.
    auto *camNode = fbx::FbxNode::Create(s, "Cam");
    s->GetRootNode()->AddChild(camNode);
    auto *camera = fbx::FbxCamera::Create(s, "Cam");
    camNode->SetNodeAttribute(camera);
    camera->SetApertureWidth(1.5);
    // The target is a link to the node, so the test compares it with the imported body and not
    // with a name.
    camNode->SetTarget(body);
    auto *lightNode = fbx::FbxNode::Create(s, "Sun");
    s->GetRootNode()->AddChild(lightNode);
    auto *light = fbx::FbxLight::Create(s, "Sun");
    // The enum is cast because the property holds an integer.
    light->FindProperty("LightType").Set(static_cast<int>(fbx::FbxLight::eSpot));
    light->FindProperty("InnerAngle").Set(12.5);
    light->FindProperty("OuterAngle").Set(30.0);
    lightNode->SetNodeAttribute(light);

    // One take with a curve on the body's translation.
    auto *stack = fbx::FbxAnimStack::Create(s, "Take 001");
    const fbx::FbxTime second(fbx::FbxTime::kTicksPerSecond);
    stack->SetLocalTimeSpan(fbx::FbxTimeSpan(fbx::FbxTime(0), second));
    auto *layer = fbx::FbxAnimLayer::Create(s, "Layer 001");
    stack->AddMember(layer);
    // Making the stack current is what lets the test expect its name as the importer's active
    // stack.
    s->SetCurrentAnimationStack(stack);
    fbx::FbxProperty t = body->FindProperty("Lcl Translation");
    fbx::FbxAnimCurve *curve = t.GetCurve(layer, "Y", true);
    // Key edits are bracketed by the begin and end calls, and the end call has to follow the last
    // KeySet.
    curve->KeyModifyBegin();
    for (auto [time, value] : {std::pair{fbx::FbxTime(0), 0.0f}, std::pair{second, 3.0f}}) {
        const int i = curve->KeyAdd(time);
        // The last two numbers are the slopes around the segment: 1 leaving this key and 2
        // arriving at the next one. User tangents keep them as given, and the test reads the first
        // back.
        curve->KeySet(i, time, value, fbx::FbxAnimCurveDef::eInterpolationCubic, fbx::FbxAnimCurveDef::eTangentUser, 1.0f, 2.0f);
    }
    curve->KeyModifyEnd();

    auto *set = fbx::FbxSelectionSet::Create(s, "rim");
    auto *sel = fbx::FbxSelectionNode::Create(s, "");
    sel->SetSelectionObject(body);
    // These are edge indices into the six edges of the mesh, so they depend on how the edge array
    // numbered them.
    sel->mSubTypeSelectArray[fbx::FbxSelectionNode::eEdgeLevel].Add(1);
    sel->mSubTypeSelectArray[fbx::FbxSelectionNode::eEdgeLevel].Add(4);
    set->AddMember(sel);
    // Ownership of the manager moves to the caller, which has to keep the result until the export
    // is done.
    return b;
}

// Adds nothing to its base; it gives the instantiation below a suite name of its own.
class ExportBuiltScene : public fbx_test::ExportCaseTest
{
};

TEST_P(ExportBuiltScene, ReadsBackWhatTheCallerSet)
{
    auto built = buildScene();
    ASSERT_TRUE(built->scene);
    const fbx_test::TempFile file("built");
    const std::string &path = file.path();
    // Success is an empty string. A failure carries its text, which is printed before the test
    // stops.
    const std::string error = fbx_test::exportScene(*built->manager, *built->scene, GetParam(), path);
    ASSERT_TRUE(error.empty()) << error;
    // Only the ASCII form is searched as text. The quotes are part of the search, so a longer name
    // that merely contains the word does not match.
    if (GetParam().ascii) {
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // Before 7.3 the cone angles carry their older names.
        const bool old = GetParam().version < 7300;
        // Each name is checked both ways: version 7200 must have HotSpot and lack InnerAngle,
        // while 7300 must have it the other way round.
        EXPECT_EQ(text.find("\"HotSpot\"") != std::string::npos, old);
        EXPECT_EQ(text.find("\"InnerAngle\"") != std::string::npos, !old);
    }
    auto r = fbx_test::importFile(path);
    ASSERT_TRUE(r->ok) << r->error;
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(r->importer->GetWarnings().empty()) << r->importer->GetWarnings().front();
    fbx::FbxScene &s = *r->scene;

    EXPECT_EQ(s.GetGlobalSettings().GetSystemUnit(), fbx::FbxSystemUnit::m);
    EXPECT_EQ(s.GetGlobalSettings().GetAxisSystem(), fbx::FbxAxisSystem(fbx::FbxAxisSystem::eZAxis, fbx::FbxAxisSystem::eParityOdd, fbx::FbxAxisSystem::eRightHanded));
    EXPECT_EQ(s.GetGlobalSettings().GetTimeMode(), fbx::FbxTime::eFrames30);
    ASSERT_TRUE(s.GetSceneInfo());
    EXPECT_EQ(s.GetSceneInfo()->mTitle, "robot");
    EXPECT_EQ(s.GetSceneInfo()->FindProperty("SrcDocumentUrl").Get<fbx::FbxString>(), "/scenes/robot.orvo");

    fbx::FbxNode *settings = s.FindNodeByName("ORVO_RenderSettings");
    ASSERT_TRUE(settings);
    // The node was never added under the root, and import has to leave it without a parent and not
    // adopt it into the hierarchy.
    EXPECT_EQ(settings->GetParent(), nullptr);
    EXPECT_FALSE(settings->GetVisibility());
    EXPECT_EQ(settings->FindProperty("Camera").Get<fbx::FbxString>(), "Cam");
    EXPECT_EQ(settings->FindProperty("ResolutionX").Get<int>(), 1920);
    EXPECT_TRUE(settings->FindProperty("ResolutionX").GetFlag(fbx::FbxPropertyFlags::eUserDefined));
    EXPECT_STREQ(settings->FindProperty("ResolutionX").GetPropertyDataType().GetName(), "int");

    fbx::FbxNode *body = s.FindNodeByName("Body");
    ASSERT_TRUE(body && body->GetMesh());
    fbx::FbxMesh *mesh = body->GetMesh();
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(1), 3);
    // The triangle and the quad share one edge, so a count of 7 would mean that it had been stored
    // twice.
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 6);
    EXPECT_DOUBLE_EQ(mesh->GetEdgeCreaseInfo(2), 0.75);
    EXPECT_EQ(mesh->GetMeshSmoothness(), fbx::FbxMesh::eFine);
    EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 2);
    fbx::FbxStringList uvSets;
    mesh->GetUVSetNames(uvSets);
    ASSERT_EQ(uvSets.GetCount(), 1);
    EXPECT_STREQ(uvSets[0], "map");
    // Corner 1 has index 1, which selects the value (1, 0.5); its second component is 0.5. This
    // checks the index array and the values together.
    EXPECT_EQ(mesh->GetElementUV(0)->GetValueFor(1)[1], 0.5);
    fbx::FbxProperty parts = mesh->FindProperty("PolygonPartNames");
    ASSERT_EQ(parts.GetEnumCount(), 2);
    EXPECT_STREQ(parts.GetEnumValue(0), "left");

    ASSERT_EQ(body->GetMaterialCount(), 1);
    EXPECT_TRUE(body->GetMaterial(0)->Is<fbx::FbxSurfacePhong>());
    fbx::FbxProperty diffuse = body->GetMaterial(0)->FindProperty(fbx::FbxSurfaceMaterial::sDiffuse);
    EXPECT_EQ(diffuse.Get<fbx::FbxDouble3>(), fbx::FbxDouble3(1, 0, 0));
    // The texture is reached through the property, which proves that it was reconnected to diffuse
    // and not merely loaded into the scene.
    auto *tex = diffuse.GetSrcObject<fbx::FbxFileTexture>(0);
    ASSERT_TRUE(tex);
    EXPECT_STREQ(tex->GetFileName(), "/maps/wood.png");
    EXPECT_EQ(tex->GetBlendMode(), fbx::FbxTexture::eModulate);
    EXPECT_EQ(tex->GetWrapModeU(), fbx::FbxTexture::eClamp);

    fbx::FbxNode *bone = s.FindNodeByName("Bone");
    ASSERT_TRUE(bone && bone->GetSkeleton());
    EXPECT_EQ(bone->GetSkeleton()->GetSkeletonType(), fbx::FbxSkeleton::eLimb);
    EXPECT_EQ(bone->FindProperty("PostRotation").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(0, 0, 90));
    EXPECT_EQ(bone->FindProperty("PreRotation").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(10, 0, 0));
    EXPECT_EQ(bone->FindProperty("RotationOrder").Get<int>(), 4);
    EXPECT_TRUE(bone->FindProperty("RotationActive").Get<bool>());
    // Looks at the node's transform and not the property, so it fails if import fills in the
    // property without carrying it over to the transform.
    EXPECT_TRUE(bone->GetTransform().HasPostRotation());
    ASSERT_EQ(mesh->GetDeformerCount(fbx::FbxDeformer::eSkin), 1);
    auto *skin = static_cast<fbx::FbxSkin *>(mesh->GetDeformer(0, fbx::FbxDeformer::eSkin));
    ASSERT_EQ(skin->GetClusterCount(), 1);
    fbx::FbxCluster *cluster = skin->GetCluster(0);
    // Pointer equality shows that the link was resolved to the imported bone itself and not to a
    // copy.
    EXPECT_EQ(cluster->GetLink(), bone);
    EXPECT_EQ(cluster->GetLinkMode(), fbx::FbxCluster::eTotalOne);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 4);
    EXPECT_DOUBLE_EQ(cluster->GetControlPointWeights()[0], 0.5);
    fbx::FbxAMatrix link;
    // The call fills link and returns a matrix, so the translation can be read in the same
    // expression; 2 is the Y offset given to the bind matrix.
    EXPECT_EQ(cluster->GetTransformLinkMatrix(link).GetT()[1], 2.0);
    ASSERT_EQ(mesh->GetDeformerCount(fbx::FbxDeformer::eBlendShape), 1);
    auto *blend = static_cast<fbx::FbxBlendShape *>(mesh->GetDeformer(0, fbx::FbxDeformer::eBlendShape));
    fbx::FbxBlendShapeChannel *channel = blend->GetBlendShapeChannel(0);
    ASSERT_TRUE(channel);
    EXPECT_DOUBLE_EQ(channel->FindProperty("DeformPercent").Get<double>(), 40.0);
    ASSERT_EQ(channel->GetTargetShapeCount(), 1);
    const fbx::FbxShape *shape = channel->GetTargetShape(0);
    ASSERT_EQ(shape->GetControlPointsCount(), 5);
    // Import has to rebuild full positions from what was stored: point 3 shows the added 0.5, and
    // point 1, which did not move, still has its base X of 1.
    EXPECT_EQ(shape->GetControlPoints()[3][2], 0.5);
    EXPECT_EQ(shape->GetControlPoints()[1][0], 1.0);
    EXPECT_EQ(shape->GetControlPointIndicesCount(), 1); // only the moved point is stored
    ASSERT_EQ(s.GetPoseCount(), 1);
    EXPECT_TRUE(s.GetPose(0)->IsBindPose());
    EXPECT_EQ(s.GetPose(0)->GetCount(), 2);

    fbx::FbxNode *cam = s.FindNodeByName("Cam");
    ASSERT_TRUE(cam && cam->GetCamera());
    EXPECT_EQ(cam->GetTarget(), body);
    EXPECT_DOUBLE_EQ(cam->GetCamera()->GetApertureWidth(), 1.5);
    fbx::FbxLight *light = s.FindNodeByName("Sun")->GetLight();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->FindProperty("LightType").Get<int>(), fbx::FbxLight::eSpot);
    // The test uses the newer names for each version, so import has to map the older names back to
    // them.
    EXPECT_DOUBLE_EQ(light->FindProperty("InnerAngle").Get<double>(), 12.5);
    EXPECT_DOUBLE_EQ(light->FindProperty("OuterAngle").Get<double>(), 30.0);

    EXPECT_EQ(r->importer->GetActiveAnimStackName(), "Take 001");
    fbx::FbxAnimStack *stack = s.GetCurrentAnimationStack();
    ASSERT_TRUE(stack);
    // The span ends after exactly one second, compared in ticks so that no rounding can hide a
    // difference.
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStop().Get(), fbx::FbxTime::kTicksPerSecond);
    fbx::FbxAnimLayer *layer = stack->GetMember<fbx::FbxAnimLayer>(0);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Name(), "Layer 001");
    fbx::FbxAnimCurve *curve = body->FindProperty("Lcl Translation").GetCurve(layer, "Y");
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(curve->KeyGetValue(1), 3.0f);
    EXPECT_EQ(curve->KeyGetTangentMode(0), fbx::FbxAnimCurveDef::eTangentUser);
    // The outgoing slope of the first key was set to 1. It would change if the tangent mode were
    // replaced by an automatic one.
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(0), 1.0f);

    ASSERT_EQ(s.GetSrcObjectCount<fbx::FbxSelectionSet>(), 1);
    auto *sel = s.GetSrcObject<fbx::FbxSelectionSet>(0)->GetSrcObject<fbx::FbxSelectionNode>(0);
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->GetSelectionObject(), body);
    EXPECT_EQ(sel->mSubTypeSelectArray[fbx::FbxSelectionNode::eEdgeLevel].GetCount(), 2);
    // The second entry is checked by value, so the edge list has to keep its order as well as its
    // length.
    EXPECT_EQ(sel->mSubTypeSelectArray[fbx::FbxSelectionNode::eEdgeLevel][1], 4);
}

// Each entry of kExportCases becomes a separate test with its own name, so a failure points to the
// format and version at fault.
INSTANTIATE_TEST_SUITE_P(AllWriters, ExportBuiltScene, ::testing::ValuesIn(fbx_test::kExportCases),
                         fbx_test::exportCaseParamName);

} // namespace
