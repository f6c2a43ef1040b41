// What the written file holds, read back as a record tree: the sections in order, unique ids,
// connections and Definitions that agree with the objects, the layout each version uses, and
// bytes that depend on nothing but the scene.
#include <gtest/gtest.h>

#include <fbx/document/binary_format.hpp>
#include <fbx/document/object_name.hpp>
#include <fbx/document/reader.hpp>
#include <fbx/document/writer.hpp>

#include <map>
#include <set>

#include "export_support.hpp"

using namespace fbx;
using namespace fbx_test;

namespace {

// Exports the shared sample scene to bytes in memory, parses those bytes again and checks the
// resulting record tree, with no file on disk involved. writeBytes builds and serializes the
// document, readBytes turns the bytes back into one, and the small lookups after them walk its
// records. A failed conversion is reported through EXPECT, and the caller then carries on with an
// empty string or document. The parameterized tests take version and encoding from kExportCases;
// the header test reads back its first entry alone.
std::string writeBytes(const FbxScene &scene, const ExportCase &c, ExportTimeStamp stamp = ExportTimeStamp::eFixedTime)
{
    ExportOptions options;
    options.version = c.version;
    options.encoding = c.ascii ? doc::Encoding::Ascii : doc::Encoding::Binary;
    options.timeStamp = stamp;
    auto bytes = doc::writeDocument(BuildExportDocument(scene, options));
    EXPECT_TRUE(bytes) << bytes.error().text();
    return bytes ? *bytes : std::string();
}

doc::Document readBytes(const std::string &bytes)
{
    // The reader works on std::byte, so the string's characters are viewed as such over exactly
    // size() elements. Zero bytes inside a binary file therefore do not cut it short.
    auto read = doc::readDocument(
        doc::Source::copy(std::span(reinterpret_cast<const std::byte *>(bytes.data()), bytes.size())));
    EXPECT_TRUE(read.document) << (read.error ? read.error->text() : "");
    return read.document ? std::move(*read.document) : doc::Document();
}

// Gives the empty string when the record is null, the value is absent or it holds no string, so
// calls can be nested without checks. An empty result does not tell these cases apart from a
// stored empty string.
std::string text(const doc::Record *r, std::size_t i = 0)
{
    const doc::Value *v = r ? r->valueAt(i) : nullptr;
    return v && v->asString() ? std::string(*v->asString()) : std::string();
}

// Objects by record name and sub-class, e.g. {"Deformer", "BlendShape"}.
int countObjects(const doc::Document &d, std::string_view record, std::string_view subClass)
{
    int n = 0;
    // An object record holds its id as value 0, its full name as value 1 and its sub-class as
    // value 2.
    for (const doc::Record &o : d.section("Objects")->children())
        n += o.name() == record && text(&o, 2) == subClass;
    return n;
}

// The stored name also carries a class part, so it is split before the comparison. The first match
// in file order wins, and null means there is none.
const doc::Record *objectNamed(const doc::Document &d, std::string_view name)
{
    for (const doc::Record &o : d.section("Objects")->children())
        if (doc::splitObjectName(text(&o, 1)).name == name)
            return &o;
    return nullptr;
}

// In a P record value 0 is the property's name, which text() reads by default. An object without a
// Properties70 block simply has no properties.
bool hasProperty(const doc::Record &object, std::string_view name)
{
    if (const doc::Record *props = object.child("Properties70"))
        for (const doc::Record &p : props->childrenNamed("P"))
            if (text(&p) == name)
                return true;
    return false;
}

// Adds nothing to ExportCaseTest; the separate type gives these tests a suite of their own to
// instantiate.
class ExportDocument : public ExportCaseTest
{
};

TEST_P(ExportDocument, SectionsIdsConnectionsAndDefinitionsAgree)
{
    ManagerPtr manager{FbxManager::Create()};
    const FbxScene *scene = buildSampleScene(*manager);
    const doc::Document d = readBytes(writeBytes(*scene, GetParam()));
    ASSERT_EQ(d.version(), GetParam().version);

    std::vector<std::string> sections;
    for (const doc::Record &r : d.root().children())
        sections.emplace_back(r.name());
    std::vector<std::string> expected = {"FBXHeaderExtension", "FileId", "CreationTime", "Creator", "GlobalSettings",
                                         "Documents", "References", "Definitions", "Objects", "Connections", "Takes"};
    // Takes out positions 1 to 3, which are FileId, CreationTime and Creator: in text output
    // GlobalSettings follows the header extension directly.
    if (GetParam().ascii)
        expected.erase(expected.begin() + 1, expected.begin() + 4);
    EXPECT_EQ(sections, expected);

    // Both are filled from Objects first, because the checks of connections and Definitions below
    // compare against them.
    std::set<std::int64_t> ids;
    std::map<std::string, int> perType;
    for (const doc::Record &o : d.section("Objects")->children()) {
        const auto id = o.valueAt(0)->asInt();
        ASSERT_TRUE(id);
        // Connections use 0 as a target that is no listed object, so an object with that id would
        // be ambiguous.
        EXPECT_NE(*id, 0);
        EXPECT_TRUE(ids.insert(*id).second) << "id " << *id << " used twice";
        ++perType[std::string(o.name())];
    }
    for (const doc::Record &c : d.section("Connections")->childrenNamed("C")) {
        // Value 1 of a C record is the source id and value 2 the destination. Only the destination
        // may be 0.
        EXPECT_TRUE(ids.contains(*c.valueAt(1)->asInt())) << "connection from an unknown object";
        const std::int64_t dst = *c.valueAt(2)->asInt();
        EXPECT_TRUE(dst == 0 || ids.contains(dst)) << "connection to an unknown object";
    }

    const doc::Record *defs = d.section("Definitions");
    int sum = 0;
    for (const doc::Record &type : defs->childrenNamed("ObjectType")) {
        const int count = static_cast<int>(*type.child("Count")->valueAt(0)->asInt());
        sum += count;
        // GlobalSettings has a definition but is a section of its own, not an entry of Objects, so
        // perType knows nothing of it. For other types a missing key reads as 0, so a definition
        // that counts absent objects fails.
        if (text(&type) != "GlobalSettings") {
            EXPECT_EQ(count, perType[text(&type)]) << text(&type);
        }
    }
    EXPECT_EQ(*defs->child("Count")->valueAt(0)->asInt(), sum);
    // The extra one is GlobalSettings, counted in the total but without an id here: 20 objects
    // need a total of 21. This also catches an object type that has no definition at all, which
    // the loop above cannot see.
    EXPECT_EQ(sum, static_cast<int>(ids.size()) + 1);
}

TEST_P(ExportDocument, EachVersionUsesItsOwnLayout)
{
    ManagerPtr manager{FbxManager::Create()};
    const FbxScene *scene = buildSampleScene(*manager);
    const doc::Document d = readBytes(writeBytes(*scene, GetParam()));
    const std::uint32_t v = GetParam().version;

    EXPECT_EQ(*d.section("FBXHeaderExtension")->child("FBXVersion")->valueAt(0)->asInt(), v);

    // Blend shapes became deformer objects in 7.2; before, shapes sit inside their geometry.
    const doc::Record *mesh = objectNamed(d, "BodyMesh");
    ASSERT_NE(mesh, nullptr);
    // The two forms exclude each other. At 7100 the three object counts must be 0 and the mesh
    // needs a Shape child; at 7200 it is the reverse.
    const bool deformers = v >= 7200;
    EXPECT_EQ(countObjects(d, "Deformer", "BlendShape"), deformers ? 1 : 0);
    EXPECT_EQ(countObjects(d, "Deformer", "BlendShapeChannel"), deformers ? 1 : 0);
    EXPECT_EQ(countObjects(d, "Geometry", "Shape"), deformers ? 1 : 0);
    EXPECT_EQ(mesh->child("Shape") != nullptr, !deformers);
    if (const doc::Record *inlineShape = mesh->child("Shape")) {
        std::vector<int> indices;
        ASSERT_TRUE(inlineShape->child("Indexes")->valueAt(0)->decodeInto(indices));
        EXPECT_EQ(indices, (std::vector<int>{2, 6})); // only the points the shape moves
        // The weight is a geometry property named after the shape, animated through it.
        EXPECT_TRUE(hasProperty(*mesh, "SmileShape"));
        int animated = 0;
        // An OP connection names the target property in value 3. Counted are those that end at
        // this mesh's id and at the weight property; one is expected.
        for (const doc::Record &cn : d.section("Connections")->childrenNamed("C"))
            animated += text(&cn) == "OP" && *cn.valueAt(2)->asInt() == *mesh->valueAt(0)->asInt() &&
                        text(&cn, 3) == "SmileShape";
        EXPECT_EQ(animated, 1);
    }

    // Normal elements took version 101 in 7.1.
    ASSERT_NE(mesh->child("LayerElementNormal"), nullptr);
    EXPECT_EQ(*mesh->child("LayerElementNormal")->child("Version")->valueAt(0)->asInt(), v >= 7100 ? 101 : 100);

    // The light's cone angles took their current names in 7.3.
    const doc::Record *light = objectNamed(d, "LampAttr");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(hasProperty(*light, "InnerAngle"), v >= 7300);
    EXPECT_EQ(hasProperty(*light, "HotSpot"), v < 7300);
    EXPECT_EQ(hasProperty(*light, "Cone angle"), v < 7300);

    // Curves: key version, and from 7.2 text files hold the attribute floats as their bits.
    const doc::Record *curve = nullptr;
    // Keeps the last curve of the section, which stands for the others in the layout checks below.
    for (const doc::Record &o : d.section("Objects")->childrenNamed("AnimationCurve"))
        curve = &o;
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(*curve->child("KeyVer")->valueAt(0)->asInt(), v >= 7200 ? 4009 : 4007);
    const doc::Value *data = curve->child("KeyAttrDataFloat")->valueAt(0);
    // Both conditions are needed for integers: a binary file at 7300 and a text file at 7100 hold
    // floats.
    EXPECT_EQ(data->type(), GetParam().ascii && v >= 7200 ? doc::ValueType::Int32Array : doc::ValueType::Float32Array);
}

TEST_P(ExportDocument, OutputDependsOnlyOnTheSceneUnlessTheClockIsAsked)
{
    ManagerPtr manager{FbxManager::Create()};
    const FbxScene *scene = buildSampleScene(*manager);
    const std::string first = writeBytes(*scene, GetParam());
    // Writes the same scene a second time. State that moved on between the calls, such as a
    // running counter, would make the strings differ.
    EXPECT_EQ(first, writeBytes(*scene, GetParam()));
    // Text output has neither a CreationTime nor a FileId section, so the rest applies to binary
    // files only.
    if (GetParam().ascii)
        return;
    const doc::Document fixed = readBytes(first);
    EXPECT_EQ(text(fixed.section("CreationTime")), doc::kDefaultCreationTime);

    const doc::Document clocked = readBytes(writeBytes(*scene, GetParam(), ExportTimeStamp::eClockTime));
    const std::string time = text(clocked.section("CreationTime"));
    EXPECT_NE(time, doc::kDefaultCreationTime);
    EXPECT_EQ(time.size(), doc::kDefaultCreationTime.size());
    // The file id is derived from the creation time, so both must change together. Computing it
    // again from the time read back has to give the stored bytes.
    const auto id = doc::fileIdFor(time);
    EXPECT_EQ(clocked.section("FileId")->valueAt(0)->asBytes(),
              std::string_view(reinterpret_cast<const char *>(id.data()), id.size()));
    const doc::Record *stamp = clocked.section("FBXHeaderExtension")->child("CreationTimeStamp");
    // The time string starts with the year, so its first four characters must agree with the
    // separate Year record.
    EXPECT_EQ(std::to_string(*stamp->child("Year")->valueAt(0)->asInt()), time.substr(0, 4));
}

INSTANTIATE_TEST_SUITE_P(AllWriters, ExportDocument, ::testing::ValuesIn(kExportCases), exportCaseParamName);

TEST(ExportHeader, SceneInformationAndGlobalSettingsAreCarried)
{
    ManagerPtr manager{FbxManager::Create()};
    const FbxScene *scene = buildSampleScene(*manager);
    const doc::Document d = readBytes(writeBytes(*scene, kExportCases[0]));
    const doc::Record *info = d.section("FBXHeaderExtension")->child("SceneInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(text(info->child("MetaData")->child("Title")), "sample");
    EXPECT_TRUE(hasProperty(*info, "SrcDocumentUrl"));
    EXPECT_TRUE(hasProperty(*d.section("GlobalSettings"), "UnitScaleFactor"));
    EXPECT_EQ(text(d.section("Takes")->child("Current")), "Take 001");
    // Picks the second P record by position, so the order of the document's properties matters
    // here. Value 4 is the first one after name, type, label and flags.
    EXPECT_EQ(text(d.section("Documents")->child("Document")->child("Properties70")->children().data() + 1, 4), "Take 001");

    // Without the global-settings option the section and its definition are left out.
    ExportOptions options;
    options.globalSettings = false;
    const doc::Document bare = BuildExportDocument(*scene, options);
    EXPECT_EQ(bare.section("GlobalSettings"), nullptr);
}

} // namespace
