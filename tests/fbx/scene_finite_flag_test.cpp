// Whether a layer element's values are all finite, as the reader notes it while decoding: it
// must agree with the values on any thread count, for damaged arrays, after every kind of write,
// and stay unknown for arrays built in code.
#include "scene_import_support.hpp"
#include "strip_geometry.hpp"

#include <fbx/document/reader.hpp>
#include <fbx/document/writer.hpp>
#include <fbx/io/fbx_io_settings.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using fbx_test::Imported;
using fbx_test::importBytes;

template <class T> bool scannedFinite(const fbx::FbxLayerElementArrayTemplate<T> &array)
{
    const auto &s = array.Scalars();
    return std::all_of(s.begin(), s.end(), [](double v) { return std::isfinite(v); });
}

// A flag that is known must match the values.
template <class T> void expectAgrees(const fbx::FbxLayerElementArrayTemplate<T> &array, const char *what)
{
    const auto known = array.KnownAllFinite();
    if (known) {
        EXPECT_EQ(*known, scannedFinite(array)) << what;
    }
}

// The element kinds that carry doubles, by record, data array and width.
struct Kind {
    const char *record, *data;
    int width;
};
constexpr Kind kKinds[] = {{"LayerElementNormal", "Normals", 3}, {"LayerElementUV", "UV", 2},
                           {"LayerElementColor", "Colors", 4},   {"LayerElementTangent", "Tangents", 3},
                           {"LayerElementBinormal", "Binormals", 3}};

// One bad scalar put into one element's data; `extra` scalars are appended to that element's
// data, making its length no multiple of its width.
struct Damage {
    const char *record = nullptr;
    std::size_t at = 0; // from the end when `fromEnd`
    bool fromEnd = false;
    double value = 0;
    std::vector<double> extra;
};

// A per-corner mesh with one element of each kind; `corners` large enough puts its arrays on
// the workers, and `smoothNormals` makes the normals a stream big enough to inflate on every
// thread.
std::string meshFile(int triangles, const Damage &damage, bool smoothNormals, bool deflate = true)
{
    const int corners = 3 * triangles;
    fbx::doc::Document doc(7400, fbx::doc::Encoding::Binary);
    fbx::doc::Record &geometry = fbx_test::addStripGeometry(doc, triangles);
    for (const Kind &kind : kKinds) {
        std::vector<double> values;
        for (int c = 0; c < corners; ++c)
            for (int k = 0; k < kind.width; ++k) {
                const double a = c * 0.0137 + k, b = c * 0.00071;
                values.push_back(smoothNormals ? std::cos(a) * std::sin(b) : double((c + k) % 5) * 0.25);
            }
        if (damage.record && std::string(damage.record) == kind.record) {
            values[damage.fromEnd ? values.size() - 1 - damage.at : damage.at] = damage.value;
            values.insert(values.end(), damage.extra.begin(), damage.extra.end());
        }
        fbx::doc::Record &layer = geometry.add(kind.record, {fbx::doc::Value::int32(0)});
        layer.add("MappingInformationType", {fbx::doc::Value::string("ByPolygonVertex")});
        layer.add("ReferenceInformationType", {fbx::doc::Value::string("Direct")});
        layer.add("Name", {fbx::doc::Value::string("Set")});
        layer.add(kind.data, {fbx::doc::Value::array<double>(values)});
    }
    doc.root().add("Connections");
    return fbx::doc::writeDocument(doc, {fbx::doc::Encoding::Binary, 7400,
                                         deflate ? fbx::doc::ArrayCompression::Deflate : fbx::doc::ArrayCompression::None})
        .value();
}

// Each kind's direct array: the flag known, and what it says.
struct Flags {
    std::vector<std::optional<bool>> known;
    std::vector<bool> scanned;
    std::vector<std::string> warnings;
    bool operator==(const Flags &) const = default;
};

Flags flagsOf(const Imported &l)
{
    Flags f;
    const auto *mesh = l.scene->GetSrcObject<fbx::FbxMesh>(0);
    auto add = [&f](const auto *element) {
        const auto &array = element->GetDirectArray();
        f.known.push_back(array.KnownAllFinite());
        f.scanned.push_back(scannedFinite(array));
    };
    add(mesh->GetElementNormal(0));
    add(mesh->GetElementUV(0));
    add(mesh->GetElementVertexColor(0));
    add(mesh->GetElementTangent(0));
    add(mesh->GetElementBinormal(0));
    f.warnings = l.importer->GetWarnings();
    return f;
}

std::size_t kindIndex(const char *record)
{
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (record && std::string(record) == kKinds[i].record)
            return i;
    return std::size(kKinds);
}

} // namespace

// A bad value anywhere in any kind's array is known as such, the other arrays known finite,
// whether the arrays decode on the caller's thread or on workers; a partial last value that is
// dropped does not count.
TEST(FiniteFlag, ReadArraysKnowWhetherEveryValueIsFinite)
{
    struct Case {
        const char *name;
        Damage damage;
        bool finiteAfterAll; // the damaged kind once read
    };
    const Case cases[] = {
        {"all finite", {}, true},
        {"NaN first in the normals", {"LayerElementNormal", 0, false, kNaN, {}}, false},
        {"infinity last in the UVs", {"LayerElementUV", 0, true, kInf, {}}, false},
        {"minus infinity in the colours' middle", {"LayerElementColor", 1001, false, -kInf, {}}, false},
        {"NaN in the tangents' tail", {"LayerElementTangent", 2, true, -kNaN, {}}, false},
        {"NaN in the binormals", {"LayerElementBinormal", 77, false, kNaN, {}}, false},
        {"NaN only in a dropped partial normal", {"LayerElementNormal", 0, false, 0.5, {kNaN, 1.0}}, true},
        {"NaN kept and a partial UV dropped", {"LayerElementUV", 3, true, kNaN, {2.0}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool deflate : {true, false}) {
            SCOPED_TRACE(deflate ? "deflated" : "stored");
            const std::string file = meshFile(20000, c.damage, false, deflate);
            auto serial = importBytes(file, 1);
            ASSERT_TRUE(serial->ok);
            const Flags one = flagsOf(*serial);
            const std::size_t damaged = kindIndex(c.damage.record);
            for (std::size_t k = 0; k < std::size(kKinds); ++k) {
                ASSERT_TRUE(one.known[k].has_value()) << kKinds[k].record;
                EXPECT_EQ(*one.known[k], one.scanned[k]) << kKinds[k].record;
                EXPECT_EQ(*one.known[k], k == damaged ? c.finiteAfterAll : true) << kKinds[k].record;
            }
            EXPECT_EQ(one.warnings.size(), c.damage.extra.empty() ? 0u : 1u);
            for (const int threads : {2, 8})
                EXPECT_TRUE(flagsOf(*importBytes(file, threads)) == one) << threads << " threads";
        }
    }
}

// The largest array (the colours, four wide) inflated on every thread is checked too, with the
// bad value in its first, a middle or its last chunk, and a stream that fails leaves an empty
// array that is not called non-finite.
TEST(FiniteFlag, ArraysInflatedOnEveryThreadOrFailingAgree)
{
    constexpr int kTriangles = 70000;
    const Damage bads[] = {{"LayerElementColor", 5, false, kNaN, {}},
                           {"LayerElementColor", kTriangles * 3 * 4 / 2 + 1, false, -kInf, {}},
                           {"LayerElementColor", 5, true, kNaN, {}}};
    const std::string good = meshFile(kTriangles, {}, true);
    auto read = fbx::doc::readDocument(fbx::doc::Source::borrow(std::as_bytes(std::span(good.data(), good.size()))));
    ASSERT_TRUE(read.document);
    const fbx::doc::Value &stream =
        *read.document->section("Objects")->child("Geometry")->child("LayerElementColor")->child("Colors")->valueAt(0);
    ASSERT_GE(stream.payload().size(), std::size_t{4} << 20); // big enough to be split
    std::vector<std::string> badFiles;
    for (const Damage &bad : bads)
        badFiles.push_back(meshFile(kTriangles, bad, true));
    std::string damaged = badFiles.back();
    const std::size_t middle = static_cast<std::size_t>(stream.payload().data() - good.data()) + stream.payload().size() / 2;
    damaged[middle] = static_cast<char>(damaged[middle] ^ 0x24);

    for (const int threads : {1, 4, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        for (std::size_t i = 0; i < std::size(bads); ++i) {
            const Flags withBad = flagsOf(*importBytes(badFiles[i], threads));
            EXPECT_EQ(withBad.known[2], std::optional<bool>(false)) << bads[i].at << (bads[i].fromEnd ? " from the end" : "");
            EXPECT_EQ(withBad.known[0], std::optional<bool>(true));
        }
        EXPECT_EQ(flagsOf(*importBytes(good, threads)).known[2], std::optional<bool>(true));
        auto broken = importBytes(damaged, threads);
        ASSERT_TRUE(broken->ok);
        const auto &colours = broken->scene->GetSrcObject<fbx::FbxMesh>(0)->GetElementVertexColor(0)->GetDirectArray();
        EXPECT_EQ(colours.GetCount(), 0);
        EXPECT_NE(colours.KnownAllFinite(), std::optional<bool>(false));
        ASSERT_EQ(broken->importer->GetWarnings().size(), 1u);
    }
}

// Every writing call after the read leaves the flag unknown or true to the new values, from an
// array read finite and from one read with a NaN.
TEST(FiniteFlag, WritesAfterReadingKeepTheFlagTrue)
{
    using Array = fbx::FbxLayerElementArrayTemplate<fbx::FbxVector4>;
    struct Write {
        const char *name;
        void (*apply)(Array &);
    };
    const Write writes[] = {
        {"SetAt NaN", [](Array &a) { a.SetAt(1, fbx::FbxVector4(kNaN, 0, 0)); }},
        {"SetAt over every value", [](Array &a) {
             for (int i = 0; i < a.GetCount(); ++i)
                 a.SetAt(i, fbx::FbxVector4(1, 2, 3));
         }},
        {"Add infinity", [](Array &a) { a.Add(fbx::FbxVector4(0, kInf, 0)); }},
        {"Resize down to the finite start", [](Array &a) { a.Resize(1); }},
        {"SetCount up", [](Array &a) { a.SetCount(a.GetCount() + 5); }},
        {"Clear", [](Array &a) { a.Clear(); }},
        {"scalar written in place", [](Array &a) { a.Scalars()[4] = kNaN; }},
        {"scalars replaced", [](Array &a) { a.Scalars().assign(9, 1.0); }},
        {"pointer write", [](Array &a) {
             double *p = a.Scalars().data();
             p[0] = -kInf;
         }},
        {"moved out", [](Array &a) { Array taken = std::move(a); }},
        {"moved over", [](Array &a) {
             Array other;
             other.Add(fbx::FbxVector4(kNaN, 0, 0));
             a = std::move(other);
         }},
        {"copied over", [](Array &a) {
             Array other;
             other.Add(fbx::FbxVector4(1, 1, 1));
             a = other;
         }},
    };
    const std::string clean = meshFile(8, {}, false);
    // The NaN is in the second normal, so cutting to one normal leaves only finite ones.
    const std::string withNaN = meshFile(8, {"LayerElementNormal", 4, false, kNaN, {}}, false);
    for (const std::string *file : {&clean, &withNaN}) {
        for (const Write &w : writes) {
            SCOPED_TRACE(std::string(w.name) + (file == &clean ? ", read finite" : ", read with a NaN"));
            auto l = importBytes(*file, 1);
            ASSERT_TRUE(l->ok);
            Array &normals = l->scene->GetSrcObject<fbx::FbxMesh>(0)->GetElementNormal(0)->GetDirectArray();
            ASSERT_EQ(normals.KnownAllFinite(), std::optional<bool>(file == &clean));
            Array copy = normals;
            EXPECT_EQ(copy.KnownAllFinite(), normals.KnownAllFinite());
            w.apply(normals);
            expectAgrees(normals, "after the write");
        }
    }
}

// Arrays made in code are unknown until someone checks them.
TEST(FiniteFlag, ArraysBuiltInCodeAreUnknown)
{
    fbx::FbxLayerElementUV uv;
    auto &array = uv.GetDirectArray();
    EXPECT_EQ(array.KnownAllFinite(), std::nullopt);
    array.Add(fbx::FbxVector2(kNaN, 0));
    EXPECT_EQ(array.KnownAllFinite(), std::nullopt);
    array.NoteAllFinite(false);
    EXPECT_EQ(array.KnownAllFinite(), std::optional<bool>(false));
    array.SetAt(0, fbx::FbxVector2(0, 0));
    EXPECT_EQ(array.KnownAllFinite(), std::nullopt);
}
