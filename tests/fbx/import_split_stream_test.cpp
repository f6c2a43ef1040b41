// A mesh whose normals are one stream big enough to be inflated in parts on the import's threads:
// any thread count gives what one thread gives, and a damaged stream the same warning.
#include "scene_import_support.hpp"

#include <fbx/document/object_name.hpp>
#include <fbx/document/reader.hpp>
#include <fbx/document/writer.hpp>
#include <fbx/io/fbx_io_settings.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace {

struct Imported {
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
    fbx::FbxScene *scene = nullptr;
    fbx::FbxImporter *importer = nullptr;
    bool ok = false;
};

std::unique_ptr<Imported> importBytes(const std::string &bytes, int threads)
{
    auto l = std::make_unique<Imported>();
    l->importer = fbx::FbxImporter::Create(l->manager.get(), "");
    l->scene = fbx::FbxScene::Create(l->manager.get(), "");
    auto *settings = fbx::FbxIOSettings::Create(l->manager.get(), "IOSRoot");
    settings->SetIntProp(fbx::kImportThreads, threads);
    l->ok = l->importer->InitializeFromMemory(bytes.data(), bytes.size(), settings) && l->importer->Import(l->scene);
    return l;
}

struct MeshNormals {
    std::vector<fbx::FbxVector4> normals;
    std::vector<std::string> warnings;
    bool operator==(const MeshNormals &) const = default;
};

MeshNormals normalsOf(const Imported &l)
{
    MeshNormals m;
    const auto *mesh = l.scene->GetSrcObject<fbx::FbxMesh>(0);
    const auto &n = mesh->GetElementNormal(0)->GetDirectArray();
    for (int i = 0; i < n.GetCount(); ++i)
        m.normals.push_back(n.GetAt(i));
    m.warnings = l.importer->GetWarnings();
    return m;
}

} // namespace

TEST(ImportSplitStream, BigNormalsStreamImportsAlikeOnAnyThreadCount)
{
    // Normals of a smooth surface, full precision: they compress to over 4 MB.
    const int triangles = 70000, corners = 3 * triangles;
    std::vector<double> points, normals;
    std::vector<int> pvi;
    for (int p = 0; p < triangles + 2; ++p)
        points.insert(points.end(), {p * 0.5, std::sin(p * 0.01), 0.0});
    for (int t = 0; t < triangles; ++t)
        pvi.insert(pvi.end(), {t, t + 1, ~(t + 2)});
    for (int c = 0; c < corners; ++c) {
        const double a = c * 0.0137, b = c * 0.00071;
        normals.insert(normals.end(), {std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b)});
    }
    fbx::doc::Document doc(7400, fbx::doc::Encoding::Binary);
    fbx::doc::Record &geometry = doc.root().add("Objects").add(
        "Geometry", {fbx::doc::Value::int64(4), fbx::doc::Value::string(fbx::doc::joinObjectName("Big", "Geometry")),
                     fbx::doc::Value::string("Mesh")});
    geometry.add("Vertices", {fbx::doc::Value::array<double>(points)});
    geometry.add("PolygonVertexIndex", {fbx::doc::Value::array<int>(pvi)});
    fbx::doc::Record &layer = geometry.add("LayerElementNormal", {fbx::doc::Value::int32(0)});
    layer.add("MappingInformationType", {fbx::doc::Value::string("ByPolygonVertex")});
    layer.add("ReferenceInformationType", {fbx::doc::Value::string("Direct")});
    layer.add("Normals", {fbx::doc::Value::array<double>(normals)});
    doc.root().add("Connections");
    const std::string intact =
        fbx::doc::writeDocument(doc, {fbx::doc::Encoding::Binary, 7400, fbx::doc::ArrayCompression::Deflate}).value();
    auto read = fbx::doc::readDocument(fbx::doc::Source::borrow(std::as_bytes(std::span(intact.data(), intact.size()))));
    ASSERT_TRUE(read.document);
    const fbx::doc::Value &stream =
        *read.document->section("Objects")->child("Geometry")->child("LayerElementNormal")->child("Normals")->valueAt(0);
    ASSERT_EQ(stream.storage(), fbx::doc::ArrayStorage::Deflated);
    ASSERT_GE(stream.payload().size(), std::size_t{4} << 20); // big enough to be split
    std::string damaged = intact;
    const std::size_t middle = static_cast<std::size_t>(stream.payload().data() - intact.data()) + stream.payload().size() / 2;
    damaged[middle] = static_cast<char>(damaged[middle] ^ 0x24);

    const std::string *const files[] = {&intact, &damaged};
    for (const std::string *file : files) {
        SCOPED_TRACE(file == &intact ? "intact" : "normals damaged");
        auto serial = importBytes(*file, 1);
        ASSERT_TRUE(serial->ok);
        const MeshNormals one = normalsOf(*serial);
        if (file == &intact) {
            ASSERT_EQ(one.normals.size(), std::size_t(corners));
            for (int c = 0; c < corners; c += 9973)
                ASSERT_EQ(one.normals[c][2], normals[3 * c + 2]) << c;
            EXPECT_TRUE(one.warnings.empty());
        } else {
            EXPECT_TRUE(one.normals.empty());
            ASSERT_EQ(one.warnings.size(), 1u);
            EXPECT_NE(one.warnings[0].find("does not inflate"), std::string::npos) << one.warnings[0];
        }
        for (const int threads : {4, 8}) {
            auto parallel = importBytes(*file, threads);
            ASSERT_TRUE(parallel->ok);
            EXPECT_TRUE(normalsOf(*parallel) == one) << threads << " threads";
        }
    }
}
