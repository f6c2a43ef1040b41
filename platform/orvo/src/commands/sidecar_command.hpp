// "exportFBXSidecarFile", the host's own command a saver runs after writing an FBX file: it
// writes the current scene's PBR texture layers (effects ending "UE" for the Unreal shader,
// "UT" for the Unity one) as XML to the path of argument 0, for the host's PBR shaders to pick
// up again.
//
//   <pbrMaterials>
//     <layer item="Base Color" effect="baseUE" image="/textures/wood.png"/>
//   </pbrMaterials>
//
// Failures (no current scene, a file that cannot be written) go into the command's message.
#pragma once

#include <orvo/host_services.hpp>

#include <memory>

namespace orvo {

constexpr const char *kSidecarCommand = "exportFBXSidecarFile";

// A new command object (IZrCommand and IZrAttributes) with one reference for the caller.
void *newSidecarCommand(std::shared_ptr<HostServices> services);

} // namespace orvo
