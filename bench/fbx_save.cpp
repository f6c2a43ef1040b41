// Saving a large host scene as binary FBX 7.3 through the saver "fbx2013", against Assimp
// exporting the same file's scene to binary FBX, in the same run; then the two command-line
// programs, `orvo save` and `assimp export`, from file to file. Prints the ratios and each
// side's peak memory.
//
//   bench_fbx_save [file.fbx]       (default: the 1M-triangle fixture)
#include "imports.hpp"

#include "save_sides.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each side has one fixed name in the temp directory, such as bench_fbx_save_ours.fbx, so repeated
// saves, and those of the child processes, overwrite one file instead of piling up.
fs::path outputFor(const char *side) { return fs::temp_directory_path() / (std::string("bench_fbx_save_") + side + ".fbx"); }

bool saveOurs(orvo::Host &host, orvo::HostScene &scene) { return saveWithFbx2013(host, scene, outputFor("ours")); }
bool exportAssimp(const aiScene *scene) { return exportWithAssimp(scene, outputFor("assimp")); }

// The version a binary FBX file says it is; 0 for anything else.
unsigned fileVersion(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    char head[27] = {};
    in.read(head, sizeof head);
    // A file shorter than the 27 bytes sets the stream's fail state, so it ends here as 0 instead
    // of being read from the zeroed buffer.
    if (!in || std::memcmp(head, "Kaydara FBX Binary", 18) != 0)
        return 0;
    unsigned v = 0;
    // The version is a 4-byte integer at offset 23, right after the signature block (23 + 4 = 27,
    // the size of head); FBX 7.3 reads as 7300.
    std::memcpy(&v, head + 23, 4);
    return v;
}

// The child side: load, then one timed save (ours) or read, then one timed export (Assimp).
int child(const char *mode, const char *path)
{
    // Only the maker that mode names is run. Loading stays outside the timed call but inside the
    // process, so it still counts towards the peak memory the child prints.
    return runChildSide(
        mode,
        [path] {
            auto host = hostWithInterchange();
            auto scene = std::make_unique<orvo::HostScene>();
            orvo::loadScene(*host, *scene, path, {});
            // The closure takes ownership of host and scene, which have to outlive this maker
            // until the timed run.
            return [host = std::move(host), scene = std::move(scene)] { return saveOurs(*host, *scene); };
        },
        [path] {
            auto importer = std::make_unique<Assimp::Importer>();
            const aiScene *scene = importer->ReadFile(path, 0);
            // The importer owns the aiScene, so it travels with the pointer; dropping it here
            // would leave scene dangling. A failed read gives null, which makes the run answer
            // false and the child exit with 1.
            return [importer = std::move(importer), scene] { return scene && exportAssimp(scene); };
        });
}

// A program run from start to end: wall seconds and peak resident memory; -1 seconds on failure.
ChildRun runProgram(const std::vector<std::string> &args)
{
    ChildRun run;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        // The program's own standard output is dropped so that it does not mix with the ratios;
        // its error output still shows.
        if (FILE *null = std::fopen("/dev/null", "w"))
            dup2(fileno(null), STDOUT_FILENO);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips flushing the stdio buffer inherited from the
        // parent, which would print its pending lines twice; the parent takes 127 as a failed run.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child. A failed fork, a death by signal or a nonzero
    // exit code all return run with its initial -1 seconds.
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.kilobytes = usage.ru_maxrss;
    return run;
}

ChildRun bestProgramRun(const std::vector<std::string> &args, int runs)
{
    ChildRun best;
    for (int i = 0; i < runs; ++i) {
        const ChildRun r = runProgram(args);
        if (r.seconds < 0)
            return r;
        if (best.seconds < 0 || r.seconds < best.seconds)
            best = r;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // This has to come first: runChild starts this same program again, and without the check each
    // child would run the whole benchmark and start children of its own.
    if (isChild(argc, argv))
        return child(argv[2], argv[3]);

    const std::string path = argc > 1 ? argv[1] : std::string(ORVO_FIXTURES_DIR) + "/blender/large_mesh_1m_tris.fbx";
    if (!fs::exists(path)) {
        std::printf("fixture missing: %s (skipped)\n", path.c_str());
        return 0;
    }
    const auto host = hostWithInterchange();
    orvo::HostScene scene;
    orvo::loadScene(*host, scene, path, {});
    // An exception from this untimed save means the saver is not usable here, which counts as
    // skipped, not failed.
    if (!saverWorks([&] { saveOurs(*host, scene); }))
        return 0;
    // Has to stay alive until the last export, since it owns assimpScene.
    Assimp::Importer importer;
    const aiScene *assimpScene = importer.ReadFile(path, 0);
    if (!assimpScene) {
        std::printf("Assimp cannot read %s\n", path.c_str());
        return 1;
    }

    const FirstRuns first = runFirstRuns(argv[0], path.c_str());
    const ChildRun &oursFirst = first.ours, &assimpFirst = first.assimp;
    const double ours = bestSeconds([&] { return saveOurs(*host, scene); }, 5);
    const double assimp = bestSeconds([&] { return exportAssimp(assimpScene); }, 5);
    // Past this check both output files have been written, which the fs::file_size calls below
    // need, as they throw on a missing file.
    if (ours < 0 || assimp < 0 || oursFirst.seconds < 0 || assimpFirst.seconds < 0) {
        std::printf("a save failed\n");
        return 1;
    }
    std::printf("file %.1f MB; ours writes FBX %u binary, %.1f MB, arrays uncompressed; Assimp writes FBX %u, %.1f MB\n",
                double(fs::file_size(path)) / 1e6, fileVersion(outputFor("ours")),
                double(fs::file_size(outputFor("ours"))) / 1e6, fileVersion(outputFor("assimp")),
                double(fs::file_size(outputFor("assimp"))) / 1e6);
    // Speed ratios are Assimp's time over ours, so 1.2 s against 0.4 s prints 3.00x; the memory
    // ratio below is ours over Assimp's, where lower is better.
    std::printf("save of the loaded host scene, repeated (best of 5): %.3f s, Assimp export of its scene: %.3f s, "
                "speed ratio %.2fx (target >= 2)\n",
                ours, assimp, assimp / ours);
    std::printf("first save in a fresh process: %.3f s, Assimp: %.3f s, speed ratio %.2fx\n", oursFirst.seconds,
                assimpFirst.seconds, assimpFirst.seconds / oursFirst.seconds);
    std::printf("peak memory (load and save): ours %.1f MB, Assimp (read and export) %.1f MB, ours/Assimp %.2f (target < 1)\n",
                oursFirst.kilobytes / 1e3, assimpFirst.kilobytes / 1e3,
                double(oursFirst.kilobytes) / double(assimpFirst.kilobytes));

    // execvp looks up assimp on the PATH. If it is not installed, the run comes back as failed and
    // only this comparison is skipped.
    const ChildRun orvoSave = bestProgramRun({ORVO_BINARY, "save", path, outputFor("cli_ours").string()}, 3);
    const ChildRun assimpCli = bestProgramRun({"assimp", "export", path, outputFor("cli_assimp").string()}, 3);
    if (orvoSave.seconds < 0 || assimpCli.seconds < 0)
        std::printf("orvo save %s, assimp export %s: command-line comparison skipped\n",
                    orvoSave.seconds < 0 ? "failed" : "ran", assimpCli.seconds < 0 ? "failed or missing" : "ran");
    else
        std::printf("orvo save (best of 3): %.3f s, assimp export: %.3f s, speed ratio %.2fx (target >= 1.5); "
                    "peak memory %.1f MB vs %.1f MB\n",
                    orvoSave.seconds, assimpCli.seconds, assimpCli.seconds / orvoSave.seconds,
                    orvoSave.kilobytes / 1e3, assimpCli.kilobytes / 1e3);
    // The error_code overload does not throw, so an output that was never written is passed over.
    for (const char *side : {"ours", "assimp", "cli_ours", "cli_assimp"}) {
        std::error_code ec;
        fs::remove(outputFor(side), ec);
    }
    return 0;
}
