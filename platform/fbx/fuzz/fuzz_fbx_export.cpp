// Exporter on whatever scene arbitrary bytes import to: build the tree in the version and
// encoding the first byte picks, encode it, and read the result back; nothing may crash, and
// what we write must read.
#include <fbx/document/reader.hpp>
#include <fbx/document/writer.hpp>
#include <fbx/fbx.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    constexpr std::uint32_t kVersions[] = {7000, 7100, 7200, 7300};
    fbx::ExportOptions options;
    options.version = kVersions[data[0] & 3];
    options.encoding = data[0] & 4 ? fbx::doc::Encoding::Ascii : fbx::doc::Encoding::Binary;

    fbx::FbxManager *manager = fbx::FbxManager::Create();
    auto *importer = fbx::FbxImporter::Create(manager, "");
    auto *scene = fbx::FbxScene::Create(manager, "");
    if (importer->InitializeFromMemory(data + 1, size - 1) && importer->Import(scene)) {
        const fbx::doc::Document tree = fbx::BuildExportDocument(*scene, options);
        if (auto bytes = fbx::doc::writeDocument(tree)) {
            auto back = fbx::doc::readDocument(fbx::doc::Source::borrow(
                std::span(reinterpret_cast<const std::byte *>(bytes->data()), bytes->size())));
            if (!back.document)
                std::abort(); // a file we wrote that we cannot read
        }
    }
    manager->Destroy();
    return 0;
}
