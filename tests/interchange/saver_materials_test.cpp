// Materials and textures written by the saver: the host's shader tree under each material tag
// as FBX surface materials with file and layered textures, what Assimp reads of them, and the
// tags that have no usable mask.
#include "material_scene.hpp"
#include "module_test_host.hpp"
#include "saved_scene.hpp"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace interchange_test;
using orvo::scene::Action;
using orvo::scene::Item;
namespace fs = std::filesystem;

// Each test loads a small FBX file into a fresh scene, edits the host's items, saves, and opens
// the result again with ReadBack or another reader. The host comes from SharedHost rather than
// being owned here, so log checks compare a count taken before the save with one taken after it,
// never an absolute number.
class SaverMaterials : public ::testing::Test {
protected:
    // Quads whose single polygon carries the material tag of the same name as the material.
    void Load(std::initializer_list<const char *> materials)
    {
        // The scene is filled through the loader, so each mask and material a test edits is one
        // the import made. MaskOf and MaterialOf can then find them by the names passed here.
        MaterialScene file;
        for (const char *name : materials)
            file.AddMaterial(file.AddQuad((std::string("Quad") + name).c_str()), name);
        const fs::path source = dir.path() / "source.fbx";
        file.Write(source);
        interchange_test::LoadScene(host, scene, source, {});
    }
    // Writes go to the setup action. The channel is looked up by name on every call, so one helper
    // serves masks, materials, layers and locators alike.
    void Set(Item &item, const char *channel, double value)
    {
        model.channels(Action::Setup).writeDouble(item, model.channelIndex(item, channel), value);
    }
    void SetInt(Item &item, const char *channel, int value)
    {
        model.channels(Action::Setup).writeInt(item, model.channelIndex(item, channel), value);
    }
    void SetText(Item &item, const char *channel, const char *value)
    {
        model.channels(Action::Setup).writeString(item, model.channelIndex(item, channel), value);
    }
    // An image map under the mask with its clip and texture locator.
    Item &AddImageMap(Item &mask, const char *effect, const std::string &image, const char *name = nullptr)
    {
        // The layer is parented to the mask at once, so the order of AddImageMap calls is the
        // order of the mask's children. Tests about stacking rely on that.
        Item &layer = model.addItem("imageMap");
        layer.setParent(&mask);
        if (name)
            layer.setName(name);
        SetText(layer, "effect", effect);
        // The path is only recorded in a clip. No test creates the image, so nothing here may
        // depend on its being readable.
        model.setTextureImage(layer, model.addClip(image));
        Item &locator = model.addItem("txtrLocator");
        model.setTextureLocator(layer, locator);
        // Projection 6 is the one the saver maps to eUV, and the UV map name reaches the file only
        // with it. A test that changes projType therefore loses the UVSet value as well.
        SetInt(locator, "projType", 6);
        SetText(locator, "uvMap", "UVMain");
        return layer;
    }
    // Calls that keep the default name write to the same out.fbx, so read a result back before
    // saving again.
    fs::path Save(const char *name = "out.fbx") { return SaveScene(host, scene, dir.path() / name); }
    int Logged(const char *subsystem, const char *text) const { return CountLogged(host, subsystem, text); }

    orvo::Host &host = SharedHost();
    orvo::HostScene scene;
    // Bound to the scene declared just above. Members are initialised in declaration order, so
    // this line must stay below it.
    orvo::scene::Scene &model = scene.model();
    TempDir dir;
};

// Null in gives null out, and so does an object of another class. One ASSERT_NE on the result
// covers both a missing object and one of the wrong type.
template <class T> T *As(fbx::FbxObject *object) { return object ? object->As<T>() : nullptr; }

// Gives null both for an unknown node and for a node without materials. Only the first material is
// looked at, which is enough because each quad gets a single one.
fbx::FbxSurfaceMaterial *MaterialOfNode(const ReadBack &file, const char *node)
{
    fbx::FbxNode *found = file.Node(node);
    return found && found->GetMaterialCount() > 0 ? found->GetMaterial(0) : nullptr;
}

TEST_F(SaverMaterials, TheLastMaterialLayerOfAMaskAndItsTexturesAreWritten)
{
    Load({"Red"});
    Item *mask = MaskOf(model, "Red");
    ASSERT_NE(mask, nullptr);
    // Children are met from the last: this material wins over the imported one.
    Item &second = model.addItem("advancedMaterial");
    second.setParent(mask);
    // Only the first entry spells out std::pair: it fixes the element type of the list, and the
    // other braces convert to it. tranAmt 0 next to tranCol.R 0.9 sets up the transparency check
    // further down, where 0.9 must not show up in the file.
    for (const auto &[channel, value] : {std::pair{"diffCol.R", 0.2}, {"diffCol.G", 0.4}, {"diffCol.B", 0.6},
                                         {"diffAmt", 0.7}, {"specAmt", 0.3}, {"rough", 0.5}, {"tranAmt", 0.0},
                                         {"tranCol.R", 0.9}})
        Set(second, channel, value);
    const std::string first = (dir.path() / "first.png").string(), later = (dir.path() / "later.png").string();
    // The five enabled layers take different routes: two diffuse ones that must be stacked, one
    // bump that stays alone, one PBR effect and one RGBA effect that are counted in the log
    // instead of being connected.
    AddImageMap(*mask, "diffColor", first);
    AddImageMap(*mask, "diffColor", later);
    AddImageMap(*mask, "bump", first);
    AddImageMap(*mask, "albedoUT", first);
    AddImageMap(*mask, "RGBA", first);
    Item &disabled = AddImageMap(*mask, "specColor", first);
    SetInt(disabled, "enable", 0);
    // These counts are taken before the save. Each message is expected exactly once more
    // afterwards, so one that is repeated per layer or per polygon would fail as well as one that
    // is absent.
    const int multiple = Logged("logsys", "Multiple material layers detected within poly tag Red");
    const int pbr = Logged("logsys", "1 PBR material(s) not exported");
    const int rgba = Logged("logsys", "1 RGBA texture layer effects skipped");

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    auto *phong = As<fbx::FbxSurfacePhong>(MaterialOfNode(file, "QuadRed"));
    ASSERT_NE(phong, nullptr);
    EXPECT_STREQ(phong->GetName(), "Red");
    const fbx::FbxDouble3 diffuse = phong->FindProperty("DiffuseColor").Get<fbx::FbxDouble3>();
    EXPECT_NEAR(diffuse[0], 0.2, 1e-9);
    EXPECT_NEAR(diffuse[2], 0.6, 1e-9);
    EXPECT_NEAR(phong->FindProperty("DiffuseFactor").Get<double>(), 0.7, 1e-9);
    // With rough at 0.5 the exponent is expected to be 128.
    EXPECT_NEAR(phong->FindProperty("ShininessExponent").Get<double>(), 128.0, 1e-9);
    // No transparency: the colour stays as the component makes it.
    EXPECT_NE(phong->FindProperty("TransparentColor").Get<fbx::FbxDouble3>()[0], 0.9);

    // Two layers on one property become a layered texture, the later child first.
    const fbx::FbxProperty diffuseProperty = phong->FindProperty("DiffuseColor");
    // The query for FbxTexture also matches derived classes, so a count of 1 means that the
    // layered texture is the only thing connected to the property. Both file textures must hang
    // from it and not from the property itself.
    ASSERT_EQ(diffuseProperty.GetSrcObjectCount<fbx::FbxTexture>(), 1);
    auto *layered = As<fbx::FbxLayeredTexture>(diffuseProperty.GetSrcObject<fbx::FbxTexture>(0));
    ASSERT_NE(layered, nullptr);
    ASSERT_EQ(layered->GetSrcObjectCount<fbx::FbxFileTexture>(), 2);
    EXPECT_EQ(layered->GetSrcObject<fbx::FbxFileTexture>(0)->GetFileName(), later);
    EXPECT_EQ(layered->GetSrcObject<fbx::FbxFileTexture>(1)->GetFileName(), first);
    // A lone layer is connected directly as a file texture, with no layered texture in between.
    const fbx::FbxProperty bump = phong->FindProperty("Bump");
    ASSERT_EQ(bump.GetSrcObjectCount<fbx::FbxFileTexture>(), 1);
    EXPECT_EQ(bump.GetSrcObject<fbx::FbxFileTexture>(0)->FindProperty("UVSet").Get<fbx::FbxString>(), "UVMain");
    // The disabled layer is left out.
    EXPECT_EQ(phong->FindProperty("SpecularColor").GetSrcObjectCount<fbx::FbxTexture>(), 0);

    EXPECT_EQ(Logged("logsys", "Multiple material layers detected within poly tag Red"), multiple + 1);
    EXPECT_EQ(Logged("logsys", "1 PBR material(s) not exported"), pbr + 1);
    EXPECT_EQ(Logged("logsys", "1 RGBA texture layer effects skipped"), rgba + 1);

    // With the option on, the RGBA layer joins the diffuse colour.
    SetSaveOption(host, "exportRgbaAsDiffCol", 1);
    const ReadBack converted(Save("rgba.fbx"));
    SetSaveOption(host, "exportRgbaAsDiffCol", 0);
    ASSERT_TRUE(converted.ok) << converted.error;
    const fbx::FbxProperty convertedDiffuse = MaterialOfNode(converted, "QuadRed")->FindProperty("DiffuseColor");
    auto *three = As<fbx::FbxLayeredTexture>(convertedDiffuse.GetSrcObject<fbx::FbxTexture>(0));
    ASSERT_NE(three, nullptr);
    // The two diffColor layers plus the RGBA one make three. The albedoUT layer still does not
    // count.
    EXPECT_EQ(three->GetSrcObjectCount<fbx::FbxFileTexture>(), 3);
}

TEST_F(SaverMaterials, TagsWithoutAMaskOrMaterialStillGetAMaterial)
{
    Load({"Default", "Lost", "Bare"});
    // Masks whose tags no polygon carries leave "Default" and "Lost" without one.
    SetText(*MaskOf(model, "Default"), "ptag", "Elsewhere");
    SetText(*MaskOf(model, "Lost"), "ptag", "Elsewhere too");
    // A mask with only a texture layer has no material layer.
    Item *bare = MaskOf(model, "Bare");
    // The imported material is disabled rather than removed, so this also shows that a disabled
    // material does not count as the mask's material layer.
    for (Item *child : bare->children())
        if (model.isA(*child, "advancedMaterial"))
            SetInt(*child, "enable", 0);
    AddImageMap(*bare, "diffColor", (dir.path() / "bare.png").string());
    const int lost = Logged("logsys", "Failed to find the poly mask tag:Lost, using empty material");
    const int noLayer = Logged("logsys", "Poly tag Bare does not have material layer effect");
    const int defaulted = Logged("logsys", "Failed to find the poly mask tag:Default");

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    fbx::FbxSurfaceMaterial *fallback = MaterialOfNode(file, "QuadDefault");
    ASSERT_NE(fallback, nullptr);
    // The fallback for "Default" is a Phong material, whereas the other two tags get a material
    // that is not Phong. That difference is how the test tells the default from the empty
    // material.
    EXPECT_NE(As<fbx::FbxSurfacePhong>(fallback), nullptr);
    for (const char *node : {"QuadLost", "QuadBare"}) {
        fbx::FbxSurfaceMaterial *empty = MaterialOfNode(file, node);
        ASSERT_NE(empty, nullptr) << node;
        EXPECT_EQ(As<fbx::FbxSurfacePhong>(empty), nullptr) << node;
    }
    EXPECT_EQ(Logged("logsys", "Failed to find the poly mask tag:Lost, using empty material"), lost + 1);
    EXPECT_EQ(Logged("logsys", "Poly tag Bare does not have material layer effect"), noLayer + 1);
    // "Default" is expected to have no mask: a detail line, not a warning.
    EXPECT_EQ(Logged("logsys", "Failed to find the poly mask tag:Default"), defaulted);
}

TEST_F(SaverMaterials, TextureLayerSettingsBecomeFileTextureProperties)
{
    Load({"Red"});
    Item *mask = MaskOf(model, "Red");
    ASSERT_NE(mask, nullptr);
    // The image does not exist: the texture still names it, and the save goes on.
    const std::string missing = (dir.path() / "missing.png").string();
    Item &layer = AddImageMap(*mask, "diffColor", missing);
    Item *locator = model.textureLocator(layer);

    // The first four fields are written to the host's channels, the last three are what the file
    // texture must then report. tile goes to tileU only, since tileV is fixed for all rows.
    struct Case {
        int blend;
        double opacity;
        int projection;
        int tile;
        fbx::FbxTexture::EBlendMode mode;
        fbx::FbxTexture::EMappingType mapping;
        fbx::FbxTexture::EWrapMode wrap;
    };
    // The first two rows share blend 0 and differ in opacity: 1.0 gives eOver, but 0.999 is
    // already eTranslucent. Tile values 0 and 3 both end as eClamp, 1 and 2 as eRepeat. Blend 5
    // has no counterpart and falls back to eOver with a log line, and projection 9 falls back to
    // eNull.
    const Case cases[] = {
        {0, 1.0, 6, 3, fbx::FbxTexture::eOver, fbx::FbxTexture::eUV, fbx::FbxTexture::eClamp},
        {0, 0.999, 2, 1, fbx::FbxTexture::eTranslucent, fbx::FbxTexture::eCylindrical, fbx::FbxTexture::eRepeat},
        {1, 0.5, 3, 0, fbx::FbxTexture::eAdditive, fbx::FbxTexture::eSpherical, fbx::FbxTexture::eClamp},
        {6, 0.5, 1, 2, fbx::FbxTexture::eModulate, fbx::FbxTexture::ePlanar, fbx::FbxTexture::eRepeat},
        {4, 0.5, 4, 1, fbx::FbxTexture::eModulate2, fbx::FbxTexture::eBox, fbx::FbxTexture::eRepeat},
        {5, 0.5, 9, 1, fbx::FbxTexture::eOver, fbx::FbxTexture::eNull, fbx::FbxTexture::eRepeat},
    };
    // These settings are the same for every row, so they are written once. The scales differ in U
    // and V so that a swap would be noticed, and m02 is where the U translation of 0.25 comes
    // from.
    Set(*locator, "uvRotation", 0.5);
    SetInt(*locator, "tileV", 1);
    Set(*locator, "wrapU", 2.0);
    Set(*locator, "wrapV", 3.0);
    Set(*locator, "m02", 0.25);
    // The same layer and locator are changed in place on each pass, so a row must set all four of
    // its inputs or it would inherit the row before.
    for (const Case &c : cases) {
        SCOPED_TRACE("blend " + std::to_string(c.blend) + " projection " + std::to_string(c.projection));
        SetInt(layer, "blend", c.blend);
        Set(layer, "opacity", c.opacity);
        SetInt(*locator, "projType", c.projection);
        SetInt(*locator, "tileU", c.tile);
        const int unsupported = Logged("logsys", "Unsupported blend mode for texture");
        const ReadBack file(Save());
        ASSERT_TRUE(file.ok) << file.error;
        const fbx::FbxProperty diffuse = MaterialOfNode(file, "QuadRed")->FindProperty("DiffuseColor");
        ASSERT_EQ(diffuse.GetSrcObjectCount<fbx::FbxFileTexture>(), 1);
        fbx::FbxFileTexture *texture = diffuse.GetSrcObject<fbx::FbxFileTexture>(0);
        EXPECT_EQ(texture->GetFileName(), missing);
        EXPECT_EQ(texture->GetBlendMode(), c.mode);
        EXPECT_NEAR(texture->GetDefaultAlpha(), c.opacity, 1e-9);
        EXPECT_EQ(texture->GetMappingType(), c.mapping);
        EXPECT_EQ(texture->GetWrapModeU(), c.wrap);
        EXPECT_EQ(texture->GetWrapModeV(), fbx::FbxTexture::eRepeat);
        // Both sides are booleans: the set must be named "UVMain" with projection 6 and must not
        // be with any other, although the locator's uvMap holds that name throughout.
        EXPECT_EQ(texture->FindProperty("UVSet").Get<fbx::FbxString>() == "UVMain", c.projection == 6);
        // The file's W angle turns the other way than the host's, as the import reads it.
        EXPECT_NEAR(texture->FindProperty("Rotation").Get<fbx::FbxDouble3>()[2], -28.64788975654116, 1e-9);
        EXPECT_NEAR(texture->GetScaleU(), 2.0, 1e-12);
        EXPECT_NEAR(texture->GetScaleV(), 3.0, 1e-12);
        EXPECT_NEAR(texture->GetTranslationU(), 0.25, 1e-12);
        // Only the row with blend 5 may add a message, and only one. The other rows must leave the
        // count as it was.
        EXPECT_EQ(Logged("logsys", "Unsupported blend mode for texture"), unsupported + (c.blend == 5 ? 1 : 0));
    }
}

// Assimp reads the materials with their colours and the texture files of their properties.
TEST_F(SaverMaterials, AssimpReadsTheMaterialsAndTheirTextures)
{
    Load({"Red", "Blue"});
    Set(*MaterialOf(model, "Red"), "diffCol.R", 0.8);
    Set(*MaterialOf(model, "Blue"), "diffCol.B", 0.9);
    const std::string image = (dir.path() / "blue.png").string();
    AddImageMap(*MaskOf(model, "Blue"), "diffColor", image);
    // Both encodings are read, as Assimp has separate tokenizers for binary and text FBX.
    for (const int ascii : {0, 1}) {
        SetSaveOption(host, "exportToASCII", ascii);
        const fs::path out = Save();
        SetSaveOption(host, "exportToASCII", 0);
        Assimp::Importer importer;
        const aiScene *read = importer.ReadFile(out.string(), 0);
        ASSERT_NE(read, nullptr) << importer.GetErrorString();
        // Counting the matches guards against a loop that finds neither name and so checks
        // nothing. Other materials are ignored, but a second "Red" or "Blue" would push the count
        // past 2.
        int found = 0;
        for (unsigned m = 0; m < read->mNumMaterials; ++m) {
            const aiMaterial *material = read->mMaterials[m];
            aiString name;
            material->Get(AI_MATKEY_NAME, name);
            aiColor3D diffuse;
            material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
            aiString texture;
            const bool textured = material->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == aiReturn_SUCCESS;
            if (std::string(name.C_Str()) == "Red") {
                ++found;
                EXPECT_NEAR(diffuse.r, 0.8, 1e-5);
                // Red has no image map, so a texture here would mean that Blue's layer was
                // connected to the wrong material.
                EXPECT_FALSE(textured);
            } else if (std::string(name.C_Str()) == "Blue") {
                ++found;
                EXPECT_NEAR(diffuse.b, 0.9, 1e-5);
                ASSERT_TRUE(textured);
                // Only the file name is compared, which keeps the check independent of how the
                // directory part is written.
                EXPECT_EQ(fs::path(texture.C_Str()).filename(), "blue.png");
            }
        }
        EXPECT_EQ(found, 2) << "ascii " << ascii;
    }
}

// The (effect, image) pairs of the sidecar's layers, read by a real XML parser; empty when the
// file is not well-formed.
std::set<std::pair<std::string, std::string>> SidecarLayers(const fs::path &file, bool &wellFormed)
{
    std::set<std::pair<std::string, std::string>> out;
    // The document is freed by xmlFreeDoc on every return, and XML_PARSE_NONET keeps the parser
    // off the network.
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET),
                                                           xmlFreeDoc);
    wellFormed = doc != nullptr;
    if (!doc)
        return out;
    // xmlGetProp returns an allocated copy with entities already resolved, so it is copied into a
    // string and released here. A missing attribute gives an empty string.
    const auto attribute = [](xmlNode *node, const char *name) {
        xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
        std::string text = value ? reinterpret_cast<const char *>(value) : "";
        xmlFree(value);
        return text;
    };
    // A lambda cannot name itself, so it is passed in as self, and the explicit void return type
    // is needed for the recursive call to compile. Siblings are walked by the loop, children by
    // recursion.
    const auto visit = [&](const auto &self, xmlNode *node) -> void {
        for (; node; node = node->next) {
            // Text and comment nodes sit among the siblings too, so the type is checked before the
            // name and attributes are read.
            if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>("layer")) == 0)
                out.emplace(attribute(node, "effect"), attribute(node, "image"));
            self(self, node->children);
        }
    };
    visit(visit, xmlDocGetRootElement(doc.get()));
    return out;
}

TEST_F(SaverMaterials, PbrLayersGoToTheSidecarTheHostWrites)
{
    Load({"Red"});
    Item *mask = MaskOf(model, "Red");
    ASSERT_NE(mask, nullptr);
    // The shader counts as a PBR material along with the baseUE and albedoUT layers, which gives
    // the 3 in the messages. It is not a layer, so the sidecar is expected to list only two.
    model.addItem("unrealShader").setParent(mask);
    // Names and paths that XML must escape.
    const std::string base = (dir.path() / "base & <odd> \"one\".png").string();
    const std::string albedo = (dir.path() / "albedo.png").string();
    AddImageMap(*mask, "baseUE", base, "Base & <Co>");
    AddImageMap(*mask, "albedoUT", albedo);
    AddImageMap(*mask, "diffColor", albedo);

    // The host's command writes the current scene, as "orvo save" makes the loaded one.
    host.services().selection.setScene(&scene);
    // Clears the selection however the test ends, including an early return from an ASSERT.
    // Otherwise the host would keep a pointer to a scene that is destroyed with the fixture.
    struct Unset {
        orvo::SelectionStore &store;
        ~Unset() { store.setScene(nullptr); }
    } unset{host.services().selection};
    SetSaveOption(host, "pbrMaterials", 1);
    const int exported = Logged("io-status", "3 PBR material(s) exported in out.fbx.xml");
    const fs::path out = Save();
    EXPECT_EQ(Logged("io-status", "3 PBR material(s) exported in out.fbx.xml"), exported + 1);
    bool wellFormed = false;
    const auto layers = SidecarLayers(fs::path(out.string() + ".xml"), wellFormed);
    EXPECT_TRUE(wellFormed);
    // The parser has undone the escaping, so the path must come back with its ampersand, angle
    // brackets and quotes unchanged. The diffColor layer must be absent, as it belongs in the FBX
    // file.
    EXPECT_EQ(layers, (std::set<std::pair<std::string, std::string>>{{"baseUE", base}, {"albedoUT", albedo}}));
    // The FBX file still has the standard layer and none of the engine ones.
    const ReadBack file(out);
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(MaterialOfNode(file, "QuadRed")->FindProperty("DiffuseColor").GetSrcObjectCount<fbx::FbxFileTexture>(), 1);

    // A sidecar that cannot be written is an error of its own; the FBX file is written whole.
    const orvo::InterfaceRef saver = NewSaver(host);
    ASSERT_TRUE(saver);
    auto *save = saver.as<vt_IZrSaver>();
    const fs::path blocked = dir.path() / "blocked.fbx";
    // A directory that already has the sidecar's name, blocked.fbx.xml, makes it impossible to
    // write a file there while leaving the path of the FBX file free.
    fs::create_directory(blocked.string() + ".xml");
    const int failed = Logged("logsys", "Command failed - ");
    EXPECT_EQ((*save)->Save(save, scene.sceneInterface(), blocked.c_str(), nullptr), ZR_OK);
    EXPECT_EQ(Logged("logsys", "Command failed - "), failed + 1);
    EXPECT_TRUE(ReadBack(blocked).ok);

    // With the option off nothing is written beside the file, and the user is told why.
    SetSaveOption(host, "pbrMaterials", 0);
    const int skipped = Logged("logsys", "3 PBR material(s) not exported");
    const fs::path plain = Save("plain.fbx");
    EXPECT_FALSE(fs::exists(plain.string() + ".xml"));
    EXPECT_EQ(Logged("logsys", "3 PBR material(s) not exported"), skipped + 1);
}

// A file's texture placement comes back as it was after a load and a save.
TEST_F(SaverMaterials, ATexturesWrapAndPlacementSurviveARoundTrip)
{
    // The source is built by hand because Load has no way to add a texture. Nearly every setting
    // differs between U and V, so exchanged axes would not pass unnoticed.
    MaterialScene source;
    fbx::FbxSurfacePhong *material = source.AddMaterial(source.AddQuad("QuadRed"), "Red");
    fbx::FbxFileTexture *texture = source.AddTexture("Checker", (dir.path() / "checker.png").string());
    texture->SetWrapMode(fbx::FbxTexture::eClamp, fbx::FbxTexture::eRepeat);
    texture->SetRotation(0.0, 0.0, 30.0);
    texture->SetTranslation(0.25, 0.5);
    texture->SetScale(2.0, 4.0);
    material->FindProperty("DiffuseColor").ConnectSrcObject(texture);
    source.Write(dir.path() / "placed.fbx");
    interchange_test::LoadScene(host, scene, dir.path() / "placed.fbx", {});

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    const fbx::FbxProperty diffuse = MaterialOfNode(file, "QuadRed")->FindProperty("DiffuseColor");
    ASSERT_EQ(diffuse.GetSrcObjectCount<fbx::FbxFileTexture>(), 1);
    const fbx::FbxFileTexture *back = diffuse.GetSrcObject<fbx::FbxFileTexture>(0);
    EXPECT_EQ(back->GetWrapModeU(), fbx::FbxTexture::eClamp);
    EXPECT_EQ(back->GetWrapModeV(), fbx::FbxTexture::eRepeat);
    // The angle changes sign on the way in and again on the way out, so 30 degrees must return as
    // 30. If only one side were changed, this would read -30.
    EXPECT_NEAR(back->GetRotationW(), 30.0, 1e-9);
    EXPECT_NEAR(back->GetTranslationU(), 0.25, 1e-12);
    EXPECT_NEAR(back->GetScaleV(), 4.0, 1e-12);
    EXPECT_EQ(fs::path(back->GetFileName()).filename(), "checker.png");
}

} // namespace
