// Document information: title and the "SceneInfo" properties (urls, original and last-saved
// application, dates).
//
//   auto *info = fbx::FbxDocumentInfo::Create(manager, "");
//   info->mTitle = "robot";
//   info->FindProperty("SrcDocumentUrl").Set("/scenes/robot.orvo");
#pragma once

#include <fbx/scene/fbx_object.hpp>

namespace fbx {

class FbxDocumentInfo : public FbxObject
{
    FBX_OBJECT_CLASS(FbxDocumentInfo, FbxObject)
public:
    FbxString mTitle;
    FbxString mSubject;
    FbxString mAuthor;
    FbxString mKeywords;
    FbxString mRevision;
    FbxString mComment;

protected:
    FbxDocumentInfo();
};

} // namespace fbx
