// What Assimp, with no post-processing, reads from an FBX file or its bytes: the counts, every
// vertex position (sorted, in mesh space) and the node names, for comparing with another read.
//
//   std::string error;
//   const auto view = fbx_test::readWithAssimp(path, error);      // nullopt: refused (error says why)
//   fbx_test::expectSameView(*got, *expected);
#pragma once

#include "scene_import_support.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace fbx_test {

struct AssimpView
{
    // bones: per mesh, as Assimp splits them; stacks: its animations.
    ReaderCounts counts;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::string> nodeNames;
};

std::optional<AssimpView> readWithAssimp(const std::string &path, std::string &error);
std::optional<AssimpView> readWithAssimp(const void *data, std::size_t size, std::string &error);

// The same counts and, within 1e-4 relative, the same positions.
void expectSameView(const AssimpView &got, const AssimpView &expected);

} // namespace fbx_test
