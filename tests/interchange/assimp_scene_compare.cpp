// The host scene of a file compared with what Assimp reads from a file (the same one, or one
// the saver wrote from that scene).
#include "assimp_scene_compare.hpp"

#include <fixtures.hpp>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace assimp_compare;



double Length(const Vec3 &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Points are row vectors, so the matrix stands on the right and its translation is row 3. A w of 1
// adds that row in full, as positions need; a w of 0 drops it, as directions need.
Vec3 Apply(const Matrix4 &m, const Vec3 &p, double w)
{
    Vec3 out{};
    for (int c = 0; c < 3; ++c)
        out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + w * m.m[3][c];
    return out;
}

// A vector of length zero comes back unchanged, which keeps a division by zero and its NaNs out of
// the normal sums.
Vec3 Normalised(const Vec3 &v)
{
    const double n = Length(v);
    return n > 0 ? Vec3{v[0] / n, v[1] / n, v[2] / n} : v;
}

// --- What the host holds -------------------------------------------------------------------

// Paths of names from the top; a repeated path gets the number of its repeat, so that
// nodes of the same name are told apart in walk order.
std::string UniqueKey(const std::string &path, std::map<std::string, int> &seen)
{
    // The first visit creates the count at 0 and leaves the path bare; later ones append the
    // count. Three nodes at a/b become a/b, a/b#1 and a/b#2. The numbers match across the two
    // sides only if both walks meet the repeats in the same order.
    const int repeat = seen[path]++;
    return repeat ? path + "#" + std::to_string(repeat) : path;
}

} // namespace

namespace assimp_compare {

// Relies on a parent coming before its children in the item list: the parent's key is looked up
// among the items already passed. A child whose parent has no key yet, or was skipped by the
// filter, starts a path of its own at the top.
std::vector<std::pair<Item *, std::string>> HostNodePaths(Scene &model)
{
    std::vector<std::pair<Item *, std::string>> out;
    std::map<const Item *, std::string> keys;
    std::map<std::string, int> seen;
    for (const auto &owned : model.items()) {
        Item &item = *owned;
        // Leaving out the up-axis group here puts its children at the top level, and AssimpNodes
        // does the same on its side; the paths would not match if one of them kept it.
        if (!model.isA(item, "locator") || std::string(item.name()) == "FbxUpAxisConvert")
            continue;
        const auto parent = item.parent() ? keys.find(item.parent()) : keys.end();
        const std::string path = parent == keys.end() ? item.name() : parent->second + "/" + item.name();
        // The path is built on the parent's key, not its bare name, so a repeat number carries
        // down: child b of the second top node a gets a#1/b and stays apart from a/b.
        const std::string key = UniqueKey(path, seen);
        keys[&item] = key;
        out.emplace_back(&item, key);
    }
    return out;
}

} // namespace assimp_compare

namespace {

// Uses two poses. The node's matrix is taken in the edit state, while mesh corners and normals go
// through the matrix of cornerPose, so a caller can compare the points in another state than the
// nodes.
std::map<std::string, NodeSummary> HostNodes(Scene &model, orvo::scene::Action cornerPose)
{
    std::map<std::string, NodeSummary> nodes;
    const auto edit = model.channels(orvo::scene::Action::Edit);
    for (const auto &[itemPointer, key] : HostNodePaths(model)) {
        Item &item = *itemPointer;
        NodeSummary &node = nodes[key];
        node.world = model.worldMatrix(item, edit);
        // An instance borrows the polygons of its source but keeps its own world matrix, so its
        // corners land where the instance stands. Without a source, or with one that is no mesh,
        // the entry keeps its matrix and hasMesh stays unset.
        Item *source = model.isA(item, "meshInst") ? model.instanceSource(item) : &item;
        if (!source || !model.isA(*source, "mesh"))
            continue;
        const orvo::scene::Mesh &mesh = interchange_test::MeshOf(model, *source);
        node.hasMesh = true;
        MeshSummary &summary = node.mesh;
        summary.polygons = mesh.polygonCount();
        std::vector<uint32_t> uvMaps;
        // UINT32_MAX marks that no normal map was found. If a mesh has several, the last one is
        // used.
        uint32_t normalMap = UINT32_MAX;
        for (uint32_t m = 0; m < mesh.mapCount(); ++m) {
            if (mesh.map(m).type() == orvo::scene::fourCC("TXUV"))
                uvMaps.push_back(m);
            else if (mesh.map(m).type() == orvo::scene::fourCC("NORM"))
                normalMap = m;
        }
        // One slot for each UV map, in map order. A map without values keeps its slot at zero,
        // which the UV comparison in ExpectSameAsAssimp counts on.
        summary.uvSums.assign(uvMaps.size(), {0, 0});
        summary.hasNormals = normalMap != UINT32_MAX;
        const Matrix4 world = model.worldMatrix(item, model.channels(cornerPose));
        for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
            const auto points = mesh.polygonPoints(p);
            for (uint32_t k = 0; k < points.size(); ++k) {
                const auto &pos = mesh.position(points[k]);
                summary.AddCorner(Apply(world, {pos[0], pos[1], pos[2]}, 1.0));
                const uint32_t corner = mesh.firstCorner(p) + k;
                for (size_t j = 0; j < uvMaps.size(); ++j) {
                    // A null result means the map has no value at this corner; it then adds
                    // nothing to the sum.
                    if (const float *uv = mesh.map(uvMaps[j]).evaluate(corner, points[k])) {
                        summary.uvSums[j][0] += uv[0];
                        summary.uvSums[j][1] += uv[1];
                    }
                }
                const float *n = summary.hasNormals ? mesh.map(normalMap).evaluate(corner, points[k]) : nullptr;
                if (n) {
                    // Normalised after the matrix, because a scaled node would otherwise give its
                    // normals more or less weight in the sum. AddAssimpMesh also transforms first
                    // and normalises afterwards, so the two sums are built alike.
                    const Vec3 w = Normalised(Apply(world, {n[0], n[1], n[2]}, 0.0));
                    for (int i = 0; i < 3; ++i)
                        summary.normalSum[i] += w[i];
                }
            }
        }
        summary.Finish();
    }
    return nodes;
}

// --- What Assimp reads, brought to metres and Y up ----------------------------------------

struct AssimpFrame {
    // Metres in one file unit; the default is that of a unit scale factor of 1, a centimetre.
    double metres = 0.01;
    AxisCase axis = AxisCase::YUp;
};

// Whatever the metadata lacks keeps its starting value: Y up, positive sign, unit factor 1.
AssimpFrame FrameOf(const aiScene &scene)
{
    AssimpFrame frame;
    int32_t up = 1, upSign = 1;
    double unit = 1.0;
    if (scene.mMetaData) {
        scene.mMetaData->Get("UpAxis", up);
        scene.mMetaData->Get("UpAxisSign", upSign);
        // Assimp's Get fails when the stored type differs from the one asked for, so a factor
        // stored as a float needs a second try with a float.
        if (!scene.mMetaData->Get("UnitScaleFactor", unit)) {
            float f = 1.0f;
            if (scene.mMetaData->Get("UnitScaleFactor", f))
                unit = f;
        }
    }
    // The factor counts centimetres: 100 gives 1 metre a unit, 2.54 gives 0.0254.
    frame.metres = unit / 100.0;
    // Axis 1 is Y and 2 is Z. X up, or a negative sign on any axis, becomes Other, for which the
    // comparison leaves out matrices and normals and checks just the size and distance of the
    // points.
    frame.axis = up == 1 && upSign == 1 ? AxisCase::YUp : up == 2 && upSign == 1 ? AxisCase::ZUp : AxisCase::Other;
    return frame;
}

// Row form of an Assimp matrix, lengths in metres, the loader's up-axis turn applied.
Matrix4 HostForm(const aiMatrix4x4 &a, const AssimpFrame &frame)
{
    // Assimp stores its rows one after another and keeps the translation in the last column, cells
    // 3, 7 and 11. Reading cells[c * 4 + r] transposes this, so those three land in m[3][0],
    // m[3][1] and m[3][2], where the host has its translation.
    Matrix4 m;
    const ai_real *cells = &a.a1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = cells[c * 4 + r];
    // Only the translation is a length; the rotation and scale cells have no unit and must stay as
    // they are.
    for (int c = 0; c < 3; ++c)
        m.m[3][c] *= frame.metres;
    // With row vectors the rightmost matrix acts last, so the turn is applied after the node's
    // whole global transform.
    if (frame.axis == AxisCase::ZUp) {
        Matrix4 turn = Matrix4::identity();   // -90 degrees about X: (x, y, z) -> (x, z, -y)
        turn.m[1][1] = 0;
        turn.m[1][2] = -1;
        turn.m[2][1] = 1;
        turn.m[2][2] = 0;
        m = m * turn;
    }
    return m;
}

Vec3 Turned(const Vec3 &p, const AssimpFrame &frame)
{
    // The same turn as in HostForm, written out for a single vector; the two must stay in step, or
    // nodes and their mesh corners would be compared in different frames.
    return frame.axis == AxisCase::ZUp ? Vec3{p[0], p[2], -p[1]} : p;
}

// Adds to the summary instead of filling it anew, since Assimp splits a mesh by material and a
// node can hold several parts. The caller calls Finish once the last part is in.
void AddAssimpMesh(const aiMesh &mesh, const aiMatrix4x4 &global, const AssimpFrame &frame, MeshSummary &out)
{
    out.polygons += mesh.mNumFaces;
    unsigned uvSets = 0;
    // Sets are counted up to the first empty slot.
    while (uvSets < AI_MAX_NUMBER_OF_TEXTURECOORDS && mesh.mTextureCoords[uvSets])
        ++uvSets;
    // Parts of one node can differ in their number of UV sets, so the list only grows, and sums
    // from earlier parts are kept.
    if (out.uvSums.size() < uvSets)
        out.uvSums.resize(uvSets, {0, 0});
    out.hasNormals = out.hasNormals || mesh.mNormals;
    // The 3x3 part leaves the translation out, as w = 0 does on the host side.
    const aiMatrix3x3 rotation(global);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
        for (unsigned k = 0; k < mesh.mFaces[f].mNumIndices; ++k) {
            const unsigned v = mesh.mFaces[f].mIndices[k];
            const aiVector3D p = global * mesh.mVertices[v];
            out.AddCorner(Turned({p.x * frame.metres, p.y * frame.metres, p.z * frame.metres}, frame));
            for (unsigned j = 0; j < uvSets; ++j) {
                out.uvSums[j][0] += mesh.mTextureCoords[j][v].x;
                out.uvSums[j][1] += mesh.mTextureCoords[j][v].y;
            }
            if (mesh.mNormals) {
                const aiVector3D n = rotation * mesh.mNormals[v];
                // The turn keeps lengths, so normalising before it gives the same vector as
                // normalising after it.
                const Vec3 w = Turned(Normalised({n.x, n.y, n.z}), frame);
                for (int i = 0; i < 3; ++i)
                    out.normalSum[i] += w[i];
            }
        }
}

// Records the children of the given node, not the node itself, so Assimp's root gets no entry. The
// map of seen paths is shared by the whole walk, which goes parent first.
void AssimpNodes(const aiScene &scene, const aiNode &node, const aiMatrix4x4 &parent, const std::string *prefix,
                 const AssimpFrame &frame, std::map<std::string, int> &seen, std::map<std::string, NodeSummary> &out)
{
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        const aiNode &child = *node.mChildren[i];
        // Assimp uses column vectors, so the parent's matrix goes on the left, the reverse of the
        // host's order.
        const aiMatrix4x4 global = parent * child.mTransformation;
        // The loader's up-axis group, written back by the saver: left out as on the host side.
        if (std::strcmp(child.mName.C_Str(), "FbxUpAxisConvert") == 0) {
            // The group's matrix is still passed down and so counts in its children's positions;
            // the unchanged prefix lifts their paths by one level.
            AssimpNodes(scene, child, global, prefix, frame, seen, out);
            continue;
        }
        // A null prefix marks the top level, where the path is the bare name without a leading
        // slash.
        const std::string path =
            UniqueKey(prefix ? *prefix + "/" + child.mName.C_Str() : child.mName.C_Str(), seen);
        NodeSummary &summary = out[path];
        summary.world = HostForm(global, frame);
        for (unsigned m = 0; m < child.mNumMeshes; ++m) {
            summary.hasMesh = true;
            summary.skinned = summary.skinned || scene.mMeshes[child.mMeshes[m]]->mNumBones > 0;
            AddAssimpMesh(*scene.mMeshes[child.mMeshes[m]], global, frame, summary.mesh);
        }
        summary.mesh.Finish();
        // The address of the local path is good for the recursive call, which ends before the path
        // goes out of scope.
        AssimpNodes(scene, child, global, &path, frame, seen, out);
    }
}

} // namespace

namespace assimp_compare {

// With the error code, a root that is missing adds no files instead of throwing, and an error
// while advancing ends the walk of that root with the files found so far. The extension must be in
// lower case to match.
std::vector<fs::path> FbxFiles()
{
    std::vector<fs::path> files;
    for (const fs::path &root : {orvo_test::fixturesRoot(), fs::path(ORVO_ASSIMP_MODELS)}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".fbx" &&
                it->path().parent_path().filename() != "malformed" &&
                it->path().filename() != "large_mesh_1m_tris.fbx")
                files.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting keeps the order of the test parameters the
    // same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string FixtureTestName(const ::testing::TestParamInfo<fs::path> &info)
{
    // The folder goes in front so that equal file names in different folders give different test
    // names: blender/hierarchy.fbx becomes blender_hierarchy. Other characters turn into
    // underscores, as GoogleTest takes just letters, digits and underscores here.
    std::string name = info.param.parent_path().filename().string() + "_" + info.param.stem().string();
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::map<std::string, NodeSummary> HostNodeSummaries(Scene &model, orvo::scene::Action cornerPose)
{
    return HostNodes(model, cornerPose);
}

// An empty result means that Assimp reads the file; otherwise it is the message to show.
std::string AssimpRefuses(const fs::path &file)
{
    Assimp::Importer importer;
    const aiScene *read = importer.ReadFile(file.string(), 0);
    return read && read->mRootNode ? std::string() : "Assimp does not read " + file.string() + ": " + importer.GetErrorString();
}

// The returned text is filled only when Assimp cannot read the file. Differences are recorded as
// non-fatal test failures, so an empty result does not mean that the scenes agree.
std::string ExpectSameAsAssimp(const fs::path &file, Scene &host, const CompareOptions &options)
{
    Assimp::Importer importer;
    // Pivots folded into the node transforms, as one matrix per node is compared.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // The importer owns the scene it returns, so it has to live as long as the reference is used.
    const aiScene *reference = importer.ReadFile(file.string(), 0);
    if (!reference || !reference->mRootNode)
        return "Assimp does not read " + file.string() + ": " + importer.GetErrorString();
    const AssimpFrame frame = FrameOf(*reference);
    // Assimp ties a camera or light to its node by name, so these names pick out the nodes
    // compared by position alone.
    std::set<std::string> viewers;
    for (unsigned i = 0; i < reference->mNumCameras; ++i)
        viewers.insert(reference->mCameras[i]->mName.C_Str());
    for (unsigned i = 0; i < reference->mNumLights; ++i)
        viewers.insert(reference->mLights[i]->mName.C_Str());
    std::map<std::string, NodeSummary> expected;
    std::map<std::string, int> seen;
    AssimpNodes(*reference, *reference->mRootNode, aiMatrix4x4(), nullptr, frame, seen, expected);

    // Animated nodes (and what hangs below them) stand at their animation's value in the host's
    // edit state, not at the static pose Assimp gives: assimp_animation_test compares them.
    std::set<std::string> animated;
    for (unsigned a = 0; a < reference->mNumAnimations; ++a)
        for (unsigned c = 0; c < reference->mAnimations[a]->mNumChannels; ++c)
            animated.insert(reference->mAnimations[a]->mChannels[c]->mNodeName.C_Str());
    // Checks each name along the path, without its repeat number: for rig/arm#1/hand it looks up
    // rig, arm and hand, so an animated ancestor is enough. Animations know names, not paths, so a
    // node sharing its name with an animated one counts as moved too.
    auto movedByAnimation = [&animated](const std::string &path) {
        for (size_t begin = 0; begin <= path.size();) {
            const size_t end = std::min(path.find('/', begin), path.size());
            const std::string name = path.substr(begin, end - begin);
            if (animated.count(name.substr(0, name.find('#'))))
                return true;
            begin = end + 1;
        }
        return false;
    };

    // Assimp 5.2 misreads a coordinate written with 75 digits (see LongNumbersReadInFull).
    const bool misread = file.filename() == "cubes_with_outofrange_float.fbx";

    const std::map<std::string, NodeSummary> actual = HostNodes(host, options.cornerPose);

    // Cameras and lights are left out of both sides' lists where Assimp drops their nodes.
    for (const auto &[path, node] : expected)
        EXPECT_TRUE(actual.count(path)) << "missing node " << path;

    const double tolerance = 1e-4;
    for (const auto &[path, want] : expected) {
        const auto found = actual.find(path);
        if (found == actual.end())
            continue;
        const NodeSummary &got = found->second;
        // Single precision loses absolute accuracy far from the origin, so the tolerance of the
        // translation grows with the distance: at (300, 0, 100) the scale is 400 and the tolerance
        // 0.04. Nearer than 1 it stays at 1e-4.
        const double scale = std::max(1.0, std::fabs(want.world.m[3][0]) + std::fabs(want.world.m[3][1]) +
                                               std::fabs(want.world.m[3][2]));
        // Mesh nodes: the loader moves the points by the node's geometric transform, Assimp
        // folds it into the node, so their corners are compared instead. Cameras and lights:
        // the loader turns them from the file's viewing axis to the host's by a post-rotation,
        // so only their positions agree.
        const bool viewer = viewers.count(path.substr(path.rfind('/') + 1)) > 0 ||   // names repeat rarely
                            options.positionOnly.count(path) > 0;
        // For a viewer the loop starts at row 3, the translation, and passes over the rotation
        // rows.
        if (frame.axis != AxisCase::Other && !want.hasMesh && !movedByAnimation(path)) {
            for (int r = viewer ? 3 : 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got.world.m[r][c], want.world.m[r][c], tolerance * (r == 3 ? scale : 1.0))
                        << path << " world[" << r << "][" << c << "]";
        }
        EXPECT_EQ(got.hasMesh, want.hasMesh) << path;
        if (!want.hasMesh || !got.hasMesh)
            continue;
        // Copies, because sorting the UV sets must not change the summaries.
        MeshSummary a = got.mesh, b = want.mesh;
        if (options.uvSetsInAnyOrder) {
            std::sort(a.uvSums.begin(), a.uvSums.end());
            std::sort(b.uvSums.begin(), b.uvSums.end());
        }
        EXPECT_EQ(a.polygons, b.polygons) << path;
        EXPECT_EQ(a.corners, b.corners) << path;
        // The floor keeps the size above zero for a mesh whose points coincide. The limits follow
        // the size: an extent of 2 allows 2.01e-4 on the centroid and the box.
        const double size = std::max(1e-6, b.Extent());
        // Skinned points are moved to where the skin was bound when the mesh's node has moved
        // since; Assimp keeps them in the node's space.
        if (want.skinned || misread) {
        } else if (frame.axis != AxisCase::Other) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(a.centroid[i], b.centroid[i], 1e-4 * size + 1e-6) << path << " centroid " << i;
                EXPECT_NEAR(a.low[i], b.low[i], 1e-4 * size + 1e-6) << path << " low " << i;
                EXPECT_NEAR(a.high[i], b.high[i], 1e-4 * size + 1e-6) << path << " high " << i;
            }
        } else {
            // The turn between the two frames is not worked out for this axis case, so the check
            // uses the centroid's distance from the origin, which no turn about the origin
            // changes, and the extent.
            EXPECT_NEAR(Length(a.centroid), Length(b.centroid), 1e-4 * size + 1e-6) << path;
            EXPECT_NEAR(a.Extent(), b.Extent(), 1e-3 * size + 1e-6) << path;
        }
        // Assimp drops UV sets without values; the loader keeps a map for every UV element.
        EXPECT_GE(a.uvSums.size(), b.uvSums.size()) << path;
        // The shortfall is already recorded as a failure and the sets can no longer be paired, so
        // the normals of this node are passed over as well.
        if (a.uvSums.size() < b.uvSums.size())
            continue;
        // Host sets beyond those of Assimp must sum to zero, which is how a UV element without
        // values shows up. The tolerance grows with the number of terms: 24 corners allow 0.0025.
        for (size_t j = 0; j < a.uvSums.size(); ++j)
            for (int k = 0; k < 2; ++k)
                EXPECT_NEAR(a.uvSums[j][k], j < b.uvSums.size() ? b.uvSums[j][k] : 0.0,
                            1e-4 * static_cast<double>(b.corners) + 1e-4)
                    << path << " uv set " << j;
        // Skinned meshes are left out here as they are for the positions, and an unknown axis
        // gives no common frame for directions.
        if (a.hasNormals && b.hasNormals && frame.axis != AxisCase::Other && !want.skinned) {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(a.normalSum[i], b.normalSum[i], 1e-3 * static_cast<double>(b.corners) + 1e-3)
                    << path << " normal sum " << i;
        }
    }    return std::string();
}

} // namespace assimp_compare
