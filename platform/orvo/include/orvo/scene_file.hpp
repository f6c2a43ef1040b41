// The host's own scene file (".orvo"): items with their types, names, parents, packages and
// channel values, module values in their own stream form.
//
//   orvo::writeSceneFile(host, scene, "scene.orvo");   // or saveScene with a ".orvo" name
//   orvo::HostScene again;
//   orvo::readSceneFile(host, again, "scene.orvo");    // or loadScene, which knows the file
//
// The file begins "ORVOSCENE" and a version, then typed blocks (block_stream.hpp): the item
// count, and per item its type, name, parent position (-1 for none), packages and channels
// (name, then its setup and edit values and, for a module value, its stream bytes). Meshes,
// triangle groups, envelopes and graphs are not stored. Items of module types are made
// through their modules, so a module value read back is a value of the module's own. Writing
// goes to a file beside the output that replaces it only when complete. Failures throw
// SceneIoError naming the file and, for a value, the item and channel.
#pragma once

#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>

#include <filesystem>

namespace orvo {

// What loadScene and saveScene answer for the host's own file, in place of a server name.
inline constexpr const char *kSceneFileFormat = "orvo";

// Whether the file begins as a scene file does.
bool isSceneFile(const std::filesystem::path &file);
// Whether a save to this name writes a scene file (its extension is ".orvo").
bool isSceneFileName(const std::filesystem::path &file);

void writeSceneFile(const Host &host, const HostScene &scene, const std::filesystem::path &file);
void readSceneFile(const Host &host, HostScene &scene, const std::filesystem::path &file);

} // namespace orvo
