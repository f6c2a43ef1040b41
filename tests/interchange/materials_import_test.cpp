// Materials and textures of small scenes made in code: the material channels and their
// conversions, transparency under the import options, image maps with their clips and texture
// locators, layered textures, and texture files that are elsewhere or missing.
#include "material_scene.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using interchange_test::CountLogged;
using interchange_test::ImageMapsOf;
using interchange_test::MaterialOf;
using interchange_test::MaterialScene;
using interchange_test::ReadDouble;
using interchange_test::ReadInt;
using interchange_test::ReadString;
using interchange_test::SetColour;
using interchange_test::Written;
using orvo::scene::Item;

// A PNG header that says whether the image has alpha: all the host's image service reads.
void WritePng(const fs::path &path, bool alpha)
{
    // The parent may be a subfolder such as "maps" that is not there yet; a folder that exists
    // already is no error.
    fs::create_directories(path.parent_path());
    // Signature, then the IHDR chunk: length 13, an image of 1 by 1 pixels, bit depth 8, and
    // colour type 6 (RGB with alpha) or 2 (RGB). The array's remaining bytes are zero.
    const unsigned char bytes[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                     0,    0,   0,   1,   0,    0,    0,    1,    8, static_cast<unsigned char>(alpha ? 6 : 2)};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// Each test builds its file with MaterialScene, sets load options on the shared host if it needs
// them, and then loads. SharedHost gives the same host throughout one test, so the options still
// hold in Load and the log can be read afterwards.
class MaterialsImport : public interchange_test::FolderTest {
protected:
    // Writes the scene and loads it into a fresh host scene.
    orvo::scene::Scene &Load(MaterialScene &file, const char *name = "scene.fbx")
    {
        // Files go into the test's own folder, so relative texture names can be resolved against
        // images that WritePng puts there.
        const fs::path path = dir_ / name;
        file.Write(path);
        scene_ = std::make_unique<orvo::HostScene>();
        interchange_test::LoadScene(interchange_test::SharedHost(), *scene_, path, {});
        return scene_->model();
    }

    // Owns what Load returned: the model reference and all item pointers taken from it end with
    // the next Load or with the fixture.
    std::unique_ptr<orvo::HostScene> scene_;
};

// Alpha carries a distinct value for nearly each property, so a mix-up of channels shows; the
// other three materials cover the edge cases of roughness and naming.
TEST_F(MaterialsImport, MaterialsAreMadeLastToFirstWithTheirChannels)
{
    MaterialScene file;
    fbx::FbxNode *quad = file.AddQuad("Quad");
    fbx::FbxSurfacePhong *alpha = file.AddMaterial(quad, "Alpha");
    SetColour(alpha, "DiffuseColor", 0.1, 0.2, 0.3);
    alpha->FindProperty("DiffuseFactor").Set(0.5);
    SetColour(alpha, "SpecularColor", 0.4, 0.5, 0.6);
    alpha->FindProperty("SpecularFactor").Set(0.7);
    SetColour(alpha, "EmissiveColor", 1.0, 0.5, 0.0);
    // A factor above 1 on purpose: it is expected as a radiance of 2.0, not clamped to 1.
    alpha->FindProperty("EmissiveFactor").Set(2.0);
    SetColour(alpha, "ReflectionColor", 0.3, 0.3, 0.9);
    alpha->FindProperty("ReflectionFactor").Set(0.25);
    alpha->FindProperty("ShininessExponent").Set(16.0);
    // A property of the file's own, beside those a phong material brings along. The flag marks it
    // as user defined, and its name is expected unchanged as the channel name.
    fbx::FbxProperty user = fbx::FbxProperty::Create(alpha, fbx::FbxDoubleDT, "FBX_gloss");
    user.ModifyFlag(fbx::FbxPropertyFlags::eUserDefined, true);
    user.Set(0.375);
    file.AddMaterial(quad, "Beta")->FindProperty("ShininessExponent").Set(4.0);
    file.AddMaterial(quad, "Gamma")->FindProperty("ShininessExponent").Set(0.0);
    // A material without a name still needs a tag for its mask; the list below expects "Material".
    file.AddMaterial(quad, "");
    orvo::scene::Scene &model = Load(file);

    // Masks follow the reverse of the file's material order.
    std::vector<std::string> masks;
    for (const auto &item : model.items())
        if (model.isA(*item, "mask"))
            masks.push_back(ReadString(model, *item, "ptag"));
    // The materials were added as Alpha, Beta, Gamma and the nameless one, so the nameless one
    // comes first here.
    EXPECT_EQ(masks, (std::vector<std::string>{"Material", "Gamma", "Beta", "Alpha"}));

    const Item *a = MaterialOf(model, "Alpha");
    ASSERT_NE(a, nullptr);
    // Colours are read one component at a time. The shininess exponent 16 is expected as a
    // roughness of 0.8.
    const std::vector<std::pair<const char *, double>> want = {
        {"diffCol.R", 0.1}, {"diffCol.G", 0.2}, {"diffCol.B", 0.3}, {"diffAmt", 0.5},  {"specCol.R", 0.4},
        {"specCol.B", 0.6}, {"specAmt", 0.7},   {"lumiCol.R", 1.0}, {"lumiCol.G", 0.5}, {"radiance", 2.0},
        {"reflCol.B", 0.9}, {"reflAmt", 0.25},  {"rough", 0.8},     {"dblSided", 0.0}};
    for (const auto &[channel, value] : want)
        EXPECT_NEAR(ReadDouble(model, *a, channel), value, 1e-6) << channel;
    // User properties of the material become channels of its host material.
    std::uint32_t gloss = 0;
    // Asserted first, because reading the value needs a channel that exists.
    ASSERT_TRUE(a->findChannel("FBX_gloss", gloss));
    EXPECT_NEAR(ReadDouble(model, *a, "FBX_gloss"), 0.375, 1e-9);
    // Roughness from the specular exponent: 4 is the roughest exponent, 0 counts as rough.
    EXPECT_NEAR(ReadDouble(model, *MaterialOf(model, "Beta"), "rough"), 1.0, 1e-9);
    // An exponent of 0 gives the same full roughness as 4, so the result stays within 1 at the low
    // end.
    EXPECT_NEAR(ReadDouble(model, *MaterialOf(model, "Gamma"), "rough"), 1.0, 1e-9);
}

TEST_F(MaterialsImport, MaterialsCanBeLeftOut)
{
    MaterialScene file;
    fbx::FbxSurfacePhong *red = file.AddMaterial(file.AddQuad("Quad"), "Red");
    // The texture is there so that image maps and locators would be made too if materials were not
    // skipped.
    red->FindProperty("DiffuseColor").ConnectSrcObject(file.AddTexture("paint", "paint.png"));
    LoadOptions options;
    options.loadMaterials = false;
    // Options must be on the host before Load, which uses the same host.
    interchange_test::UseLoadOptions(interchange_test::SharedHost(), options);
    const orvo::scene::Scene &model = Load(file);

    // These are the item types that materials and their textures bring into a scene, the texture
    // group included; none may be left.
    for (const auto &item : model.items())
        for (const char *type : {"mask", "advancedMaterial", "imageMap", "txtrLocator", "groupLocator"})
            EXPECT_FALSE(model.isA(*item, type)) << type;
    // CountLogged takes no starting entry, so an exact count relies on the host being made afresh
    // for this test.
    EXPECT_EQ(CountLogged(interchange_test::SharedHost(), "io-status", "Skipped loading materials by user preference"), 1);
}

// The animation stage finds each material's host material: curves on its properties become
// envelopes of the material's channels.
TEST_F(MaterialsImport, MaterialCurvesReachTheHostMaterial)
{
    MaterialScene file;
    fbx::FbxSurfacePhong *glow = file.AddMaterial(file.AddQuad("Quad"), "Glow");
    auto *stack = fbx::FbxAnimStack::Create(file.scene, "Take 001");
    // The take lasts one second, from time 0 to the time of the second key.
    stack->SetLocalTimeSpan(fbx::FbxTimeSpan(fbx::FbxTime(0), fbx::FbxTime(fbx::FbxTime::kTicksPerSecond)));
    auto *layer = fbx::FbxAnimLayer::Create(file.scene, "Layer 001");
    stack->AddMember(layer);
    // The property has no curve yet; `true` asks for one to be made on this layer.
    fbx::FbxAnimCurve *curve = glow->FindProperty("DiffuseFactor").GetCurve(layer, true);
    curve->KeyModifyBegin();
    // KeyAdd gives the index of the new key, which KeySet then fills with its time, value and
    // interpolation.
    curve->KeySet(curve->KeyAdd(fbx::FbxTime(0)), fbx::FbxTime(0), 0.25f, fbx::FbxAnimCurveDef::eInterpolationLinear);
    const fbx::FbxTime second(fbx::FbxTime::kTicksPerSecond);
    curve->KeySet(curve->KeyAdd(second), second, 0.75f, fbx::FbxAnimCurveDef::eInterpolationLinear);
    curve->KeyModifyEnd();
    file.scene->SetCurrentAnimationStack(stack);
    const orvo::scene::Scene &model = Load(file);

    const Item *material = MaterialOf(model, "Glow");
    ASSERT_NE(material, nullptr);
    std::uint32_t amount = 0;
    ASSERT_TRUE(material->findChannel("diffAmt", amount));
    // DiffuseFactor maps to diffAmt, so its curve must show up as the envelope of that channel.
    // Only its presence is checked, not the keys.
    EXPECT_NE(material->slot(amount).envelope, nullptr);
}

// The file is written once and loaded under each pair of options, so differences in the results
// come from the options alone.
TEST_F(MaterialsImport, TransparencyFollowsTheImportOptions)
{
    MaterialScene file;
    fbx::FbxNode *quad = file.AddQuad("Quad");
    std::vector<fbx::FbxSurfacePhong *> materials;
    for (const char *name : {"Grey", "Tinted", "Clear"}) {
        fbx::FbxSurfacePhong *material = file.AddMaterial(quad, name);
        // Factor and colour differ, 0.25 against 0.5, so the amount tells which of the two it was
        // taken from.
        material->FindProperty("TransparencyFactor").Set(std::string(name) == "Clear" ? 0.0 : 0.25);
        SetColour(material, "TransparentColor", 0.5, 0.5, 0.5);
        materials.push_back(material);
    }
    WritePng(dir_ / "tint.png", false);
    // Index 1 is "Tinted". The image exists, so the case is about the tint and not about a missing
    // file.
    materials[1]->FindProperty("TransparentColor").ConnectSrcObject(file.AddTexture("tint", "tint.png"));
    // A material with a factor and no colour.
    auto *bare = fbx::FbxSurfaceMaterial::Create(file.manager, "FactorOnly");
    // This is the plain material class, not phong, so the factor is created by hand and no colour
    // property is added.
    fbx::FbxProperty::Create(bare, fbx::FbxDoubleDT, "TransparencyFactor").Set(0.25);
    quad->AddMaterial(bare);
    const fs::path path = dir_ / "transparency.fbx";
    file.Write(path);

    struct Case {
        bool colourAsAmount, invert;
        double grey, clear;   // tranAmt of "Grey" and "Clear"
    };
    // Worked through for "Grey": the factor gives 0.25, the colour 0.5, the inverted factor 1 -
    // 0.25 = 0.75, and the inverted colour 1 - 0.5 = 0.5. "Clear" has the factor 0 and the same
    // colour, hence 0, 0.5, 1 and 0.5.
    for (const Case &c : {Case{false, false, 0.25, 0.0}, Case{true, false, 0.5, 0.5}, Case{false, true, 0.75, 1.0},
                          Case{true, true, 0.5, 0.5}}) {
        SCOPED_TRACE(testing::Message() << "colour as amount " << c.colourAsAmount << ", invert " << c.invert);
        // Made new in each round, so a flag set for one case does not carry over to the next.
        LoadOptions options;
        options.useMatTranColAsTranAmt = c.colourAsAmount;
        options.invertMatTranAmt = c.invert;
        interchange_test::UseLoadOptions(interchange_test::SharedHost(), options);
        orvo::HostScene scene;
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, path, {});
        const orvo::scene::Scene &model = scene.model();

        const Item *grey = MaterialOf(model, "Grey");
        ASSERT_NE(grey, nullptr);
        EXPECT_NEAR(ReadDouble(model, *grey, "tranAmt"), c.grey, 1e-9);
        // The tint is the file's colour in each of the four cases, even where that colour also
        // served as the amount or the amount was inverted.
        EXPECT_NEAR(ReadDouble(model, *grey, "tranCol.G"), 0.5, 1e-9);
        // A texture on the colour leaves the tint to the texture.
        const Item *textured = MaterialOf(model, "Tinted");
        EXPECT_NEAR(ReadDouble(model, *textured, "tranAmt"), c.grey, 1e-9);
        // The value alone could not tell a channel the loader wrote from one left at its default,
        // so both are checked.
        EXPECT_TRUE(Written(*textured, "tranCol.R"));
        EXPECT_NEAR(ReadDouble(model, *textured, "tranCol.R"), 1.0, 1e-9);
        // A clear material gets no tint.
        const Item *clear = MaterialOf(model, "Clear");
        EXPECT_NEAR(ReadDouble(model, *clear, "tranAmt"), c.clear, 1e-9);
        // What counts is the final amount, not the file's factor: only the first case ends at 0
        // and leaves the tint unwritten. In the other three the options make the material
        // transparent, and the tint is written.
        EXPECT_EQ(Written(*clear, "tranCol.R"), c.clear != 0.0);
        const Item *bareItem = MaterialOf(model, "FactorOnly");
        ASSERT_NE(bareItem, nullptr);
        // The factor of 0.25 is not used by itself: without a colour neither the amount nor the
        // tint is written.
        EXPECT_FALSE(Written(*bareItem, "tranAmt"));
        EXPECT_FALSE(Written(*bareItem, "tranCol.R"));
    }
}

TEST_F(MaterialsImport, TexturesBecomeImageMapsWithClipsAndLocators)
{
    // The image is only in "maps", not beside the FBX file, so the bare name "wood.png" used below
    // can be found only through the folder of an earlier texture.
    WritePng(dir_ / "maps" / "wood.png", false);
    MaterialScene file;
    fbx::FbxNode *quad = file.AddQuad("Quad", "UVMain");
    fbx::FbxSurfacePhong *wood = file.AddMaterial(quad, "Wood");

    // The first texture has the full path. It must be resolved before the others, since its folder
    // is where their relative names are found.
    fbx::FbxFileTexture *grain = file.AddTexture("grain", (dir_ / "maps" / "wood.png").string());
    grain->SetMappingType(fbx::FbxTexture::eUV);
    grain->FindProperty("UVSet").Set(fbx::FbxString(""));
    // U clamps and V repeats, two different modes, so that swapped axes would show: tileU is
    // expected as 0 and tileV as 1.
    grain->SetWrapMode(fbx::FbxTexture::eClamp, fbx::FbxTexture::eRepeat);
    grain->SetBlendMode(fbx::FbxTexture::eModulate);
    grain->SetDefaultAlpha(0.5);
    grain->SetTranslation(0.5, 0.25);
    grain->SetScale(2, 3);
    grain->SetRotation(0, 0, 90);
    wood->FindProperty("DiffuseColor").ConnectSrcObject(grain);
    // A second texture connected straight to one property gives no image map; several textures on
    // one property need a layered texture.
    wood->FindProperty("DiffuseColor").ConnectSrcObject(file.AddTexture("ignored", "second.png"));

    fbx::FbxFileTexture *sphere = file.AddTexture("sphere", "wood.png");
    sphere->SetMappingType(fbx::FbxTexture::eSpherical);
    wood->FindProperty("SpecularColor").ConnectSrcObject(sphere);
    fbx::FbxFileTexture *cylinder = file.AddTexture("cylinder", "wood.png");
    cylinder->SetMappingType(fbx::FbxTexture::eCylindrical);
    wood->FindProperty("SpecularFactor").ConnectSrcObject(cylinder);
    wood->FindProperty("Bump").ConnectSrcObject(file.AddTexture("bumps", "wood.png"));

    // Layer numbers follow the order of the connections: 0 is "under" and 1 is "over", and the
    // blend modes are set by these numbers.
    auto *layers = fbx::FbxLayeredTexture::Create(file.scene, "layers");
    layers->ConnectSrcObject(file.AddTexture("under", "wood.png"));
    layers->ConnectSrcObject(file.AddTexture("over", "wood.png"));
    layers->SetTextureBlendMode(0, fbx::FbxLayeredTexture::eAdditive);
    layers->SetTextureBlendMode(1, fbx::FbxLayeredTexture::eDissolve);
    wood->FindProperty("ReflectionColor").ConnectSrcObject(layers);
    const orvo::scene::Scene &model = Load(file);

    // One image map per property but for layered textures, in the order of the property table.
    const std::vector<Item *> maps = ImageMapsOf(model, "Wood");
    std::vector<std::string> effects;
    for (const Item *map : maps)
        effects.push_back(ReadString(model, *map, "effect"));
    // Bump was connected before ReflectionColor and still comes last, so the order is not that of
    // the connections. The two reflColor entries are the two layers.
    EXPECT_EQ(effects, (std::vector<std::string>{"diffColor", "specColor", "specAmount", "reflColor", "reflColor", "bump"}));
    // Asserted because the checks below index the list up to 5.
    ASSERT_EQ(maps.size(), 6u);

    // The first diffuse texture, relative names found beside the FBX file's earlier texture.
    const Item &diffuse = *maps[0];
    EXPECT_EQ(fs::path(model.imageName(diffuse)), dir_ / "maps" / "wood.png");
    // The texture's own blend mode, eModulate, is expected as host code 6, and its default alpha
    // becomes the opacity.
    EXPECT_EQ(ReadInt(model, diffuse, "blend"), 6);
    EXPECT_EQ(ReadInt(model, diffuse, "aa"), 0);
    EXPECT_NEAR(ReadDouble(model, diffuse, "opacity"), 0.5, 1e-9);
    const Item *locator = model.textureLocator(diffuse);
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(ReadInt(model, *locator, "projType"), 6);
    EXPECT_EQ(ReadString(model, *locator, "uvMap"), "UVMain");   // the empty set name: the mesh's first
    EXPECT_EQ(ReadInt(model, *locator, "tileU"), 0);
    EXPECT_EQ(ReadInt(model, *locator, "tileV"), 1);
    // The scale 2, 3 goes to the wrap channels and the translation 0.5, 0.25 to m02 and m12. The
    // rotation of 90 degrees about Z has cosine 0 and sine 1, which gives the rows 0, -1 and 1, 0.
    const std::vector<std::pair<const char *, double>> uvTransform = {
        {"wrapU", 2}, {"wrapV", 3}, {"m02", 0.5}, {"m12", 0.25}, {"m00", 0}, {"m01", -1}, {"m10", 1}, {"m11", 0}};
    for (const auto &[channel, value] : uvTransform)
        EXPECT_NEAR(ReadDouble(model, *locator, channel), value, 1e-9) << channel;

    // Spherical and cylindrical swap their host numbers.
    EXPECT_EQ(ReadInt(model, *model.textureLocator(*maps[1]), "projType"), 3);
    EXPECT_EQ(ReadInt(model, *model.textureLocator(*maps[2]), "projType"), 2);
    // Layers carry their own blend modes; a mode without a host code blends normally.
    EXPECT_EQ(ReadInt(model, *maps[3], "blend"), 1);
    // eDissolve is the mode without a host code: the layer is kept with blend 0, and the log tells
    // of it once.
    EXPECT_EQ(ReadInt(model, *maps[4], "blend"), 0);
    EXPECT_EQ(CountLogged(interchange_test::SharedHost(), "io-status", "FbxLayeredTexture blend mode not supported:6"), 1);
    // Data images are not colour managed.
    EXPECT_EQ(ReadString(model, *model.textureImage(*maps[5]), "colorspace"), "(none)");
    EXPECT_EQ(ReadString(model, *model.textureImage(diffuse), "colorspace"), "");

    // Every texture locator sits under the one group the first texture made.
    std::vector<const Item *> groups;
    for (const auto &item : model.items())
        if (model.isA(*item, "groupLocator"))
            groups.push_back(item.get());
    // Asserted before groups[0] is used as the expected parent of all six locators.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_STREQ(groups[0]->name(), "TextureGroup");
    for (const Item *map : maps)
        EXPECT_EQ(model.textureLocator(*map)->parent(), groups[0]);
}

// Merging into a scene that has a "TextureGroup" puts the new texture locators under it.
TEST_F(MaterialsImport, MergingReusesTheScenesTextureGroup)
{
    MaterialScene file;
    fbx::FbxSurfacePhong *red = file.AddMaterial(file.AddQuad("Quad"), "Red");
    red->FindProperty("DiffuseColor").ConnectSrcObject(file.AddTexture("paint", "paint.png"));
    const fs::path path = dir_ / "merge.fbx";
    file.Write(path);
    LoadOptions options;
    // The option matters for the second load, which meets a scene that already holds a group from
    // the first.
    options.mergeWithExistingItems = true;
    interchange_test::UseLoadOptions(interchange_test::SharedHost(), options);
    orvo::HostScene scene;
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, path, {});
    // The same file again into the same scene, on purpose: the first load makes the group and the
    // second has to find it.
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, path, {});

    const orvo::scene::Scene &model = scene.model();
    std::vector<const Item *> groups, locators;
    for (const auto &item : model.items()) {
        if (model.isA(*item, "groupLocator"))
            groups.push_back(item.get());
        if (model.isA(*item, "txtrLocator"))
            locators.push_back(item.get());
    }
    ASSERT_EQ(groups.size(), 1u);
    // One texture per load gives two locators: the group is reused, while the texture's own
    // locator is made again.
    ASSERT_EQ(locators.size(), 2u);
    for (const Item *locator : locators)
        EXPECT_EQ(locator->parent(), groups[0]);
}

TEST_F(MaterialsImport, TextureFilesAreFoundBesideTheSceneOrWarnedAbout)
{
    WritePng(dir_ / "maps" / "moved.png", false);
    WritePng(dir_ / "maps" / "neighbour.png", false);
    MaterialScene file;
    fbx::FbxSurfacePhong *material = file.AddMaterial(file.AddQuad("Quad"), "Paths");
    // Written on another machine: the stored name is absolute, the relative one still holds.
    fbx::FbxFileTexture *moved = file.AddTexture("moved", "/nowhere/project/maps/moved.png");
    // The relative name is resolved against the folder of the FBX file, which is dir_, and so
    // leads to maps/moved.png.
    moved->SetRelativeFileName("maps/moved.png");
    material->FindProperty("DiffuseColor").ConnectSrcObject(moved);
    // Only the file name fits: found in the folder of the texture before.
    material->FindProperty("SpecularColor")
        .ConnectSrcObject(file.AddTexture("neighbour", "C:\\art\\textures\\neighbour.png"));
    material->FindProperty("Bump").ConnectSrcObject(file.AddTexture("lost", "/nowhere/lost.png"));
    // An empty file name cannot be found anywhere, which makes this the second "not found" warning
    // beside "lost".
    material->FindProperty("NormalMap").ConnectSrcObject(file.AddTexture("nameless", ""));
    const orvo::scene::Scene &model = Load(file);

    const std::vector<Item *> maps = ImageMapsOf(model, "Paths");
    // A texture whose file is missing still gets its image map, so all four are here, in the order
    // diffuse, specular, bump, normal.
    ASSERT_EQ(maps.size(), 4u);
    EXPECT_EQ(fs::path(model.imageName(*maps[0])), dir_ / "maps" / "moved.png");
    // The stored name has a drive letter and backslashes, which are no separators for POSIX paths;
    // the file name still has to be cut out of it to be found in "maps".
    EXPECT_EQ(fs::path(model.imageName(*maps[1])), dir_ / "maps" / "neighbour.png");
    // A missing file is a warning and the clip takes the last place looked at; the load goes on.
    const std::string lost = (dir_ / "maps" / "lost.png").string();
    // Only the file name of "/nowhere/lost.png" is kept, joined to the folder in which the texture
    // before it was found.
    EXPECT_EQ(model.imageName(*maps[2]), lost);
    const orvo::Host &host = interchange_test::SharedHost();
    EXPECT_EQ(CountLogged(host, "logsys", "Texture file not found: " + lost), 1);
    // One for "lost" and one for "nameless".
    EXPECT_EQ(CountLogged(host, "logsys", "Texture file not found: "), 2);
    // No name at all: the host makes no clip, and the items are named after the texture.
    EXPECT_EQ(CountLogged(host, "logsys", "Failed to load image:"), 1);
    // The summary adds up the two missing files as warnings and the one failed image as an error.
    EXPECT_EQ(CountLogged(host, "logsys", "There are 2 warnings and 1 errors"), 1);
    // The image map and its locator exist without an image, so code that walks the maps has to
    // expect null here.
    EXPECT_EQ(model.textureImage(*maps[3]), nullptr);
    EXPECT_STREQ(maps[3]->name(), "nameless (Image)");
    ASSERT_NE(model.textureLocator(*maps[3]), nullptr);
    // Names build on each other: "nameless" becomes "nameless (Image)" for the map, and the
    // locator appends " (Texture)" to that.
    EXPECT_STREQ(model.textureLocator(*maps[3])->name(), "nameless (Image) (Texture)");
}

// Three conditions must meet for the RGBA effect: the option is on, the image has alpha, and the
// texture drives the diffuse colour. The bump map fails the last one and the opaque image the
// second.
TEST_F(MaterialsImport, DiffuseImagesWithAlphaTakeTheRgbaEffectWhenAsked)
{
    WritePng(dir_ / "alpha.png", true);
    WritePng(dir_ / "opaque.png", false);
    MaterialScene file;
    fbx::FbxNode *quad = file.AddQuad("Quad");
    fbx::FbxSurfacePhong *cutout = file.AddMaterial(quad, "Cutout");
    cutout->FindProperty("DiffuseColor").ConnectSrcObject(file.AddTexture("leaves", "alpha.png"));
    // The same image as the diffuse texture, so only the property it is connected to can make the
    // difference.
    cutout->FindProperty("Bump").ConnectSrcObject(file.AddTexture("veins", "alpha.png"));
    file.AddMaterial(quad, "Solid")->FindProperty("DiffuseColor").ConnectSrcObject(file.AddTexture("bark", "opaque.png"));
    const fs::path path = dir_ / "alpha.fbx";
    file.Write(path);

    for (const bool change : {false, true}) {
        SCOPED_TRACE(change);
        LoadOptions options;
        options.changeTextureEffect = change;
        interchange_test::UseLoadOptions(interchange_test::SharedHost(), options);
        orvo::HostScene scene;
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, path, {});
        const orvo::scene::Scene &model = scene.model();
        const std::vector<Item *> cutoutMaps = ImageMapsOf(model, "Cutout");
        ASSERT_EQ(cutoutMaps.size(), 2u);
        // The one map that changes with the option; the other two expect the same effect in both
        // rounds.
        EXPECT_EQ(ReadString(model, *cutoutMaps[0], "effect"), change ? "RGBA" : "diffColor");
        EXPECT_EQ(ReadString(model, *cutoutMaps[1], "effect"), "bump");
        const std::vector<Item *> solidMaps = ImageMapsOf(model, "Solid");
        ASSERT_EQ(solidMaps.size(), 1u);
        EXPECT_EQ(ReadString(model, *solidMaps[0], "effect"), "diffColor");
    }
}

// Connections a reader must not trust: a layer that is no texture, layered textures inside
// each other. Each is a warning; the textures around them still load.
// One texture used in several layers, each with its own blend mode: every layer comes in.
TEST_F(MaterialsImport, ALayeredTextureKeepsEachUseOfOneTexture)
{
    WritePng(dir_ / "maps" / "wood.png", false);
    MaterialScene file;
    fbx::FbxNode *quad = file.AddQuad("Quad", "UVMain");
    fbx::FbxSurfacePhong *wood = file.AddMaterial(quad, "Wood");
    fbx::FbxFileTexture *grain = file.AddTexture("grain", (dir_ / "maps" / "wood.png").string());
    auto *layers = fbx::FbxLayeredTexture::Create(file.scene, "layers");
    // The same texture object is connected three times. Each connection has to count as a layer of
    // its own; a list that dropped duplicates would leave one map instead of three.
    for (int i = 0; i < 3; ++i)
        layers->ConnectSrcObject(grain);
    // The middle layer differs from its neighbours, so the expected codes 0, 1, 0 show that each
    // mode stays with its layer.
    layers->SetTextureBlendMode(0, fbx::FbxLayeredTexture::eTranslucent);
    layers->SetTextureBlendMode(1, fbx::FbxLayeredTexture::eAdditive);
    layers->SetTextureBlendMode(2, fbx::FbxLayeredTexture::eTranslucent);
    wood->FindProperty("DiffuseColor").ConnectSrcObject(layers);
    const orvo::scene::Scene &model = Load(file);

    const std::vector<Item *> maps = ImageMapsOf(model, "Wood");
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(ReadInt(model, *maps[0], "blend"), 0);
    EXPECT_EQ(ReadInt(model, *maps[1], "blend"), 1);
    EXPECT_EQ(ReadInt(model, *maps[2], "blend"), 0);
}

TEST_F(MaterialsImport, BrokenLayeredTexturesAreWarnedAboutAndSkipped)
{
    WritePng(dir_ / "ok.png", false);
    MaterialScene file;
    fbx::FbxSurfacePhong *material = file.AddMaterial(file.AddQuad("Quad"), "Layers");
    auto *odd = fbx::FbxLayeredTexture::Create(file.scene, "odd");
    // A video is no texture, yet it can be connected as layer 0; the warning names the layered
    // texture and this layer number.
    odd->ConnectSrcObject(fbx::FbxVideo::Create(file.scene, "clip"));
    odd->ConnectSrcObject(file.AddTexture("kept", "ok.png"));
    material->FindProperty("DiffuseColor").ConnectSrcObject(odd);
    auto *looped = fbx::FbxLayeredTexture::Create(file.scene, "looped");
    looped->ConnectSrcObject(file.AddTexture("inner", "ok.png"));
    auto *back = fbx::FbxLayeredTexture::Create(file.scene, "back");
    looped->ConnectSrcObject(back);
    // This closes the circle: looped holds back, and back holds looped. A reader that followed the
    // layers without noticing would never come to an end.
    back->ConnectSrcObject(looped);
    material->FindProperty("SpecularColor").ConnectSrcObject(looped);
    const orvo::scene::Scene &model = Load(file);

    const orvo::Host &host = interchange_test::SharedHost();
    EXPECT_EQ(CountLogged(host, "logsys", "Failed to obtain texture for layered texture odd at layer:0"), 1);
    // One warning for the whole circle, naming the layered texture at which it was entered.
    EXPECT_EQ(CountLogged(host, "logsys", "Layered texture looped contains itself"), 1);
    std::vector<std::string> effects;
    for (const Item *map : ImageMapsOf(model, "Layers"))
        effects.push_back(ReadString(model, *map, "effect"));
    // The one map left is "inner", which stands before the circle in its layered texture. No map
    // comes from the diffuse property, whose layered texture starts with the video.
    EXPECT_EQ(effects, std::vector<std::string>{"specColor"});
}

} // namespace

// Each polygon's material tag, in polygon order, for meshes in mixed runs and one for all.
TEST_F(MaterialsImport, EveryPolygonIsTaggedWithItsOwnMaterial)
{
    MaterialScene file;
    // The empty name leaves out the UV set, which this test does not need.
    fbx::FbxNode *mixed = file.AddQuad("Mixed", "");
    file.AddMaterial(mixed, "Alpha");
    file.AddMaterial(mixed, "Beta");
    fbx::FbxMesh *mesh = mixed->GetMesh();
    // Nine triangles join the quad, which is polygon 0, for ten in all. The corners wrap round the
    // four control points: p = 3 gives 3, 0, 1.
    for (int p = 1; p < 10; ++p) {
        mesh->BeginPolygon();
        for (int v = 0; v < 3; ++v)
            mesh->AddPolygon((p + v) % 4);
        mesh->EndPolygon();
    }
    auto *slots = mesh->GetElementMaterial(0);
    // AddQuad set one material for the whole mesh; from here on each polygon looks up its own
    // entry in the index array.
    slots->SetMappingMode(fbx::FbxLayerElement::eByPolygon);
    // Runs of one material, indices past the materials and below 0, and one polygon past the array.
    slots->GetIndexArray().Clear();
    // Nine entries for ten polygons. AddQuad's single 0 had to be cleared first, or each entry
    // would belong to the polygon after it.
    for (const int index : {0, 0, 1, 1, 1, 0, 5, -1, 1})
        slots->GetIndexArray().Add(index);
    // This mesh keeps the mapping AddQuad gave it, so the single index 0 has to serve the polygons
    // added afterwards as well.
    fbx::FbxNode *same = file.AddQuad("Same", "");
    file.AddMaterial(same, "Gamma");
    for (int p = 1; p < 3; ++p) {
        same->GetMesh()->BeginPolygon();
        for (int v = 0; v < 3; ++v)
            same->GetMesh()->AddPolygon((p + v) % 4);
        same->GetMesh()->EndPolygon();
    }

    orvo::scene::Scene &model = Load(file);
    // Keyed by mesh name, as the order of the items in the model is not part of this test.
    std::map<std::string, std::vector<std::string>> tags;
    for (const auto &owned : model.items()) {
        if (!model.isA(*owned, "mesh"))
            continue;
        const orvo::scene::Mesh &host = interchange_test::MeshOf(model, *owned);
        for (uint32_t p = 0; p < host.polygonCount(); ++p) {
            const char *tag = host.polygonTag(p, orvo::scene::fourCC("MATR"));
            // A polygon without a tag gives null, which a std::string cannot be made from; the
            // placeholder keeps its place in the list, so a mismatch shows at the right polygon.
            tags[owned->name()].push_back(tag ? tag : "(none)");
        }
    }
    // The indices 0 0 1 1 1 0 give the first six tags. 5 and -1 name no material and become
    // "Material", 1 is Beta again, and the tenth polygon, past the end of the array, gets the
    // first material, Alpha.
    EXPECT_EQ(tags["Mixed"], (std::vector<std::string>{"Alpha", "Alpha", "Beta", "Beta", "Beta", "Alpha", "Material",
                                                        "Material", "Beta", "Alpha"}));
    EXPECT_EQ(tags["Same"], (std::vector<std::string>{"Gamma", "Gamma", "Gamma"}));
}
