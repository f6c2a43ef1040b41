// Shared helpers of the object-layer tests: importing a file and counting what a scene holds.
#pragma once

#include <fbx/fbx.hpp>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace fbx_test {

// unique_ptr calls the deleter only for a non-null pointer, so Destroy() needs no check here. It
// is a type rather than a function pointer, so ManagerPtr can be built from the raw pointer alone.
struct ManagerDeleter
{
    void operator()(fbx::FbxManager *m) const { m->Destroy(); }
};
using ManagerPtr = std::unique_ptr<fbx::FbxManager, ManagerDeleter>;

// The scene and importer are plain pointers to objects created on `manager` and are not released
// by this struct. Don't use them once the struct, and the manager with it, is gone.
struct Imported
{
    ManagerPtr manager{fbx::FbxManager::Create()};
    fbx::FbxScene *scene = nullptr;
    fbx::FbxImporter *importer = nullptr;
    std::string error;
    bool ok = false;
};

// The result is non-null even when the import fails: callers check `ok` and then read `error`,
// which stays empty on success.
inline std::unique_ptr<Imported> importFile(const std::string &path)
{
    auto out = std::make_unique<Imported>();
    out->importer = fbx::FbxImporter::Create(out->manager.get(), "");
    out->scene = fbx::FbxScene::Create(out->manager.get(), "");
    // The || stops at the first failure, so Import() runs only on an importer that initialized,
    // and the status read below belongs to the step that failed.
    if (!out->importer->Initialize(path.c_str(), -1, nullptr) || !out->importer->Import(out->scene)) {
        out->error = out->importer->GetStatus().GetErrorString();
        return out;
    }
    out->ok = true;
    return out;
}

// Imports bytes held in memory; a thread count or budget of 0 keeps the importer's default.
inline std::unique_ptr<Imported> importBytes(const std::string &bytes, int threads = 0, std::int64_t budget = 0)
{
    auto out = std::make_unique<Imported>();
    out->importer = fbx::FbxImporter::Create(out->manager.get(), "");
    out->scene = fbx::FbxScene::Create(out->manager.get(), "");
    // Settings are made on each call, but a property is written only for a nonzero argument.
    // Writing the 0 would replace the default instead of keeping it.
    auto *settings = fbx::FbxIOSettings::Create(out->manager.get(), "IOSRoot");
    if (threads)
        settings->SetIntProp(fbx::kImportThreads, threads);
    if (budget)
        settings->SetIntProp(fbx::kImportMemoryBudget, budget);
    out->ok = out->importer->InitializeFromMemory(bytes.data(), bytes.size(), settings) && out->importer->Import(out->scene);
    // Unlike importFile, this copies the status text on success too, so test `ok` and not whether
    // `error` is empty.
    out->error = out->importer->GetStatus().GetErrorString();
    return out;
}

// Filled by countScene. Most fields are totals over the scene, but uvSets and colorSets hold the
// largest count found on one mesh.
struct SceneCounts
{
    int nodes = 0, meshes = 0, vertices = 0, polygons = 0, materials = 0, textures = 0, clusters = 0;
    int stacks = 0, curves = 0, cameras = 0, lights = 0, bones = 0, blendChannels = 0;
    int uvSets = 0, colorSets = 0, embedded = 0;
};

// The counts two readers of one file can agree on, compared whole and printed by name.
#define FBX_TEST_READER_COUNTS(X) X(nodes) X(meshes) X(vertices) X(polygons) X(materials) X(bones) X(stacks) X(cameras) X(lights)
struct ReaderCounts
{
// The list macro expands once per name, so the members, the printed text and the copy in
// readerCounts come from one list and stay in step when a name is added. Such a name must also
// exist in SceneCounts.
#define FBX_TEST_COUNT(name) int name = 0;
    FBX_TEST_READER_COUNTS(FBX_TEST_COUNT)
#undef FBX_TEST_COUNT
    bool operator==(const ReaderCounts &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const ReaderCounts &c)
{
#define FBX_TEST_COUNT(name) out << #name " " << c.name << "; ";
    FBX_TEST_READER_COUNTS(FBX_TEST_COUNT)
#undef FBX_TEST_COUNT
    return out;
}

inline ReaderCounts readerCounts(const SceneCounts &c)
{
    ReaderCounts r;
#define FBX_TEST_COUNT(name) r.name = c.name;
    FBX_TEST_READER_COUNTS(FBX_TEST_COUNT)
#undef FBX_TEST_COUNT
    return r;
}

inline SceneCounts countScene(const fbx::FbxScene &s)
{
    SceneCounts c;
    c.nodes = s.GetNodeCount();
    c.meshes = s.GetSrcObjectCount<fbx::FbxMesh>();
    // Vertices and polygons add up over the meshes while the set counts take the maximum: meshes
    // with 1 and 3 UV sets give uvSets 3, not 4.
    for (int i = 0; i < c.meshes; ++i) {
        const auto *m = s.GetSrcObject<fbx::FbxMesh>(i);
        c.vertices += m->GetControlPointsCount();
        c.polygons += m->GetPolygonCount();
        c.uvSets = std::max(c.uvSets, m->GetElementUVCount());
        c.colorSets = std::max(c.colorSets, m->GetElementVertexColorCount());
    }
    c.materials = s.GetMaterialCount();
    c.textures = s.GetSrcObjectCount<fbx::FbxFileTexture>();
    c.clusters = s.GetSrcObjectCount<fbx::FbxCluster>();
    c.stacks = s.GetSrcObjectCount<fbx::FbxAnimStack>();
    c.curves = s.GetSrcObjectCount<fbx::FbxAnimCurve>();
    c.cameras = s.GetSrcObjectCount<fbx::FbxCamera>();
    c.lights = s.GetSrcObjectCount<fbx::FbxLight>();
    c.bones = s.GetSrcObjectCount<fbx::FbxSkeleton>();
    c.blendChannels = s.GetSrcObjectCount<fbx::FbxBlendShapeChannel>();
    // Only videos that carry bytes count as embedded; the negated empty() adds 0 or 1.
    for (int i = 0; i < s.GetSrcObjectCount<fbx::FbxVideo>(); ++i)
        c.embedded += !s.GetSrcObject<fbx::FbxVideo>(i)->GetContent().empty();
    return c;
}

// A test-name-safe form of a file path's stem.
inline std::string testNameOf(const std::string &path)
{
    std::string n = std::filesystem::path(path).stem().string();
    // The cast matters because isalnum is undefined for negative char values, which bytes of UTF-8
    // names can be. "a-b.v2.fbx" becomes "a_b_v2"; paths that differ only in folder or punctuation
    // give the same name.
    for (char &c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

} // namespace fbx_test
