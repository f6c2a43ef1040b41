// Reading one chain of nodes to the object layer, 1,000 to 100,000 deep, its links in the order
// that once made each link walk the chain above it. Prints microseconds per node for each
// depth: linear time keeps them flat.
//
//   bench_fbx_node_chain
#include <fbx/fbx.hpp>

#include "measure.hpp"

#include <cstdio>
#include <string>

namespace {

// ASCII text of `count` nodes, every second link first, then the rest from the top down.
std::string chainText(int count)
{
    std::string text = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n FBXVersion: 7400\n}\nObjects:  {\n";
    for (int i = 1; i <= count; ++i)
        text += "Model: " + std::to_string(i) + ", \"Model::n" + std::to_string(i) + "\", \"Null\" {\n}\n";
    text += "}\nConnections:  {\nC: \"OO\",1,0\n";
    for (int first : {2, 3})
        for (int child = first; child <= count; child += 2)
            text += "C: \"OO\"," + std::to_string(child) + "," + std::to_string(child - 1) + "\n";
    return text + "}\n";
}

bool importChain(const std::string &text, int count)
{
    fbx::FbxManager *manager = fbx::FbxManager::Create();
    auto *importer = fbx::FbxImporter::Create(manager, "");
    auto *scene = fbx::FbxScene::Create(manager, "");
    const bool ok = importer->InitializeFromMemory(text.data(), text.size()) && importer->Import(scene) &&
                    scene->GetNodeCount() == count + 1;
    manager->Destroy();
    return ok;
}

} // namespace

int main()
{
    double first = 0;
    for (int count : {1000, 10000, 100000}) {
        const std::string text = chainText(count);
        const double seconds = bestSeconds([&] { return importChain(text, count); }, 3);
        if (seconds < 0) {
            std::printf("the import of %d nodes failed\n", count);
            return 1;
        }
        const double perNode = seconds / count * 1e6;
        if (!first)
            first = perNode;
        std::printf("node chain of %6d: %.2f us per node (x%.2f of 1,000)\n", count, perNode, perNode / first);
    }
    return 0;
}
