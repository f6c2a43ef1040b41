// Reading a large mesh to the object layer, against Assimp reading the same file with no
// post-processing, in the same run. Prints the speed ratio and each reader's peak memory
// against the file plus its decoded arrays.
//
//   bench_fbx_import [file.fbx]       (default: the 1M-triangle fixture)
#include <fbx/document/reader.hpp>
#include <fbx/fbx.hpp>

#include "imports.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Handed to both the comparison and its printout, so the reported number of runs stays the number
// asked for.
constexpr int kRuns = 5;

// Each call builds and destroys its own manager, so no scene is carried into the next run, and
// whoever times the call times the teardown too. A file that imports without giving a single mesh
// counts as a failure.
bool importOurs(const char *path)
{
    fbx::FbxManager *manager = fbx::FbxManager::Create();
    auto *importer = fbx::FbxImporter::Create(manager, "");
    auto *scene = fbx::FbxScene::Create(manager, "");
    const bool ok = importer->Initialize(path, -1, nullptr) && importer->Import(scene) &&
                    scene->GetSrcObjectCount<fbx::FbxMesh>() > 0;
    manager->Destroy();
    return ok;
}

// Bytes of every array once decoded.
std::uint64_t decodedArrayBytes(const fbx::doc::Record &r)
{
    // Worked out from element counts alone, without decoding anything. The count is widened before
    // the multiplication so that large arrays cannot overflow a narrower type; 3,000,000 elements
    // of 8 bytes add 24,000,000.
    std::uint64_t sum = 0;
    for (const auto &v : r.values())
        if (v.isArray())
            sum += std::uint64_t(v.count()) * fbx::doc::arrayElementSize(v.type());
    for (const auto &c : r.children())
        sum += decodedArrayBytes(c);
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the normal argument handling, which would take a child's first argument
    // for a mesh path.
    if (isChild(argc, argv)) {
        const char *file = argv[3];
        // Each outer lambda only makes the import call and does not run it. The inner one copies
        // the file pointer, so it does not depend on the lambda that made it.
        return runChildSide(
            argv[2], [file] { return [file] { return importOurs(file); }; },
            [file] { return [file] { return readWithAssimp(file, true); }; });
    }

    const std::string path = argc > 1 ? argv[1] : std::string(ORVO_FIXTURES_DIR) + "/blender/large_mesh_1m_tris.fbx";
    if (!std::filesystem::exists(path)) {
        std::printf("fixture missing: %s (skipped)\n", path.c_str());
        return 0;
    }
    const double fileMb = double(std::filesystem::file_size(path)) / 1e6;
    auto read = fbx::doc::readDocumentFile(path);
    if (!read.document) {
        std::printf("cannot read %s: %s\n", path.c_str(), read.error->text().c_str());
        return 1;
    }
    const double arraysMb = double(decodedArrayBytes(read.document->root())) / 1e6;
    // Only the array total is needed from here on. Dropping the document now keeps its memory from
    // being held while the imports are compared.
    read.document.reset();

    const ImportComparison c =
        compareImports(argv[0], path.c_str(), kRuns, [&] { return importOurs(path.c_str()); },
                       [&] { return readWithAssimp(path.c_str(), true); });
    if (!c.ok()) {
        std::printf("an import failed\n");
        return 1;
    }
    const long oursKb = c.first.ours.kilobytes, assimpKb = c.first.assimp.kilobytes;
    // A 34 MB file with 86 MB of decoded arrays gets a budget of 120 * 1.25 = 150 MB.
    const double budgetMb = (fileMb + arraysMb) * 1.25;
    std::printf("file %.1f MB, decoded arrays %.1f MB\n", fileMb, arraysMb);
    c.print("object layer", 4, kRuns);
    std::printf("peak memory: object layer %.1f MB, Assimp %.1f MB, budget (file + arrays + 25%%) %.1f MB; "
                "ours/budget %.2f (target <= 1), ours/Assimp %.2f (target < 1)\n",
                oursKb / 1e3, assimpKb / 1e3, budgetMb, oursKb / 1e3 / budgetMb, double(oursKb) / double(assimpKb));
    return 0;
}
