// Scenes of many objects: null nodes written by our own writer, flat under the root and as one
// parent chain, fully imported into the host scene through the FBX module. Prints the time per
// node for each size, and for the largest flat scene the ratio against Assimp reading the same
// file with no post-processing.
//
//   bench_fbx_nodes [largest [flat|chain]]       (default: 160000 nodes, both layouts)
//   bench_fbx_nodes --write COUNT flat|chain FILE  (writes one scene, to profile its import)
//   bench_fbx_nodes --load TIMES FILE              (imports it TIMES in one process, as the timings do)
#include <fbx/fbx.hpp>

#include "imports.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes `count` null nodes, each with a translation of its own; `chain` hangs each under the
// one before it.
bool writeNodes(const std::string &path, int count, bool chain)
{
    fbx::FbxManager *manager = fbx::FbxManager::Create();
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager, "");
    fbx::FbxNode *parent = scene->GetRootNode();
    for (int i = 0; i < count; ++i) {
        fbx::FbxNode *node = fbx::FbxNode::Create(scene, ("null" + std::to_string(i)).c_str());
        node->SetNodeAttribute(fbx::FbxNull::Create(scene, ""));
        node->FindProperty("Lcl Translation").Set(fbx::FbxDouble3(i % 100, i / 100 % 100, 0.5));
        parent->AddChild(node);
        if (chain)
            parent = node;
    }
    fbx::FbxExporter *exporter = fbx::FbxExporter::Create(manager, "");
    const bool ok = exporter->Initialize(path.c_str()) && exporter->Export(scene);
    manager->Destroy();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // As `orvo` sets its process up; both sides' runs, here and in the children, share it.
    orvo::keepFreedMemoryForReuse();
    if (isChild(argc, argv))
        return runHostImportChild(argv[2], argv[3], false);
    if (argc == 5 && std::string(argv[1]) == "--write")
        return writeNodes(argv[4], std::atoi(argv[2]), std::string(argv[3]) == "chain") ? 0 : 1;
    if (argc == 4 && std::string(argv[1]) == "--load") {
        const auto host = hostWithInterchange();
        for (int i = std::atoi(argv[2]); i > 0; --i) {
            const double seconds = bestSeconds([&] { return loadIntoHost(*host, argv[3]); }, 1);
            if (seconds < 0)
                return 1;
            std::printf("%.6f s\n", seconds);
        }
        return 0;
    }
    const int largest = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 160000;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const auto host = hostWithInterchange();
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = "orvo_bench_nodes_" + std::to_string(::getpid());
    const auto pathFor = [&](int count, bool chain) {
        return (folder / (stem + (chain ? "_chain_" : "_flat_") + std::to_string(count) + ".fbx")).string();
    };
    const std::string only = argc > 2 ? argv[2] : "";
    // Assimp's read runs in this process and leaves its heap behind, which slows the imports
    // timed after it: it runs once the series are done.
    double flatLargest = -1;
    // Each size is timed in rounds taken in turns with the others, so a slow spell of a shared
    // machine falls on one round of one size instead of deciding a size's figure.
    constexpr int kRounds = 3;
    for (const bool chain : {false, true}) {
        if (!only.empty() && only != (chain ? "chain" : "flat"))
            continue;
        std::vector<int> counts;   // 1,000 up by fours, then the largest itself
        for (int count = 1000; count < largest; count *= 4)
            counts.push_back(count);
        counts.push_back(largest);
        for (const int count : counts)
            if (!writeNodes(pathFor(count, chain), count, chain)) {
                std::printf("writing %d nodes failed\n", count);
                return 1;
            }
        struct Timing {
            double seconds = 1e30;
            double imported = 0, faults = 0, systemSeconds = 0;
        };
        std::vector<Timing> timings(counts.size());
        for (int round = 0; round < kRounds; ++round)
            for (std::size_t k = 0; k < counts.size(); ++k) {
                const int runs = counts[k] <= 10000 ? 5 : 2;
                const std::string path = pathFor(counts[k], chain);
                rusage before{}, after{};
                getrusage(RUSAGE_SELF, &before);
                const double seconds = bestSeconds([&] { return loadIntoHost(*host, path.c_str()); }, runs);
                getrusage(RUSAGE_SELF, &after);
                if (seconds < 0) {
                    std::printf("importing %d nodes failed\n", counts[k]);
                    return 1;
                }
                Timing &t = timings[k];
                t.seconds = std::min(t.seconds, seconds);
                t.imported += double(runs) * counts[k];
                t.faults += double(after.ru_minflt - before.ru_minflt);
                t.systemSeconds += cpuSeconds(after.ru_stime) - cpuSeconds(before.ru_stime);
            }
        double lowest = 1e30, highest = 0;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const int count = counts[k];
            const Timing &t = timings[k];
            const double perNode = t.seconds / count * 1e6;
            lowest = std::min(lowest, perNode);
            highest = std::max(highest, perNode);
            std::printf("%s %7d nodes (%5.1f MB): full import %7.3f s, %6.2f us a node; %.2f page faults and %.2f us of "
                        "system time a node\n",
                        chain ? "chain" : "flat ", count,
                        double(std::filesystem::file_size(pathFor(count, chain))) / 1e6, t.seconds, perNode, t.faults / t.imported, t.systemSeconds / t.imported * 1e6);
            if (!chain && count == largest)
                flatLargest = t.seconds;
        }
        std::printf("%s: time per node from the smallest to the largest scene within %.0f%% (target 20%%)\n",
                    chain ? "chain" : "flat", (highest / lowest - 1) * 100);
        // The largest flat scene stays for Assimp's read below.
        std::error_code ec;
        for (const int count : counts)
            if (chain || count != largest)
                std::filesystem::remove(pathFor(count, chain), ec);
    }
    // Deep hierarchies may overrun Assimp's recursion; the ratio is taken on the flat scene.
    if (flatLargest > 0) {
        const std::string path = pathFor(largest, false);
        const double assimp = bestSeconds([&] { return readWithAssimp(path.c_str(), false); }, 2);
        const FirstRuns first = runFirstRuns(argv[0], path.c_str());
        std::printf("flat %d nodes vs Assimp (no post-processing): repeated %.3f s against %.3f s, %.2fx; "
                    "first %.3f s against %.3f s, %.2fx (target >= 2); peak memory ours/Assimp %.2f\n",
                    largest, flatLargest, assimp, assimp / flatLargest, first.ours.seconds, first.assimp.seconds,
                    first.ratio(), first.memoryRatio());
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    return 0;
}
