// Exporter speed on the 34 MB mesh, imported to the object layer first: building the record
// tree, encoding it with plain arrays, and the whole FbxExporter::Export to a file, against
// Assimp's own FBX writer exporting the same file's scene in the same run.
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <fbx/document/writer.hpp>
#include <fbx/fbx.hpp>

#include "measure.hpp"

namespace {

// The timed lambdas in main return nothing, so a failure inside them leaves the program through
// here instead of being recorded as a time. Since this never returns, the code after each check
// can take success for granted.
[[noreturn]] void die(const std::string &what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

const char *verdict(bool ok) { return ok ? "meets" : "MISSES"; }

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path input = argc > 1 ? std::filesystem::path(argv[1])
                                                 : std::filesystem::path(ORVO_FIXTURES_DIR) / "blender/large_mesh_1m_tris.fbx";
    // A missing mesh counts as a skip and answers 0, so a run without the fixture does not look
    // like a failed benchmark.
    if (!std::filesystem::exists(input)) {
        std::printf("skipped: %s not found\n", input.c_str());
        return 0;
    }
    // The process id in both names keeps two benchmarks running at once from writing over each
    // other's files.
    const std::filesystem::path ours = std::filesystem::temp_directory_path() / ("orvo_bench_export_" + std::to_string(::getpid()) + ".fbx");
    const std::filesystem::path theirs = std::filesystem::temp_directory_path() / ("orvo_bench_assimp_" + std::to_string(::getpid()) + ".fbx");
    constexpr int kRepeats = 5;

    fbx::FbxManager *manager = fbx::FbxManager::Create();
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager, "");
    {
        fbx::FbxImporter *importer = fbx::FbxImporter::Create(manager, "");
        // The status text is read while the importer still exists; Destroy comes only after the
        // check has passed.
        if (!importer->Initialize(input.c_str()) || !importer->Import(scene))
            die(std::string("import failed: ") + importer->GetStatus().GetErrorString());
        importer->Destroy();
    }

    fbx::ExportOptions options; // FBX 7.3 binary, plain arrays
    std::size_t sections = 0; // keeps the built trees observable
    // The count adds up over all repeats and is divided by kRepeats when printed, so the lambda
    // must run exactly that often for the figure to be one tree's. The temporary tree also dies
    // inside the lambda, which puts its teardown into the build time.
    const double build = bestSeconds([&] { sections += fbx::BuildExportDocument(*scene, options).root().children().size(); }, kRepeats);
    std::size_t bytes = 0;
    // Built once outside the timing, so that the next measurement covers the encoding alone.
    const fbx::doc::Document document = fbx::BuildExportDocument(*scene, options);
    const double encode = bestSeconds([&] {
        auto out = fbx::doc::writeDocument(document);
        if (!out)
            die(out.error().text());
        // The encoded size outlives the lambda because it is the megabyte figure behind both the
        // encoding rate and the whole export's rate.
        bytes = out->size();
    }, kRepeats);
    const double whole = bestSeconds([&] {
        // A fresh exporter is made for each repeat, so its creation and destruction count as part
        // of the export, and each repeat writes to the same path again.
        fbx::FbxExporter *exporter = fbx::FbxExporter::Create(manager, "");
        if (!exporter->Initialize(ours.c_str()) || !exporter->Export(scene))
            die(std::string("export failed: ") + exporter->GetLastErrorString());
        exporter->Destroy();
    }, kRepeats);

    Assimp::Importer importer;
    // The importer owns the scene it returns, so it has to stay alive until the last Assimp export
    // is done.
    const aiScene *ai = importer.ReadFile(input.string(), 0);
    if (!ai)
        die(std::string("assimp read failed: ") + importer.GetErrorString());
    Assimp::Exporter exporter;
    const double assimp = bestSeconds([&] {
        if (exporter.Export(ai, "fbx", theirs.string()) != AI_SUCCESS)
            die(std::string("assimp export failed: ") + exporter.GetErrorString());
    }, kRepeats);
    // Taken before the files are removed below. Assimp's rate is worked out from its own file,
    // since the two writers need not produce the same number of bytes.
    const double assimpBytes = static_cast<double>(std::filesystem::file_size(theirs));

    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("file written: %.1f MB (FBX 7.3 binary, plain arrays), %zu sections\n", mb, sections / kRepeats);
    std::printf("scene -> record tree:     %7.1f ms\n", build * 1e3);
    std::printf("record tree -> bytes:     %7.1f ms  %7.0f MB/s\n", encode * 1e3, mb / encode);
    std::printf("FbxExporter::Export:      %7.1f ms  %7.0f MB/s  (target >= 300 MB/s: %s)\n", whole * 1e3, mb / whole,
                verdict(mb / whole >= 300.0));
    std::printf("Assimp FBX export:        %7.1f ms  %7.0f MB/s  (%.1f MB)\n", assimp * 1e3, assimpBytes / 1e6 / assimp,
                assimpBytes / 1e6);
    // Assimp's time goes on top: 1.2 s against our 0.3 s prints 4.00x, and a figure below 1 means
    // Assimp was the quicker one.
    std::printf("ratio, our export time to Assimp's: %.2fx faster\n", assimp / whole);

    std::error_code ec;
    // The error code overload keeps a failed removal from throwing after the results are already
    // printed.
    std::filesystem::remove(ours, ec);
    std::filesystem::remove(theirs, ec);
    manager->Destroy();
    return 0;
}
