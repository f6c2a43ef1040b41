// A complete, stably ordered picture of a scene, for people and for tests.
//
//   nlohmann::ordered_json j = dumpJson(scene);   // `orvo dump --json`
//   writeDumpText(scene, std::cout);              // `orvo dump`
//
// Items come in creation order with their type, hierarchy, packages, tags, the channel values
// that differ from the defaults (setup, edit over setup, envelopes) and a summary of their
// meshes and triangle groups: counts, maps and a digest of points, polygons and map values.
// Graphs follow, by name, with their links in order. The same scene gives the same bytes.
// Bytes of names and texts that are not UTF-8 are replaced with U+FFFD and counted in
// "replacedBytes", so a scene that loaded always dumps.
#pragma once

#include <cstdint>
#include <ostream>

#include <nlohmann/json.hpp>

#include "orvo/scene/mesh.hpp"
#include "orvo/scene/scene.hpp"

namespace orvo::scene {

// Raised when the JSON's layout changes.
constexpr int kDumpFormat = 2;

nlohmann::ordered_json dumpJson(const Scene &scene);
void writeDumpText(const Scene &scene, std::ostream &out);
// The text form of a dump made by dumpJson (with whatever the caller added).
void writeDumpText(const nlohmann::ordered_json &dump, std::ostream &out);

// FNV-1a digest of a mesh's points, polygons, tags and map values (element order as stored).
std::uint64_t meshDigest(const Mesh &mesh);

} // namespace orvo::scene
