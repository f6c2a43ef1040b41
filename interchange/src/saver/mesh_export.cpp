// The mesh stage of the node walk: meshes and mesh instances as FbxMesh attributes.
#include "fbx_saver.hpp"

using namespace fbx;

// Mesh geometry is not written yet: mesh nodes carry their transform and user properties only.
FbxMesh *FbxSaver::CreateMesh() { return nullptr; }

FbxMesh *FbxSaver::CreateGeometry(const CZrUser_Item &) { return nullptr; }

void FbxSaver::OnPoint() {}

void FbxSaver::OnPolygon() {}
