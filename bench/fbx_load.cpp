// A full import of a large mesh into the host scene through the FBX module, against Assimp
// reading the same file with no post-processing, in the same run. Prints the speed ratio and
// each side's peak memory. Then how the import grows with the mesh: triangle grids of 1/8, 1/4,
// 1/2 and all of the fixture's million triangles, written by our own writer, timed per million
// corners.
//
//   bench_fbx_load [file.fbx]       (default: the 1M-triangle fixture)
//   bench_fbx_load --write EIGHTHS FILE  (writes one grid, to profile its import)
#include "imports.hpp"

#include <fbx/fbx.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kRuns = 5;
constexpr int kGridRuns = 3;

// A grid of `side` x `side` quads split into triangles, with per-corner normals and an indexed
// UV set, as a modelling program writes a dense mesh. Answers its corner count, 0 on failure.
long writeGrid(const std::string &path, int side)
{
    fbx::FbxManager *manager = fbx::FbxManager::Create();
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager, "");
    fbx::FbxMesh *mesh = fbx::FbxMesh::Create(scene, "Grid");
    const int across = side + 1;
    mesh->InitControlPoints(across * across);
    for (int y = 0; y < across; ++y)
        for (int x = 0; x < across; ++x)
            mesh->SetControlPointAt(fbx::FbxVector4(x, y, std::sin(x * 0.1) * std::cos(y * 0.1), 0), y * across + x);
    auto *normals = mesh->CreateElementNormal();
    normals->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(fbx::FbxLayerElement::eDirect);
    auto *uvs = mesh->CreateElementUV("UVMap");
    uvs->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(fbx::FbxLayerElement::eIndexToDirect);
    for (int y = 0; y < across; ++y)
        for (int x = 0; x < across; ++x)
            uvs->GetDirectArray().Add(fbx::FbxVector2(double(x) / side, double(y) / side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = y * across + x, b = a + 1, c = a + across + 1, d = a + across;
            for (const auto &triangle : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}}) {
                mesh->BeginPolygon();
                for (const int point : triangle) {
                    mesh->AddPolygon(point);
                    normals->GetDirectArray().Add(fbx::FbxVector4(0, 0, 1, 0));
                    uvs->GetIndexArray().Add(point);
                }
                mesh->EndPolygon();
            }
        }
    fbx::FbxNode *node = fbx::FbxNode::Create(scene, "Grid");
    node->SetNodeAttribute(mesh);
    scene->GetRootNode()->AddChild(node);
    fbx::FbxExporter *exporter = fbx::FbxExporter::Create(manager, "");
    const bool ok = exporter->Initialize(path.c_str()) && exporter->Export(scene);
    manager->Destroy();
    return ok ? 6L * side * side : 0;
}

// The side of the grid holding `eighths` eighths of a million triangles.
int gridSide(int eighths) { return int(std::lround(std::sqrt(1e6 / 2 * eighths / 8))); }

// Times the import of grids of 1/8 to all of a million triangles; false when one fails.
bool printScaling(orvo::Host &host)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("orvo_bench_grid_" + std::to_string(::getpid()) + ".fbx")).string();
    double lowest = 1e30, highest = 0;
    bool ok = true;
    for (const int eighths : {1, 2, 4, 8}) {
        const long corners = writeGrid(path, gridSide(eighths));
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const double seconds =
            corners ? bestSeconds([&] { return loadIntoHost(host, path.c_str()); }, kGridRuns) : -1;
        getrusage(RUSAGE_SELF, &after);
        if (seconds < 0) {
            std::printf("grid of %d/8 of a million triangles: writing or importing failed\n", eighths);
            ok = false;
            break;
        }
        const double perMillion = seconds / (double(corners) / 1e6);
        lowest = std::min(lowest, perMillion);
        highest = std::max(highest, perMillion);
        // Fresh pages cost about as much as the writes: their count shows where the time goes.
        const double faults = double(after.ru_minflt - before.ru_minflt) / kGridRuns / (double(corners) / 1e6);
        std::printf("grid %d/8 (%ld triangles, %.1f MB, arrays uncompressed): full import %.3f s, %.3f s and %.0f page "
                    "faults per million corners\n",
                    eighths, corners / 3, double(std::filesystem::file_size(path)) / 1e6, seconds, perMillion, faults);
    }
    if (ok)
        std::printf("time per million corners from 1/8 to all within %.0f%% (target 10%%)\n", (highest / lowest - 1) * 100);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (isChild(argc, argv))
        return runHostImportChild(argv[2], argv[3], true);
    if (argc == 4 && std::string(argv[1]) == "--write")
        return writeGrid(argv[3], gridSide(std::atoi(argv[2]))) ? 0 : 1;

    const std::string path = argc > 1 ? argv[1] : std::string(ORVO_FIXTURES_DIR) + "/blender/large_mesh_1m_tris.fbx";
    if (!std::filesystem::exists(path)) {
        std::printf("fixture missing: %s (skipped)\n", path.c_str());
        return 0;
    }
    const auto host = hostWithInterchange();
    const ImportComparison c =
        compareImports(argv[0], path.c_str(), kRuns, [&] { return loadIntoHost(*host, path.c_str()); },
                       [&] { return readWithAssimp(path.c_str(), true); });
    if (!c.ok()) {
        std::printf("an import failed\n");
        return 1;
    }
    std::printf("file %.1f MB\n", double(std::filesystem::file_size(path)) / 1e6);
    c.print("full import into the host scene", 2, kRuns);
    std::printf("peak memory: full import %.1f MB, Assimp %.1f MB, ours/Assimp %.2f\n", c.first.ours.kilobytes / 1e3,
                c.first.assimp.kilobytes / 1e3, c.first.memoryRatio());
    return printScaling(*host) ? 0 : 1;
}
