// The bind pose: the world matrices of every mesh node and of every bone the skins link to, so
// that a reader can put the skins back in their rest state.
#include "fbx_saver.hpp"

using namespace fbx;

void FbxSaver::CreateBindPose()
{
    if (clusterMap.empty())
        return;
    FbxPose *pose = FbxPose::Create(fbxManager, "BindPose");
    pose->SetIsBindPose(true);
    log.LogDetail("Creating bind pose with %d bones", static_cast<int>(clusterMap.size()));

    const int meshes = fbxScene->GetSrcObjectCount<FbxMesh>();
    for (int i = 0; i < meshes; ++i) {
        FbxMesh *mesh = fbxScene->GetSrcObject<FbxMesh>(i);
        FbxNode *node = mesh ? mesh->GetNode() : nullptr;
        if (!node)
            continue;
        pose->Add(node, FbxMatrix(node->EvaluateGlobalTransform(FBXSDK_TIME_INFINITE)), false, true);
        log.LogDetail("Adding mesh node:%s", node->GetName());
    }
    for (FbxNode *bone : InCreationOrder(clusterMap)) {
        const bool scanned = scanMatrices.count(bone->GetName()) != 0;
        const FbxAMatrix matrix = scanned ? BindLinkMatrix(bone) : bone->EvaluateGlobalTransform(FBXSDK_TIME_INFINITE);
        log.LogDetail("   node:%s", bone->GetName());
        pose->Add(bone, FbxMatrix(matrix), false, true);
    }
    if (!fbxScene->AddPose(pose))
        log.LogError("Failed to add bind pose:%s", pose->GetName());
}
