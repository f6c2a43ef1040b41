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
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kGridRounds = 9;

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

// One grid of the scaling rows: its file, and what its imports took.
struct GridRun {
    int eighths = 0;
    std::string path;
    long corners = 0;
    double best = 1e30;
    long faults = 0;
    double system = 0;
    double perMillion() const { return best / (double(corners) / 1e6); }
};

// Imports each grid once per round, all sizes in turn: a change of the machine's load meanwhile
// falls on every size alike instead of on whichever was being timed.
bool timeGridRounds(orvo::Host &host, std::vector<GridRun> &grids)
{
    for (int round = 0; round < kGridRounds; ++round)
        for (GridRun &grid : grids) {
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            const double seconds = bestSeconds([&] { return loadIntoHost(host, grid.path.c_str()); }, 1);
            getrusage(RUSAGE_SELF, &after);
            if (seconds < 0)
                return false;
            grid.best = std::min(grid.best, seconds);
            grid.faults += after.ru_minflt - before.ru_minflt;
            grid.system += cpuSeconds(after.ru_stime) - cpuSeconds(before.ru_stime);
        }
    return true;
}

// Times the import of grids of 1/8 to all of a million triangles; false when one fails.
bool printScaling(orvo::Host &host)
{
    std::vector<GridRun> grids;
    bool ok = true;
    for (const int eighths : {1, 2, 4, 8}) {
        GridRun grid;
        grid.eighths = eighths;
        grid.path = (std::filesystem::temp_directory_path() /
                     ("orvo_bench_grid_" + std::to_string(::getpid()) + "_" + std::to_string(eighths) + ".fbx"))
                        .string();
        grid.corners = writeGrid(grid.path, gridSide(eighths));
        grids.push_back(grid);
        if (!grid.corners) {
            std::printf("grid of %d/8 of a million triangles: writing failed\n", eighths);
            ok = false;
            break;
        }
    }
    if (ok && !timeGridRounds(host, grids)) {
        std::printf("importing a grid failed\n");
        ok = false;
    }
    double lowest = 1e30, highest = 0;
    for (const GridRun &grid : ok ? grids : std::vector<GridRun>{}) {
        lowest = std::min(lowest, grid.perMillion());
        highest = std::max(highest, grid.perMillion());
        // Fresh pages cost about as much as the writes: their count and the system's time show
        // where growth comes from.
        const double importsPerMillion = kGridRounds * (double(grid.corners) / 1e6);
        std::printf("grid %d/8 (%ld triangles, %.1f MB, arrays uncompressed): full import %.3f s (best of %d rounds); "
                    "per million corners %.3f s, %.0f page faults, %.3f s of system time\n",
                    grid.eighths, grid.corners / 3, double(std::filesystem::file_size(grid.path)) / 1e6, grid.best,
                    kGridRounds, grid.perMillion(), double(grid.faults) / importsPerMillion,
                    grid.system / importsPerMillion);
    }
    if (ok)
        std::printf("time per million corners from 1/8 to all within %.0f%% (target 10%%)\n", (highest / lowest - 1) * 100);
    for (const GridRun &grid : grids) {
        std::error_code ec;
        std::filesystem::remove(grid.path, ec);
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // As `orvo` sets its process up; both sides' runs, here and in the children, share it.
    orvo::keepFreedMemoryForReuse();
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
