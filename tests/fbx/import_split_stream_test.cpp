// A mesh whose normals are one stream big enough to be inflated in parts on the import's threads:
// any thread count gives what one thread gives, and a damaged stream the same warning.
#include "scene_import_support.hpp"
#include "strip_geometry.hpp"

#include <fbx/document/reader.hpp>
#include <fbx/document/writer.hpp>
#include <fbx/io/fbx_io_settings.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace {

using fbx_test::Imported;
using fbx_test::importBytes;

// The defaulted comparison takes in both lists element by element, so warnings that arrive in
// another order make two imports unequal.
struct MeshNormals {
    std::vector<fbx::FbxVector4> normals;
    std::vector<std::string> warnings;
    bool operator==(const MeshNormals &) const = default;
};

MeshNormals normalsOf(const Imported &l)
{
    MeshNormals m;
    const auto *mesh = l.scene->GetSrcObject<fbx::FbxMesh>(0);
    // The normal element is used without a null check: a damaged stream is expected to leave the
    // element in place with an empty array, which then compares as an empty list.
    const auto &n = mesh->GetElementNormal(0)->GetDirectArray();
    for (int i = 0; i < n.GetCount(); ++i)
        m.normals.push_back(n.GetAt(i));
    m.warnings = l.importer->GetWarnings();
    return m;
}

// Every array a mesh of several big arrays came in with, and the warnings in their order.
struct MeshArrays {
    std::vector<int> corners;
    std::vector<fbx::FbxVector4> normals;
    std::vector<fbx::FbxVector2> uvs;
    std::vector<int> uvIndex;
    std::vector<std::string> warnings;
    // Covers every list above, so an array that goes missing or changes at some thread count shows
    // up without a check of its own.
    bool operator==(const MeshArrays &) const = default;
};

MeshArrays arraysOf(const Imported &l)
{
    MeshArrays m;
    const auto *mesh = l.scene->GetSrcObject<fbx::FbxMesh>(0);
    for (int i = 0; i < mesh->GetPolygonVertexCount(); ++i)
        m.corners.push_back(mesh->GetPolygonVertices()[i]);
    // An element that did not come in leaves its lists empty instead of stopping the test, so
    // damaged imports can still be compared with each other.
    if (const auto *n = mesh->GetElementNormal(0))
        for (int i = 0; i < n->GetDirectArray().GetCount(); ++i)
            m.normals.push_back(n->GetDirectArray().GetAt(i));
    if (const auto *uv = mesh->GetElementUV(0)) {
        for (int i = 0; i < uv->GetDirectArray().GetCount(); ++i)
            m.uvs.push_back(uv->GetDirectArray().GetAt(i));
        for (int i = 0; i < uv->GetIndexArray().GetCount(); ++i)
            m.uvIndex.push_back(uv->GetIndexArray().GetAt(i));
    }
    m.warnings = l.importer->GetWarnings();
    return m;
}

// A strip of triangles whose normals, of a smooth surface at full precision, compress to over
// 4 MB; with `uvs` also a UV set indexed per corner. The file and the normals' values.
constexpr int kTriangles = 70000;
struct BigMesh {
    std::string file;
    // The values as written, kept so that the imported normals can be checked against the source
    // and not only against another import.
    std::vector<double> normals;
};

BigMesh bigMesh(bool uvs)
{
    const int corners = 3 * kTriangles;
    std::vector<double> normals, uvValues;
    std::vector<int> uvIndex;
    // 210000 corners with three doubles each are 5,040,000 bytes of normals. Sines and cosines at
    // full precision have little for deflate to shorten, so the stream stays above the 4 MiB that
    // the first test demands. Each triple is a unit vector.
    for (int c = 0; c < corners; ++c) {
        const double a = c * 0.0137, b = c * 0.00071;
        normals.insert(normals.end(), {std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b)});
        uvValues.insert(uvValues.end(), {std::sin(c * 0.003), std::cos(c * 0.0021)});
        // Every corner has its own UV, so the index is simply 0, 1, 2 and so on. That makes a
        // third large array, 840,000 bytes before compression, placed after the normals.
        uvIndex.push_back(c);
    }
    fbx::doc::Document doc(7400, fbx::doc::Encoding::Binary);
    fbx::doc::Record &geometry = fbx_test::addStripGeometry(doc, kTriangles);
    fbx::doc::Record &normal = geometry.add("LayerElementNormal", {fbx::doc::Value::int32(0)});
    normal.add("MappingInformationType", {fbx::doc::Value::string("ByPolygonVertex")});
    normal.add("ReferenceInformationType", {fbx::doc::Value::string("Direct")});
    normal.add("Normals", {fbx::doc::Value::array<double>(normals)});
    if (uvs) {
        fbx::doc::Record &uv = geometry.add("LayerElementUV", {fbx::doc::Value::int32(0)});
        uv.add("MappingInformationType", {fbx::doc::Value::string("ByPolygonVertex")});
        uv.add("ReferenceInformationType", {fbx::doc::Value::string("IndexToDirect")});
        uv.add("UV", {fbx::doc::Value::array<double>(uvValues)});
        uv.add("UVIndex", {fbx::doc::Value::array<int>(uvIndex)});
    }
    // The section is empty but has to be there: without it the import would warn, and the intact
    // file is expected to give no warnings at all.
    doc.root().add("Connections");
    // Braced initialisers run left to right, so the file is written before the normals are moved
    // out.
    return {fbx::doc::writeDocument(doc, {fbx::doc::Encoding::Binary, 7400, fbx::doc::ArrayCompression::Deflate}).value(),
            std::move(normals)};
}

// Byte `at` (a fraction of the stream) of the array `name` under `parent` flipped.
std::string flipped(const std::string &file, const char *parent, const char *name, double at)
{
    // Reading leaves the arrays deflated, so a stream damaged by an earlier call does not stop
    // this one from finding the next array.
    auto read = fbx::doc::readDocument(fbx::doc::Source::borrow(std::as_bytes(std::span(file.data(), file.size()))));
    const fbx::doc::Record *geometry = read.document->section("Objects")->child("Geometry");
    // A null `parent` means the array sits directly in the Geometry record, as PolygonVertexIndex
    // does.
    const fbx::doc::Record *owner = parent ? geometry->child(parent) : geometry;
    const std::string_view payload = owner->child(name)->valueAt(0)->payload();
    // The payload points into `file`, so the subtraction gives its offset there. A fraction of 0.5
    // in a stream of 4,400,000 bytes adds 2,200,000. `at` must stay below 1, since 1 would hit the
    // byte after the stream.
    const std::size_t byte =
        static_cast<std::size_t>(payload.data() - file.data()) + static_cast<std::size_t>(at * static_cast<double>(payload.size()));
    std::string damaged = file;
    // XOR with a nonzero value always changes the byte. The length is untouched, so the records
    // around the stream still parse and the damage is confined to one array. Flipping the same
    // byte twice would restore it.
    damaged[byte] = static_cast<char>(damaged[byte] ^ 0x24);
    return damaged;
}

} // namespace

TEST(ImportSplitStream, BigNormalsStreamImportsAlikeOnAnyThreadCount)
{
    const int corners = 3 * kTriangles;
    const BigMesh mesh = bigMesh(false);
    const std::string &intact = mesh.file;
    const std::vector<double> &normals = mesh.normals;
    auto read = fbx::doc::readDocument(fbx::doc::Source::borrow(std::as_bytes(std::span(intact.data(), intact.size()))));
    ASSERT_TRUE(read.document);
    const fbx::doc::Value &stream =
        *read.document->section("Objects")->child("Geometry")->child("LayerElementNormal")->child("Normals")->valueAt(0);
    ASSERT_EQ(stream.storage(), fbx::doc::ArrayStorage::Deflated);
    ASSERT_GE(stream.payload().size(), std::size_t{4} << 20); // big enough to be split
    std::string damaged = intact;
    const std::size_t middle = static_cast<std::size_t>(stream.payload().data() - intact.data()) + stream.payload().size() / 2;
    // The same kind of flip as in `flipped`, in the middle of the stream: the file still loads,
    // but the normals cannot be inflated whole.
    damaged[middle] = static_cast<char>(damaged[middle] ^ 0x24);

    const std::string *const files[] = {&intact, &damaged};
    for (const std::string *file : files) {
        SCOPED_TRACE(file == &intact ? "intact" : "normals damaged");
        // The import on one thread is the reference. It is checked against known values first, so
        // that agreement with it means something.
        auto serial = importBytes(*file, 1);
        ASSERT_TRUE(serial->ok);
        const MeshNormals one = normalsOf(*serial);
        if (file == &intact) {
            ASSERT_EQ(one.normals.size(), std::size_t(corners));
            // Steps of 9973 sample 22 corners spread from 0 to 209433. The z value of corner c is
            // number 3c + 2 in the flat list, and it must match exactly because the file stores
            // doubles.
            for (int c = 0; c < corners; c += 9973)
                ASSERT_EQ(one.normals[c][2], normals[3 * c + 2]) << c;
            EXPECT_TRUE(one.warnings.empty());
        } else {
            // The parts before the damage may inflate well, but none of their values may be kept,
            // and the failure is reported once, not once per part.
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

TEST(ImportSplitStream, OtherArraysAndTheirWarningsBesideTheChunksAreAlikeOnAnyThreadCount)
{
    // Corners before the normals and UVs after them, all big enough to go to the workers while
    // the normals inflate in chunks.
    const int corners = 3 * kTriangles;
    const std::string intact = bigMesh(true).file;

    struct Damage {
        const char *parent;
        const char *name;
        // Position of the damaged byte as a fraction of the compressed stream, from 0 up to but
        // not including 1.
        double at;
    };
    struct Case {
        const char *what;
        std::vector<Damage> damage;
    };
    // The positions pick out who meets the damage: 0.05 and 0.97 fall near the two ends of the
    // normals stream, the single corner and UV index cases hit arrays beside it, and the last case
    // damages three arrays at once, so the order of their warnings is tested too.
    const Case cases[] = {
        {"intact", {}},
        {"normals' first chunk", {{"LayerElementNormal", "Normals", 0.05}}},
        {"normals' last chunk", {{"LayerElementNormal", "Normals", 0.97}}},
        {"corners before the normals", {{nullptr, "PolygonVertexIndex", 0.5}}},
        {"UV index after the normals", {{"LayerElementUV", "UVIndex", 0.5}}},
        {"corners, normals and UVs", {{nullptr, "PolygonVertexIndex", 0.3}, {"LayerElementNormal", "Normals", 0.5}, {"LayerElementUV", "UV", 0.6}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = intact;
        // Damage accumulates: each pass edits the result of the one before, and offsets stay valid
        // because no flip changes the file's length.
        for (const Damage &d : c.damage)
            file = flipped(file, d.parent, d.name, d.at);
        auto serial = importBytes(file, 1);
        ASSERT_TRUE(serial->ok);
        const MeshArrays one = arraysOf(*serial);
        // Warnings appear exactly when something was damaged.
        EXPECT_EQ(one.warnings.empty(), c.damage.empty());
        // Pins the sizes for the intact file; otherwise imports that all lost their arrays would
        // agree with one another and pass.
        if (c.damage.empty()) {
            ASSERT_EQ(one.normals.size(), std::size_t(corners));
            ASSERT_EQ(one.uvIndex.size(), std::size_t(corners));
        }
        for (const int threads : {4, 8}) {
            auto parallel = importBytes(file, threads);
            ASSERT_TRUE(parallel->ok);
            const MeshArrays many = arraysOf(*parallel);
            // Compared on their own first because a mismatch here prints both lists, while the
            // comparison of the whole struct below only reports true or false.
            EXPECT_EQ(many.warnings, one.warnings) << threads << " threads";
            EXPECT_TRUE(many == one) << threads << " threads";
        }
    }
}
