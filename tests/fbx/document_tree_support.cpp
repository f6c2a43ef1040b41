/*
 * Builds a small record tree, writes it to bytes, reads bytes back, and compares two trees in
 * step. The tree from smallDocument() is what smallDocumentBytes() writes, and readCopy() can
 * parse those bytes again for firstDifference() to check against the tree it came from. In the
 * comparison an empty string means "equal", so every helper returns empty text on a match and its
 * caller tests for emptiness. Strict comparison relies on Value equality alone, while the loose
 * one goes through looseValueDifference(), which depends on which tree is passed first.
 */
#include "document_tree_support.hpp"

#include <cmath>
#include <numeric>
#include <vector>

#include "fbx/document/base64.hpp"
#include "fbx/document/binary_format.hpp"
#include "fbx/document/object_name.hpp"
#include "fbx/document/writer.hpp"

using namespace fbx::doc;

namespace doc_test {

Document smallDocument(std::uint32_t version)
{
    Document doc(version, Encoding::Binary);
    Record &header = doc.root().add("FBXHeaderExtension");
    header.add("FBXHeaderVersion", {Value::int32(1003)});
    header.add("FBXVersion", {Value::int32(static_cast<std::int32_t>(version))});
    doc.root().add("CreationTime", {Value::string(std::string(kDefaultCreationTime))});
    Record &objects = doc.root().add("Objects");
    Record &model = objects.add("Model", {Value::int64(123456789012345), Value::string(joinObjectName("Cube", "Model")),
                                          Value::string("Mesh")});
    model.add("Version", {Value::int32(232)});
    Record &props = model.add("Properties70");
    props.add("P", {Value::string("Lcl Translation"), Value::string("Lcl Translation"), Value::string(""),
                    Value::string("A"), Value::float64(1.5), Value::float64(-2.25), Value::float64(1e-17)});
    props.add("P", {Value::string("Short"), Value::string("short"), Value::string(""), Value::string(""),
                    Value::int16(-7), Value::float32(0.1f), Value::boolean(true)});
    model.add("Shading", {Value::character('T')});
    model.add("Culling", {Value::string("Cull \"quoted\"\nnext line")});
    // The length 7 is given explicitly because the blob holds a zero byte after "PNG"; a view
    // built from the bare literal would stop there.
    model.add("Content", {Value::raw(std::string_view("\x89PNG\0\x01\xff", 7))});
    model.add("Empty"); // a leaf with no values
    model.add("AnimationLayer").setBlock(true); // an empty block
    // The ids -5 here and 123456789012345 on the model are repeated in the "C" record below, so
    // change them together.
    Record &geo = objects.add("Geometry", {Value::int64(-5), Value::string(joinObjectName("", "Geometry")),
                                           Value::string("Mesh")});
    std::vector<double> vertices(300);
    // Fills -150 to 149; element 7, which would be -143, is then replaced by 0.125 so that the
    // array also holds a fraction.
    std::iota(vertices.begin(), vertices.end(), -150.0);
    vertices[7] = 0.125;
    geo.add("Vertices", {Value::array(vertices)});
    geo.add("PolygonVertexIndex", {Value::array(std::vector<std::int32_t>{0, 1, -3, 2, 3, -1})});
    geo.add("KeyTime", {Value::array(std::vector<std::int64_t>{0, 46186158000, 92372316000})});
    geo.add("Floats", {Value::array(std::vector<float>(64, 0.5f))});
    geo.add("Visibility", {Value::array(std::vector<std::uint8_t>{1, 0, 1})});
    geo.add("None", {Value::array(std::vector<double>{})});
    Record &conns = doc.root().add("Connections");
    conns.add("C", {Value::string("OO"), Value::int64(-5), Value::int64(123456789012345)});
    return doc;
}

std::string smallDocumentBytes(Encoding encoding)
{
    // The default version of smallDocument() is 7400 too, so the header's FBXVersion agrees with
    // the version written.
    return writeDocument(smallDocument(), {encoding, 7400, ArrayCompression::Deflate}).value();
}

ReadResult readCopy(const std::string &bytes)
{
    return readDocument(Source::copy(std::as_bytes(std::span(bytes.data(), bytes.size()))));
}

void setHeaderVersion(Document &doc, std::uint32_t version)
{
    // Does nothing when the section or its FBXVersion child is absent. The assignment replaces the
    // whole value list, leaving a single int32.
    if (Record *h = doc.section("FBXHeaderExtension"))
        if (Record *v = h->child("FBXVersion"))
            v->values() = {Value::int32(static_cast<std::int32_t>(version))};
}

namespace {

// NaN matches NaN here, unlike with ==, so a NaN that survives a trip is no difference. With
// `asFloat`, 0.1f widened to double matches the double 0.1, because both narrow to the same float.
bool sameNumber(double a, double b, bool asFloat)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return asFloat ? static_cast<float>(a) == static_cast<float>(b) : a == b;
}

std::string looseValueDifference(const Value &a, const Value &b)
{
    // One array side is enough to enter here; a scalar on the other side fails to decode and is
    // reported as such.
    if (a.isArray() || b.isArray()) {
        auto x = a.decode<double>(), y = b.decode<double>();
        if (!x || !y)
            return "array does not decode";
        if (x->size() != y->size())
            return "array sizes " + std::to_string(x->size()) + " and " + std::to_string(y->size());
        const bool asFloat = a.type() == ValueType::Float32Array || b.type() == ValueType::Float32Array;
        for (std::size_t i = 0; i < x->size(); ++i)
            if (!sameNumber((*x)[i], (*y)[i], asFloat))
                return "array element " + std::to_string(i);
        return {};
    }
    if (a.isNumber() && b.isNumber()) {
        const bool asFloat = a.type() == ValueType::Float32 || b.type() == ValueType::Float32;
        return sameNumber(*a.asNumber(), *b.asNumber(), asFloat) ? "" : "numbers differ";
    }
    // Works one way only: `a` must be the tree with the raw blob and `b` the one with its base64
    // text.
    if (a.type() == ValueType::Raw && b.isString())
        return decodeBase64(*b.asString()) == std::string(*a.asBytes()) ? "" : "raw blob differs";
    if (a.isString() && b.isString()) {
        // Splitting both sides lets "Cube\0\x01Model" match "Model::Cube".
        const ObjectName x = splitObjectName(*a.asString()), y = splitObjectName(*b.asString());
        return x.name == y.name && x.className == y.className ? "" : "strings differ";
    }
    return a == b ? "" : "values differ";
}

} // namespace

std::string firstDifference(const Record &a, const Record &b, bool loose)
{
    const std::string here = std::string(a.name()) + ": ";
    if (a.name() != b.name())
        return here + "name differs from '" + std::string(b.name()) + "'";
    if (a.isBlock() != b.isBlock())
        return here + "block flag differs";
    if (a.values().size() != b.values().size())
        return here + "value counts " + std::to_string(a.values().size()) + " and " + std::to_string(b.values().size());
    // The counts were compared above, so the index is in range for both records.
    for (std::size_t i = 0; i < a.values().size(); ++i) {
        const Value &x = a.values()[i], &y = b.values()[i];
        const std::string d = loose ? looseValueDifference(x, y) : (x == y ? "" : "values differ");
        if (!d.empty())
            return here + "value " + std::to_string(i) + ": " + d;
    }
    if (a.children().size() != b.children().size())
        return here + "child counts " + std::to_string(a.children().size()) + " and " +
               std::to_string(b.children().size());
    // Each level puts its own name in front as the recursion returns, giving for example
    // "Objects/Model/Version: value 0: numbers differ".
    for (std::size_t i = 0; i < a.children().size(); ++i)
        if (auto d = firstDifference(a.children()[i], b.children()[i], loose); !d.empty())
            return std::string(a.name()) + "/" + d;
    return {};
}

} // namespace doc_test
