// Shared helpers of the exporter tests: the version x encoding table, a scene that holds one of
// every kind of object the writer handles, writing a scene to a temporary file, and a scene
// comparison that names the first difference.
#pragma once

#include <fbx/fbx.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "scene_import_support.hpp"

namespace fbx_test {

struct ExportCase
{
    const char *versionName;
    std::uint32_t version;
    bool ascii;
};

inline constexpr ExportCase kExportCases[] = {
    {"FBX201300", 7300, false}, {"FBX201300", 7300, true}, {"FBX201200", 7200, false}, {"FBX201200", 7200, true},
    {"FBX201100", 7100, false}, {"FBX201100", 7100, true}, {"FBX201000", 7000, false}, {"FBX201000", 7000, true},
};

std::string caseName(const ExportCase &c);

// Base of the tests that run one body over the table.
class ExportCaseTest : public ::testing::TestWithParam<ExportCase>
{
};
inline std::string exportCaseParamName(const ::testing::TestParamInfo<ExportCase> &info) { return caseName(info.param); }

// A file in the test's temporary folder, removed when the object goes.
class TempFile
{
public:
    explicit TempFile(const std::string &stem);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    const std::string &path() const { return mPath; }

private:
    std::string mPath;
};

// Writes `scene` through FbxExporter with the case's writer and version; empty on success,
// else the exporter's error text.
std::string exportScene(fbx::FbxManager &manager, fbx::FbxScene &scene, const ExportCase &c,
                        const std::string &path);

// Nodes with transforms and pivots, a mesh with normals, UVs, colours, materials, smoothing and
// edges, a skin with two clusters, a blend shape, a camera with a target, a spot light, a null
// with a user property, Phong and Lambert materials with a file texture, an animation stack
// with curves, a selection set, a bind pose, global settings, document information and a node
// outside the hierarchy.
fbx::FbxScene *buildSampleScene(fbx::FbxManager &manager);

// Expects `b` (read back from a file written at `c`) to hold what `a` holds: the same objects by
// class and name, properties, geometry, deformers, curves, poses and sets.
void expectSameScene(const fbx::FbxScene &a, const fbx::FbxScene &b, const ExportCase &c);

} // namespace fbx_test
