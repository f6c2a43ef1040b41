/*
 * Sets up the document's properties, empty at first, in two groups: the application that created
 * the file and the one that last saved it.
 */
#include <fbx/scene/fbx_document_info.hpp>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxDocumentInfo, FbxObject)

FbxDocumentInfo::FbxDocumentInfo()
{
    AddTextProperty("DocumentUrl", "", FbxStringDT);
    AddTextProperty("SrcDocumentUrl", "", FbxStringDT);
    // The compound is added before the entries whose names begin with its own.
    AddProperty("Original", FbxCompoundDT);
    AddTextProperty("Original|ApplicationVendor", "");
    AddTextProperty("Original|ApplicationName", "");
    AddTextProperty("Original|ApplicationVersion", "");
    AddTextProperty("Original|FileName", "");
    AddTextProperty("Original|DateTime_GMT", "", FbxDateTimeDT);
    // Mirrors the group above except that it has no FileName.
    AddProperty("LastSaved", FbxCompoundDT);
    AddTextProperty("LastSaved|ApplicationVendor", "");
    AddTextProperty("LastSaved|ApplicationName", "");
    AddTextProperty("LastSaved|ApplicationVersion", "");
    AddTextProperty("LastSaved|DateTime_GMT", "", FbxDateTimeDT);
}

} // namespace fbx
