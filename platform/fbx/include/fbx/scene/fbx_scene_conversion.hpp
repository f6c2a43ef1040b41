// Scene-wide conversions that rewrite nodes: axis systems.
//
//   fbx::FbxConvertScene(*scene, fbx::FbxAxisSystem::MayaYUp);   // root children turned, curves remapped
#pragma once

#include <fbx/eval/fbx_axis_system.hpp>

namespace fbx {

class FbxScene;

// Turns every child of the root (and its translation curves) from the scene's axis system into
// `target`, then records `target` in the global settings. False when the systems give no rotation
// (different handedness alone), leaving the scene as it was.
bool FbxConvertScene(FbxScene &scene, const FbxAxisSystem &target);

} // namespace fbx
