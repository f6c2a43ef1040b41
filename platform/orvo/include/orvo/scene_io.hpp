// Loading files into a host scene and saving host scenes, through the modules' loader and
// saver servers.
//
//   orvo::HostScene scene;
//   std::string loader = orvo::loadScene(host, scene, "box.fbx", {});       // or {.loader = "fbx2013"}
//   std::string saver = orvo::saveScene(host, scene, "out.fbx", {.monitor = monitor->interface()});
//
// A scene file of the host's own (scene_file.hpp) is read and written by the host itself, for a
// ".orvo" output or a file that begins as one, unless a server is named.
// Loading offers the file to every loader server in module and listing order (IZrLoader1 with
// its record, or the scene-loader base's interface with a loader-info object): Recognize, then
// LoadObject on the first that recognises it, and Cleanup on every loader asked. Saving picks
// the saver by name, else the one whose "saver.dosType" tag is the output's extension, and
// writes to a temporary file beside the output that replaces it only on success (files the saver
// writes beside it, named after it, follow it). A package a loader adds that the scene does not
// know is set up from the module server of that name (its channels only). Failures throw
// SceneIoError with a message naming the file and the server.
#pragma once

#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvo {

class SceneIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoadRequest {
    std::string loader;        // only this server; empty: every loader
    void *monitor = nullptr;   // IZrMonitor, borrowed
};

struct SaveRequest {
    std::string saver;         // by name; empty: by "saver.dosType"
    void *monitor = nullptr;
};

// Answers the name of the loader that loaded the file.
std::string loadScene(const Host &host, HostScene &scene, const std::filesystem::path &file, const LoadRequest &request);
// Answers the name of the saver that wrote the file.
std::string saveScene(const Host &host, HostScene &scene, const std::filesystem::path &file, const SaveRequest &request);

} // namespace orvo
