// World matrices of real hierarchies, against Assimp's node transforms.
#include <cmath>
#include <functional>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "orvo/scene/scene.hpp"

using namespace orvo::scene;

namespace {

// Euler angles of a rotation in the host's order XYZ (X applied first), from Assimp's
// column-vector matrix m = Rz * Ry * Rx.
Vec3 eulerXYZ(const aiMatrix3x3 &m)
{
    // For m = Rz * Ry * Rx the entry c1 is -sin(y). Rounding in the float matrix can push it just
    // past 1, where asin would return NaN, so it is clamped first.
    const double sy = std::clamp(-double(m.c1), -1.0, 1.0);
    const double y = std::asin(sy);
    // All four atan2 arguments carry a factor cos(y), which cancels out. Near y = ±90° that factor
    // vanishes and the quotients would be noise, hence the separate branch.
    if (std::abs(sy) < 0.9999999)
        return {std::atan2(m.c2, m.c3), y, std::atan2(m.b1, m.a1)};
    // With Z taken as 0 the matrix is Ry * Rx, whose second row is (0, cos x, -sin x), so X
    // follows from b3 and b2.
    return {std::atan2(-m.b3, m.b2), y, 0.0}; // gimbal lock: fold Z into X
}

// Builds one locator per node, its local transform as scale, rotation and translation items.
void addNode(Scene &scene, const aiNode &node, Item *parent, std::vector<std::pair<Item *, aiMatrix4x4>> &out,
             const aiMatrix4x4 &parentWorld)
{
    const ChannelAccess setup = scene.channels(Action::Setup);
    Item &item = scene.addItem("locator");
    item.setName(node.mName.C_Str());
    item.setParent(parent);
    aiVector3D scaling, position;
    aiQuaternion rotation;
    // A shear would fit none of the three parts and would show up as a mismatch in the world
    // comparison.
    node.mTransformation.Decompose(scaling, rotation, position);
    scene.setTransformVector(item, setup, TransformKind::Scale, {scaling.x, scaling.y, scaling.z});
    scene.setTransformVector(item, setup, TransformKind::Rotation, eulerXYZ(rotation.GetMatrix()));
    scene.setTransformVector(item, setup, TransformKind::Translation, {position.x, position.y, position.z});
    // Column vectors put the parent on the left. The product uses Assimp's untouched matrix, not
    // the decomposed parts, so the expectation stays independent of what was written to the scene.
    const aiMatrix4x4 world = parentWorld * node.mTransformation;
    // The item's address is kept while later nodes are added, so items must not move as the scene
    // grows.
    out.emplace_back(&item, world);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        addNode(scene, *node.mChildren[i], &item, out, world);
}

} // namespace

TEST(SceneWorldOracle, HierarchiesMatchAssimpsGlobalTransforms)
{
    const std::filesystem::path debian = ORVO_ASSIMP_MODELS;
    for (const std::filesystem::path &path :
         {ORVO_FIXTURE("blender/hierarchy.fbx"), ORVO_FIXTURE("blender/hierarchy_zup.fbx"),
          ORVO_FIXTURE("blender/hierarchy_units_scale_all_x2_5.fbx"), ORVO_FIXTURE("blender/armature_skin_static.fbx"),
          debian / "cubes_with_mirroring_and_pivot.fbx", debian / "spider.fbx"}) {
        const std::string name = path.filename().string();
        ORVO_REQUIRE_FIXTURE(path);
        Assimp::Importer importer;
        // With pivots preserved, Assimp would split one FBX node into a chain of helper nodes;
        // here each node carries a single combined transform.
        importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
        const aiScene *file = importer.ReadFile(path.string(), 0);
        ASSERT_NE(file, nullptr) << importer.GetErrorString();

        Scene scene;
        std::vector<std::pair<Item *, aiMatrix4x4>> nodes;
        addNode(scene, *file->mRootNode, nullptr, nodes, aiMatrix4x4());
        ASSERT_GT(nodes.size(), 2u) << name;
        for (const auto &[item, expected] : nodes) {
            // The host's rows are Assimp's columns.
            const Matrix4 world = scene.worldMatrix(*item, scene.channels(Action::Evaluated));
            // The indices are swapped between the two: a translation in expected[0..2][3] sits in
            // world.m[3][0..2]. The tolerance grows with the value, 1e-4 for an expected 0 and
            // about 0.0251 for 250.
            for (unsigned r = 0; r < 4; ++r)
                for (unsigned c = 0; c < 4; ++c)
                    EXPECT_NEAR(world.m[c][r], expected[r][c], 1e-4 * (1.0 + std::abs(expected[r][c])))
                        << name << " node " << item->name() << " [" << r << "][" << c << "]";
        }
    }
}
