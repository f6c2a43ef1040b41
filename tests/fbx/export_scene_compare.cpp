// Scene comparison of the exporter tests: what a file read back must hold.
#include "export_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <strings.h>

namespace fbx_test {

using namespace fbx;

namespace {

// Compares a scene with the copy read back from a file and reports differences as gtest failures.
// expectSameScene checks global settings and nodes first, then goes through the other object kinds
// with forPairs, which matches objects by position, so the order within a kind has to survive the
// trip. The helpers take the original first and the copy second, and lean on the original: its
// properties are looked up in the copy, not the reverse. An ASSERT leaves only the function or
// lambda it stands in, so one bad object does not end the whole comparison. The export case
// supplies the version, which relaxes some checks for files before 7.2, and labels many messages.
bool before7200(const ExportCase &c) { return c.version < 7200; }

// Collects the objects of class T connected to the scene, in connection order. The scene keeps
// ownership; the pointers are for reading only.
template <class T> std::vector<const T *> objectsOf(const FbxScene &s)
{
    std::vector<const T *> out;
    for (int i = 0; i < s.GetSrcObjectCount<T>(); ++i)
        out.push_back(s.GetSrcObject<T>(i));
    return out;
}

// The tolerance grows with the expected value but never drops below 1e-6: for 6000 it is 0.006,
// for 0.25 it is 1e-6.
void expectNear(double a, double b, const std::string &what)
{
    EXPECT_NEAR(a, b, 1e-6 * std::max(1.0, std::fabs(a))) << what;
}

// Walks the properties of the original and finds each by name in the copy. Properties that only
// the copy has are not reported, so a reader may add defaults. A lost property ends the walk for
// this object.
void expectSameProperties(const FbxObject &a, const FbxObject &b, const ExportCase &c)
{
    const std::string who = std::string(a.GetClassId().GetName()) + " \"" + a.Name() + "\" ";
    for (FbxProperty p = a.GetFirstProperty(); p.IsValid(); p = a.GetNextProperty(p)) {
        const FbxPropertyData &d = *p.Data();
        // Properties marked as not savable, or without a type, are not expected in the file.
        if ((d.flags & FbxPropertyFlags::eNotSavable) || d.type.GetType() == eFbxUndefined)
            continue;
        const FbxProperty q = b.FindProperty(d.NameCStr());
        ASSERT_TRUE(q.IsValid()) << who << "lost property " << d.Name() << " at " << caseName(c);
        const FbxPropertyData &e = *q.Data();
        const std::string what = who + std::string(d.Name()) + " at " + caseName(c);
        // Both sides are reduced to a bool, so only the user-defined flag has to agree; other
        // flags may differ.
        EXPECT_EQ((d.flags & FbxPropertyFlags::eUserDefined) != 0, (e.flags & FbxPropertyFlags::eUserDefined) != 0)
            << what;
        switch (d.type.GetType()) {
        case eFbxString: case eFbxDateTime:
            // Shading model names may change case on the way, so "Phong" and "phong" count as
            // equal. Other text must match exactly.
            if (d.Name() == FbxSurfaceMaterial::sShadingModel) {
                EXPECT_EQ(strcasecmp(d.Text().c_str(), e.Text().c_str()), 0) << what;
            } else {
                EXPECT_EQ(d.Text(), e.Text()) << what;
            }
            break;
        // For these types only the presence of the property and its user-defined flag are checked,
        // not the value.
        case eFbxReference: case eFbxBlob: case eFbxDouble4x4:
            break;
        case eFbxBool: case eFbxChar: case eFbxUChar: case eFbxShort: case eFbxUShort: case eFbxUInt: case eFbxInt:
        case eFbxEnum: case eFbxLongLong: case eFbxULongLong: case eFbxTime:
            // All integer-like types are read as 64-bit, so a single comparison covers them
            // without loss of range. Enum item lists must match as well.
            EXPECT_EQ(p.Get<FbxLongLong>(), q.Get<FbxLongLong>()) << what;
            EXPECT_EQ(d.EnumItems(), e.EnumItems()) << what;
            break;
        default:
            // Compares at least one and at most four numbers: a double takes 1, a three-part
            // vector 3.
            for (int i = 0; i < std::max(1, d.type.GetComponentCount()) && i < 4; ++i)
                expectNear(d.number[static_cast<std::size_t>(i)], e.number[static_cast<std::size_t>(i)], what);
        }
    }
}

// Gives null its own text, so two missing objects agree and a missing one differs from a named
// one.
std::string nameOf(const FbxObject *o) { return o ? o->Name() : std::string("<none>"); }

// What an object is connected into, apart from the scene that holds everything.
std::vector<std::string> destinationNames(const FbxObject &o)
{
    // Lists objects by name and properties as "owner.property", then sorts, because the order of
    // connections is not part of the check. In the sample scene, wood yields "grime" and an entry
    // for Red's diffuse property.
    std::vector<std::string> names;
    for (const FbxObject *d : o.DstObjects())
        if (!d->Is<FbxScene>())
            names.push_back(d->Name());
    for (int i = 0; i < o.GetDstPropertyCount(); ++i)
        names.push_back(nameOf(o.GetDstProperty(i).GetFbxObject()) + "." + o.GetDstProperty(i).GetName());
    std::sort(names.begin(), names.end());
    return names;
}

// Checks a node's place in the hierarchy, its target, its materials in slot order and its
// attribute type. Related objects are compared by name, since pointers differ between the two
// scenes.
void expectSameNode(const FbxNode &a, const FbxNode &b, const FbxScene &sa, const FbxScene &sb)
{
    const auto parentName = [](const FbxNode &n, const FbxScene &s) {
        return n.GetParent() == s.GetRootNode() ? std::string("<root>") : nameOf(n.GetParent());
    };
    EXPECT_EQ(parentName(a, sa), parentName(b, sb)) << a.Name();
    EXPECT_EQ(a.GetChildCount(), b.GetChildCount()) << a.Name();
    EXPECT_EQ(nameOf(a.GetTarget()), nameOf(b.GetTarget())) << a.Name();
    // Fatal, because the loop below uses the original's count to index the copy.
    ASSERT_EQ(a.GetMaterialCount(), b.GetMaterialCount()) << a.Name();
    for (int i = 0; i < a.GetMaterialCount(); ++i)
        EXPECT_EQ(nameOf(a.GetMaterial(i)), nameOf(b.GetMaterial(i))) << a.Name();
    const FbxNodeAttribute *aa = a.GetNodeAttribute();
    const FbxNodeAttribute *ba = b.GetNodeAttribute();
    // Only these kinds of attribute are required to come back; a node with another kind passes
    // without this check.
    if (aa && (aa->Is<FbxMesh>() || aa->Is<FbxNull>() || aa->Is<FbxSkeleton>() || aa->Is<FbxMarker>() ||
               aa->Is<FbxCamera>() || aa->Is<FbxLight>())) {
        ASSERT_NE(ba, nullptr) << a.Name();
        EXPECT_EQ(aa->GetAttributeType(), ba->GetAttributeType()) << a.Name();
        if (const auto *s = aa->As<FbxSkeleton>()) {
            EXPECT_EQ(s->GetSkeletonType(), ba->As<FbxSkeleton>()->GetSkeletonType()) << a.Name();
        }
    }
}

template <class T>
void expectSameElementArrays(const FbxLayerElementTemplate<T> &a, const FbxLayerElementTemplate<T> &b,
                             const std::string &what)
{
    EXPECT_EQ(a.GetMappingMode(), b.GetMappingMode()) << what;
    EXPECT_STREQ(a.GetName(), b.GetName()) << what;
    // Material slots and polygon groups are their index arrays.
    if (a.GetType() == FbxLayerElement::eMaterial || a.GetType() == FbxLayerElement::ePolygonGroup) {
        // These kinds are compared by raw indices and return early, so the direct array, which may
        // be empty, is not looked at.
        EXPECT_EQ(a.GetIndexArray().Scalars(), b.GetIndexArray().Scalars()) << what;
        return;
    }
    const int count = a.GetDirectArray().GetCount();
    EXPECT_EQ(b.GetDirectArray().GetCount(), count) << what;
    // Compared through the index, so an indexed and a direct form of the same data agree.
    const int n = a.GetIndexArray().GetCount() ? a.GetIndexArray().GetCount() : count;
    // n counts mapped values, not stored ones: the sample's map1 set has 4 direct values but 24
    // indices, so 24 are compared. Its lightmap set has no indices and compares 8.
    for (int i = 0; i < n; ++i)
        if (!(a.GetValueFor(i) == b.GetValueFor(i))) {
            // Stops at the first difference, so one shifted array does not produce a failure for
            // each element.
            ADD_FAILURE() << what << ": value " << i << " differs";
            return;
        }
}

// Compares points, polygons, edges, smoothness and then the layer elements by kind. Point
// positions must be exactly equal, with no tolerance, and only x, y and z count.
void expectSameMesh(const FbxMesh &a, const FbxMesh &b, const std::string &what)
{
    ASSERT_EQ(a.GetControlPointsCount(), b.GetControlPointsCount()) << what;
    for (int i = 0; i < a.GetControlPointsCount(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(a.GetControlPointAt(i)[k], b.GetControlPointAt(i)[k]) << what << " point " << i;
    ASSERT_EQ(a.GetPolygonCount(), b.GetPolygonCount()) << what;
    // Corners of the polygons; a polygon still open in `a` is no polygon.
    const auto closedCorners = [](const FbxMesh &m) {
        // The start of the last polygon plus its size is the number of closed corners: 20 + 4 = 24
        // for the sample cube. A mesh without polygons gives 0 and avoids asking for polygon -1.
        const int n = m.GetPolygonCount();
        return n ? m.GetPolygonVertexIndex(n - 1) + m.GetPolygonSize(n - 1) : 0;
    };
    // With both ends given, std::equal also compares lengths, so the copy's total corner count
    // must match the original's closed corners.
    EXPECT_TRUE(std::equal(a.GetPolygonVertices(), a.GetPolygonVertices() + closedCorners(a), b.GetPolygonVertices(),
                           b.GetPolygonVertices() + b.GetPolygonVertexCount()))
        << what;
    EXPECT_EQ(a.MeshEdges(), b.MeshEdges()) << what;
    EXPECT_EQ(a.GetMeshSmoothness(), b.GetMeshSmoothness()) << what;
    EXPECT_EQ(a.GetMeshPreviewDivisionLevels(), b.GetMeshPreviewDivisionLevels()) << what;
    // Walks the element kinds by enum value, so a kind placed outside this range would go
    // unchecked. User data is skipped.
    for (int t = FbxLayerElement::eNormal; t <= FbxLayerElement::eVisibility; ++t) {
        const auto type = static_cast<FbxLayerElement::EType>(t);
        if (type == FbxLayerElement::eUserData)
            continue;
        // The count is checked for each kind visited, even one that has no case below. It is fatal
        // because the inner loop fetches elements of the copy by the original's count.
        ASSERT_EQ(a.GetElementCount(type), b.GetElementCount(type)) << what << " element kind " << t;
        for (int i = 0; i < a.GetElementCount(type); ++i) {
            const std::string w = what + " element " + std::to_string(t) + "/" + std::to_string(i);
            const FbxLayerElement *ea = a.GetElement(type, i);
            const FbxLayerElement *eb = b.GetElement(type, i);
            // The casts rely on both elements having been fetched by this same type. A new kind
            // needs its own case, as the default compares no content.
            switch (type) {
            case FbxLayerElement::eNormal: expectSameElementArrays(*static_cast<const FbxLayerElementNormal *>(ea), *static_cast<const FbxLayerElementNormal *>(eb), w); break;
            case FbxLayerElement::eBiNormal: expectSameElementArrays(*static_cast<const FbxLayerElementBinormal *>(ea), *static_cast<const FbxLayerElementBinormal *>(eb), w); break;
            case FbxLayerElement::eTangent: expectSameElementArrays(*static_cast<const FbxLayerElementTangent *>(ea), *static_cast<const FbxLayerElementTangent *>(eb), w); break;
            case FbxLayerElement::eUV: expectSameElementArrays(*static_cast<const FbxLayerElementUV *>(ea), *static_cast<const FbxLayerElementUV *>(eb), w); break;
            case FbxLayerElement::eVertexColor: expectSameElementArrays(*static_cast<const FbxLayerElementVertexColor *>(ea), *static_cast<const FbxLayerElementVertexColor *>(eb), w); break;
            case FbxLayerElement::eMaterial: expectSameElementArrays(*static_cast<const FbxLayerElementMaterial *>(ea), *static_cast<const FbxLayerElementMaterial *>(eb), w); break;
            case FbxLayerElement::eSmoothing: expectSameElementArrays(*static_cast<const FbxLayerElementSmoothing *>(ea), *static_cast<const FbxLayerElementSmoothing *>(eb), w); break;
            case FbxLayerElement::ePolygonGroup: expectSameElementArrays(*static_cast<const FbxLayerElementPolygonGroup *>(ea), *static_cast<const FbxLayerElementPolygonGroup *>(eb), w); break;
            case FbxLayerElement::eHole: expectSameElementArrays(*static_cast<const FbxLayerElementHole *>(ea), *static_cast<const FbxLayerElementHole *>(eb), w); break;
            case FbxLayerElement::eVisibility: expectSameElementArrays(*static_cast<const FbxLayerElementVisibility *>(ea), *static_cast<const FbxLayerElementVisibility *>(eb), w); break;
            // Vertex and edge creases share one element class, so one cast serves both.
            case FbxLayerElement::eVertexCrease:
            case FbxLayerElement::eEdgeCrease: expectSameElementArrays(*static_cast<const FbxLayerElementCrease *>(ea), *static_cast<const FbxLayerElementCrease *>(eb), w); break;
            default: break;
            }
        }
    }
}

void expectSameMatrix(const FbxAMatrix &a, const FbxAMatrix &b, const std::string &what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            expectNear(a.Get(r, c), b.Get(r, c), what);
}

// Requires the same bone, link mode, point indices and weights, the last two exact and in the same
// order. The two bind matrices are compared with a tolerance.
void expectSameCluster(const FbxCluster &a, const FbxCluster &b)
{
    EXPECT_EQ(nameOf(a.GetLink()), nameOf(b.GetLink())) << a.Name();
    EXPECT_EQ(a.GetLinkMode(), b.GetLinkMode()) << a.Name();
    const int n = a.GetControlPointIndicesCount();
    ASSERT_EQ(n, b.GetControlPointIndicesCount()) << a.Name();
    EXPECT_TRUE(std::equal(a.GetControlPointIndices(), a.GetControlPointIndices() + n, b.GetControlPointIndices()));
    EXPECT_TRUE(std::equal(a.GetControlPointWeights(), a.GetControlPointWeights() + n, b.GetControlPointWeights()));
    // Both matrices are reused as output for the second pair, so the first comparison has to
    // finish before they are filled again.
    FbxAMatrix ma, mb;
    expectSameMatrix(a.GetTransformMatrix(ma), b.GetTransformMatrix(mb), a.Name() + " transform");
    expectSameMatrix(a.GetTransformLinkMatrix(ma), b.GetTransformLinkMatrix(mb), a.Name() + " link");
}

// Target positions are compared with a tolerance, unlike the points of a mesh, which must match
// exactly.
void expectSameShape(const FbxShape &a, const FbxShape &b)
{
    ASSERT_EQ(a.GetControlPointsCount(), b.GetControlPointsCount()) << a.Name();
    for (int i = 0; i < a.GetControlPointsCount(); ++i)
        for (int k = 0; k < 3; ++k)
            expectNear(a.GetControlPointAt(i)[k], b.GetControlPointAt(i)[k], a.Name() + " point " + std::to_string(i));
}

// Tangent modes older files can hold: time-independent and progressive-clamp keys become user
// keys with the same slopes.
int writtenTangentMode(int mode, const ExportCase &c)
{
    // Used as a mask: in the FBX constants the progressive-clamp value includes the
    // time-independent bit, so either flag is caught. Other modes, and files from 7.2 on, pass
    // through unchanged.
    constexpr int kNewer = FbxAnimCurveDef::eTangentGenericClampProgressive;
    if (c.version >= 7200 || !(mode & kNewer))
        return mode;
    // Traced for the sample's third key, automatic plus progressive clamp: the newer bits go,
    // automatic remains and is replaced by user. A user key that carries those bits just loses
    // them.
    mode &= ~kNewer;
    return mode & FbxAnimCurveDef::eTangentAuto ? (mode & ~FbxAnimCurveDef::eTangentAuto) | FbxAnimCurveDef::eTangentUser
                                                : mode;
}

// Checks a curve twice: by evaluated shape, and then key by key on the stored data. The shape test
// catches tangents that match by flag but evaluate differently.
void expectSameCurve(const FbxAnimCurve &a, const FbxAnimCurve &b, const ExportCase &c)
{
    ASSERT_EQ(a.KeyGetCount(), b.KeyGetCount()) << a.Name();
    // Whatever the tangent flags became, the curve keeps its shape between and around the keys.
    if (a.KeyGetCount() > 0) {
        const FbxLongLong first = a.KeyGetTime(0).Get();
        const FbxLongLong last = a.KeyGetTime(a.KeyGetCount() - 1).Get();
        // Takes 25 samples a twentieth of the key range apart, two before the first key and two
        // after the last, to cover extrapolation. For the sample curve of 0 to 3 seconds the step
        // is 0.15, from -0.3 to 3.3. With a single key every sample falls on that key.
        for (int s = -2; s <= 22; ++s) {
            const FbxTime t(first + (last - first) * s / 20);
            EXPECT_NEAR(a.Evaluate(t), b.Evaluate(t), 1e-4 * (1 + std::fabs(a.Evaluate(t))))
                << a.Name() << " at tick " << t.Get() << ", " << caseName(c);
        }
    }
    // Times, values, slopes and weights are compared exactly here, while the sampled shape allows
    // a small error.
    for (int i = 0; i < a.KeyGetCount(); ++i) {
        const std::string what = "key " + std::to_string(i) + " at " + caseName(c);
        EXPECT_EQ(a.KeyGetTime(i).Get(), b.KeyGetTime(i).Get()) << what;
        EXPECT_EQ(a.KeyGetValue(i), b.KeyGetValue(i)) << what;
        EXPECT_EQ(a.KeyGetInterpolation(i), b.KeyGetInterpolation(i)) << what;
        // Constant keys carry no tangent in the file.
        if (a.KeyGetInterpolation(i) == FbxAnimCurveDef::eInterpolationConstant) {
            EXPECT_EQ(a.KeyGetConstantMode(i), b.KeyGetConstantMode(i)) << what;
        } else {
            // The mode expected is the one the target version can hold, not always the original's.
            EXPECT_EQ(writtenTangentMode(a.KeyGetTangentMode(i, true), c), b.KeyGetTangentMode(i, true)) << what;
        }
        // Slopes must stay the same even where the tangent mode was rewritten for an older file.
        EXPECT_EQ(a.KeyGetRightDerivative(i), b.KeyGetRightDerivative(i)) << what;
        EXPECT_EQ(a.KeyGetLeftDerivative(i), b.KeyGetLeftDerivative(i)) << what;
        EXPECT_EQ(a.KeyGetRightTangentWeight(i), b.KeyGetRightTangentWeight(i)) << what;
    }
    EXPECT_EQ(a.GetPreExtrapolation(), b.GetPreExtrapolation());
    EXPECT_EQ(a.GetPostExtrapolation(), b.GetPostExtrapolation());
    EXPECT_EQ(a.GetPostExtrapolationCount(), b.GetPostExtrapolationCount());
}

// Entries are matched by position, so nodes must return in the order they were added. Names have
// to agree and matrices are compared with a tolerance.
void expectSamePose(const FbxPose &a, const FbxPose &b)
{
    EXPECT_EQ(a.IsBindPose(), b.IsBindPose());
    ASSERT_EQ(a.GetCount(), b.GetCount()) << a.Name();
    for (int i = 0; i < a.GetCount(); ++i) {
        EXPECT_EQ(nameOf(a.GetNode(i)), nameOf(b.GetNode(i)));
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                expectNear(a.GetMatrix(i).Get(r, k), b.GetMatrix(i).Get(r, k), a.Name() + " entry " + nameOf(a.GetNode(i)));
    }
}

void expectSameSelection(const FbxSelectionNode &a, const FbxSelectionNode &b)
{
    EXPECT_EQ(nameOf(a.GetSelectionObject()), nameOf(b.GetSelectionObject()));
    EXPECT_EQ(a.mIsTheNodeInSet, b.mIsTheNodeInSet);
    // The three levels are vertex, edge and face; each index list must match in content and order.
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(a.mSubTypeSelectArray[level].Items(), b.mSubTypeSelectArray[level].Items()) << "level " << level;
}

// Pairs the objects of class T by position and calls each(original, copy). Counts must agree
// first, because the loop indexes both lists. Pass compareNames as false for kinds whose names
// need not survive; objects are still paired in order.
template <class T, class F>
void forPairs(const FbxScene &a, const FbxScene &b, const ExportCase &c, bool compareNames, F &&each)
{
    const auto as = objectsOf<T>(a);
    const auto bs = objectsOf<T>(b);
    ASSERT_EQ(as.size(), bs.size()) << T::ClassId.GetName() << " count at " << caseName(c);
    for (std::size_t i = 0; i < as.size(); ++i) {
        if (compareNames) {
            EXPECT_EQ(as[i]->Name(), bs[i]->Name()) << T::ClassId.GetName() << " " << i << " at " << caseName(c);
        }
        each(*as[i], *bs[i]);
    }
}

} // namespace

void expectSameScene(const FbxScene &a, const FbxScene &b, const ExportCase &c)
{
    // True for versions below 7200; it switches off the checks on blend shape channel names and on
    // what a shape weight's animation is attached to.
    const bool shapesInline = before7200(c);
    auto props = [&](const FbxObject &x, const FbxObject &y) { expectSameProperties(x, y, c); };
    expectSameProperties(a.GetGlobalSettings(), b.GetGlobalSettings(), c);

    // The root is the scene itself in the file; every other node must come back.
    const auto nodes = [](const FbxScene &s) {
        // Keeps the scene's own node order and includes nodes that are not under the root, so
        // loose nodes are counted too.
        std::vector<const FbxNode *> out;
        for (int i = 0; i < s.GetNodeCount(); ++i)
            if (s.GetNode(i) != s.GetRootNode())
                out.push_back(s.GetNode(i));
        return out;
    };
    const auto na = nodes(a), nb = nodes(b);
    ASSERT_EQ(na.size(), nb.size()) << caseName(c);
    for (std::size_t i = 0; i < na.size(); ++i) {
        // Fatal, since after a name mismatch the remaining pairs would compare unrelated nodes.
        ASSERT_EQ(na[i]->Name(), nb[i]->Name()) << caseName(c);
        expectSameNode(*na[i], *nb[i], a, b);
        expectSameProperties(*na[i], *nb[i], c);
    }

    forPairs<FbxMesh>(a, b, c, true, [&](const FbxMesh &x, const FbxMesh &y) {
        props(x, y);
        expectSameMesh(x, y, x.Name() + " at " + caseName(c));
    });
    forPairs<FbxNull>(a, b, c, true, props);
    forPairs<FbxSkeleton>(a, b, c, true, props);
    forPairs<FbxMarker>(a, b, c, true, props);
    forPairs<FbxCamera>(a, b, c, true, props);
    forPairs<FbxLight>(a, b, c, true, props);
    forPairs<FbxSurfaceMaterial>(a, b, c, true, props);
    forPairs<FbxFileTexture>(a, b, c, true, [&](const FbxFileTexture &x, const FbxFileTexture &y) {
        props(x, y);
        EXPECT_STREQ(x.GetFileName(), y.GetFileName());
        EXPECT_STREQ(x.GetRelativeFileName(), y.GetRelativeFileName());
        // Checks where the texture is plugged in, including the material property, so a texture
        // moved from one channel to another is noticed.
        EXPECT_EQ(destinationNames(x), destinationNames(y)) << x.Name();
    });
    forPairs<FbxLayeredTexture>(a, b, c, true, [&](const FbxLayeredTexture &x, const FbxLayeredTexture &y) {
        props(x, y);
        ASSERT_EQ(x.GetSrcObjectCount<FbxTexture>(), y.GetSrcObjectCount<FbxTexture>()) << x.Name();
        for (int i = 0; i < x.GetSrcObjectCount<FbxTexture>(); ++i) {
            FbxLayeredTexture::EBlendMode mx{}, my{};
            double ax = 0, ay = 0;
            // The getters return whether the layer has a stored value, so this fails if either
            // side lacks one.
            EXPECT_TRUE(x.GetTextureBlendMode(i, mx) && y.GetTextureBlendMode(i, my));
            EXPECT_TRUE(x.GetTextureAlpha(i, ax) && y.GetTextureAlpha(i, ay));
            EXPECT_EQ(mx, my) << x.Name() << " layer " << i;
            EXPECT_EQ(ax, ay) << x.Name() << " layer " << i;
            EXPECT_EQ(nameOf(x.GetSrcObject<FbxTexture>(i)), nameOf(y.GetSrcObject<FbxTexture>(i)));
        }
    });
    forPairs<FbxVideo>(a, b, c, true, [&](const FbxVideo &x, const FbxVideo &y) {
        // Compares the embedded bytes, zero bytes included; a video without content must stay
        // without it.
        EXPECT_EQ(x.GetContent(), y.GetContent()) << x.Name();
    });
    forPairs<FbxSkin>(a, b, c, true, [&](const FbxSkin &x, const FbxSkin &y) {
        EXPECT_EQ(x.GetSkinningType(), y.GetSkinningType());
        EXPECT_EQ(nameOf(x.GetGeometry()), nameOf(y.GetGeometry()));
    });
    forPairs<FbxCluster>(a, b, c, true, expectSameCluster);
    // Older files keep shapes inside their geometry, without deformer names.
    forPairs<FbxBlendShapeChannel>(a, b, c, !shapesInline, props);
    forPairs<FbxShape>(a, b, c, true, expectSameShape);
    forPairs<FbxPose>(a, b, c, true, expectSamePose);
    forPairs<FbxAnimStack>(a, b, c, true, props);
    forPairs<FbxAnimLayer>(a, b, c, true, props);
    forPairs<FbxAnimCurveNode>(a, b, c, true, [&](const FbxAnimCurveNode &x, const FbxAnimCurveNode &y) {
        props(x, y);
        // What it animates: the same property of an object of the same class.
        ASSERT_EQ(x.GetDstPropertyCount(), y.GetDstPropertyCount()) << x.Name();
        for (int i = 0; i < x.GetDstPropertyCount(); ++i) {
            // Before 7.2 a shape weight and a geometry property named after the shape are one.
            const auto shapeWeight = [](const FbxProperty &p) {
                return p.GetFbxObject()->Is<FbxMesh>() || p.GetFbxObject()->Is<FbxBlendShapeChannel>();
            };
            // The owner may be a mesh on one side and a channel on the other, so class and
            // property names are not compared. Both ends must be of those classes; otherwise the
            // usual checks apply.
            if (shapesInline && shapeWeight(x.GetDstProperty(i)) && shapeWeight(y.GetDstProperty(i)))
                continue;
            EXPECT_STREQ(x.GetDstProperty(i).GetName(), y.GetDstProperty(i).GetName()) << x.Name();
            EXPECT_STREQ(x.GetDstProperty(i).GetFbxObject()->GetClassId().GetName(),
                         y.GetDstProperty(i).GetFbxObject()->GetClassId().GetName());
        }
    });
    // Curves are matched by position only, and the lambda is there to pass on the export case for
    // its version.
    forPairs<FbxAnimCurve>(a, b, c, false, [&](const FbxAnimCurve &x, const FbxAnimCurve &y) { expectSameCurve(x, y, c); });
    forPairs<FbxSelectionSet>(a, b, c, true, props);
    forPairs<FbxSelectionNode>(a, b, c, false, expectSameSelection);

    // Compared by name, so two scenes without a current stack also agree.
    EXPECT_EQ(nameOf(a.GetCurrentAnimationStack()), nameOf(b.GetCurrentAnimationStack())) << caseName(c);
}

} // namespace fbx_test
