// The host's own item types and packages, with the channels the modules read and write.
#include "orvo/scene/item_type_registry.hpp"

namespace orvo::scene {

namespace {

ChannelDef integer(std::string name, int value = 0, std::vector<TextHint> hints = {})
{
    // Each hint pairs a stored number with a text, such as 1 with "core" in kTransformKinds, while
    // the channel itself still holds the integer.
    auto def = ChannelDef::scalar(std::move(name), "integer", value);
    def.hints = std::move(hints);
    return def;
}

ChannelDef number(std::string name, double value = 0.0) { return ChannelDef::scalar(std::move(name), "float", value); }

void vector3(std::vector<ChannelDef> &out, const std::string &name, std::string_view axes, double value,
             std::string_view valueType = "float")
{
    // Just the exact string "RGB" selects the colour mode; other axes give XYZ. The letters also
    // become the name endings, so "pos" with "XYZ" yields pos.X, pos.Y and pos.Z as components 0,
    // 1 and 2. The string needs at least three characters because the loop reads that many.
    const VectorMode mode = axes == "RGB" ? VectorMode::RGB : VectorMode::XYZ;
    for (int i = 0; i < 3; ++i) {
        auto def = ChannelDef::scalar(name + "." + axes[static_cast<std::size_t>(i)], std::string(valueType), value);
        def.vectorMode = mode;
        def.component = i;
        out.push_back(std::move(def));
    }
}

// Gives a braced list a vector return type, so it can be passed on directly or extended
// afterwards, as textureLocatorChannels does.
std::vector<ChannelDef> list(std::initializer_list<ChannelDef> defs) { return defs; }

const std::vector<TextHint> kTransformKinds{{1, "core"}, {2, "piv"}};
const std::vector<TextHint> kRotationOrders{{0, "xyz"}, {1, "xzy"}, {2, "yxz"}, {3, "yzx"}, {4, "zxy"}, {5, "zyx"}};

// Translation, rotation, scale and transform items keep X, Y and Z at the same indices (1 to 3),
// so indices read from one kind serve the others.
std::vector<ChannelDef> transformChannels(std::string_view vectors)
{
    // "type" takes index 0, which is what puts the first vector at 1 to 3. With "prs" the position
    // gets 1 to 3, rotation 4 to 6, scale 7 to 9 and "order" 10; with "r" alone the rotation gets
    // 1 to 3 and "order" 4. The order of letters in `vectors` has no effect, and an empty string
    // leaves "type" alone.
    std::vector<ChannelDef> defs{integer("type", 0, kTransformKinds)};
    if (vectors.find('p') != std::string_view::npos)
        vector3(defs, "pos", "XYZ", 0.0, "distance");
    if (vectors.find('r') != std::string_view::npos)
        vector3(defs, "rot", "XYZ", 0.0);
    // Scale starts at 1, the value that leaves a size unchanged, where the other two vectors start
    // at 0.
    if (vectors.find('s') != std::string_view::npos)
        vector3(defs, "scl", "XYZ", 1.0);
    // The rotation order is added after the scale, not next to the rotation, so it does not push
    // the scale channels to other indices.
    if (vectors.find('r') != std::string_view::npos)
        defs.push_back(integer("order", 0, kRotationOrders));
    return defs;
}

std::vector<ChannelDef> locatorChannels()
{
    // These eight channels keep "visible" at 0, "size" at 1 and the matrices at 2 to 7. Inserting
    // one in the middle would shift the indices of those after it.
    std::vector<ChannelDef> defs{integer("visible"), ChannelDef::scalar("size", "distance", 1.0)};
    for (const char *name : {"wposMatrix", "wrotMatrix", "wsclMatrix", "worldMatrix", "localMatrix", "parentMatrix"})
        defs.push_back(ChannelDef::object(name, "matrix4"));
    return defs;
}

std::vector<ChannelDef> materialChannels()
{
    std::vector<ChannelDef> defs;
    // Five colours of three channels each fill indices 0 to 14, so "diffAmt" follows at 15.
    vector3(defs, "diffCol", "RGB", 0.8);
    vector3(defs, "specCol", "RGB", 1.0);
    vector3(defs, "reflCol", "RGB", 1.0);
    vector3(defs, "tranCol", "RGB", 1.0);
    vector3(defs, "lumiCol", "RGB", 1.0);
    // The loop variable is a copy because elements of an initializer list are const; the move then
    // empties that copy and leaves the list alone.
    for (auto def : {number("diffAmt", 0.8), number("specAmt", 0.04), number("reflAmt"), number("tranAmt"),
                     number("radiance"), number("rough", 0.4), integer("dblSided"), integer("enable", 1)})
        defs.push_back(std::move(def));
    return defs;
}

std::vector<ChannelDef> textureLocatorChannels()
{
    auto defs = list({ChannelDef::text("uvMap"), integer("projType"), integer("projAxis", 1), integer("tileU", 1),
                      integer("tileV", 1), number("wrapU", 1.0), number("wrapV", 1.0), number("uvRotation")});
    // The two digits are row and column, and equal digits get 1.0, so m00 and m11 are 1 and the
    // other six are 0. Together these defaults are the matching part of an identity matrix. The
    // list stops at m21, so there is no channel for m22.
    for (const char *name : {"m00", "m01", "m02", "m10", "m11", "m12", "m20", "m21"})
        defs.push_back(number(name, name[1] == name[2] ? 1.0 : 0.0));
    return defs;
}

std::vector<ChannelDef> lightMaterialChannels()
{
    std::vector<ChannelDef> defs;
    vector3(defs, "lightCol", "RGB", 1.0);
    return defs;
}

} // namespace

struct StandardTypes {
    static void fill(ItemTypeRegistry &r)
    {
        // Takes the type code, the name, the super type's name and the channels the type adds
        // itself. Codes are written out rather than counted, which lets one stay free without
        // renumbering the rest. Types without a super type pass an empty name.
        auto add = [&](TypeCode code, const char *name, const char *super, std::vector<ChannelDef> own = {}) {
            r.placeType(code, name, super, std::move(own));
        };
        add(1, "scene", "",
            list({number("fps", 24.0), number("time"), number("sceneS"), number("sceneE", 5.0), number("currentS"),
                  number("currentE", 5.0)}));
        // This entry comes before the types that name "locator" as their super type. The list
        // keeps the same order for "light" and "textureLayer", so a new type belongs below its
        // super type.
        add(2, "locator", "", locatorChannels());
        add(3, "groupLocator", "locator");
        add(4, "mesh", "locator", list({ChannelDef::object("mesh", "mesh")}));
        add(5, "meshInst", "locator");
        add(6, "triSurf", "locator", list({ChannelDef::object("surf", "tgroup")}));
        add(7, "camera", "locator",
            list({number("apertureX", 0.036), number("apertureY", 0.024), number("squeeze", 1.0), number("offsetX"),
                  number("offsetY"), number("focalLen", 0.05), number("focusDist", 4.0), integer("projType"),
                  number("targetRoll")}));
        // Light itself names "locator", so the four light types below reach the locator through it
        // and list just what they add.
        add(8, "light", "locator", list({number("radiance", 3.0)}));
        // 9 stays free: library code reserves it for a type no module uses.
        add(10, "sunLight", "light");
        add(11, "pointLight", "light", list({integer("fallType")}));
        add(12, "spotLight", "light", list({number("cone", 0.5235987755982988), number("edge", 0.08726646259971647),
                                            integer("fallType")}));
        add(13, "areaLight", "light",
            list({integer("fallType"), integer("shape"), number("width", 1.0), number("height", 1.0)}));
        add(14, "lightMaterial", "", lightMaterialChannels());
        add(15, "polyRender", "", list({integer("resX", 640), integer("resY", 480)}));
        add(16, "mask", "", list({ChannelDef::text("ptag"), ChannelDef::text("ptyp", "Material"), integer("enable", 1)}));
        add(17, "advancedMaterial", "", materialChannels());
        add(18, "unityShader", "", list({integer("enable", 1)}));
        add(19, "unrealShader", "", list({integer("enable", 1)}));
        add(20, "textureLayer", "",
            list({ChannelDef::text("effect", "diffColor"), integer("blend"), integer("aa", 1), number("opacity", 1.0),
                  integer("enable", 1)}));
        add(21, "imageMap", "textureLayer");
        add(22, "videoStill", "", list({ChannelDef::text("filename"), ChannelDef::text("colorspace")}));
        add(23, "txtrLocator", "locator", textureLocatorChannels());
        // The next five entries share transformChannels, so a change there alters all of them.
        // "transform" asks for the three vectors together, and "shear" asks for none.
        add(24, "translation", "", transformChannels("p"));
        add(25, "rotation", "", transformChannels("r"));
        add(26, "scale", "", transformChannels("s"));
        add(27, "transform", "", transformChannels("prs"));
        add(28, "shear", "", transformChannels(""));
        add(29, "genInfluence", "",
            list({integer("type", 0, {{0, "mapWeight"}}), ChannelDef::text("name"), integer("enable", 1)}));
        add(30, "deformGroup", "", list({integer("enable", 1)}));
        add(31, "morphDeform", "",
            list({integer("visible"), ChannelDef::text("mapName"), number("strength", 1.0), integer("enable", 1)}));
        add(32, "ikFullBody", "");
        add(33, "actionclip", "", list({integer("enable", 1), integer("active")}));
        add(34, "group", "");
        add(35, "replicator", "locator");

        // Built in a named vector because vector3 appends to an existing one. The seven channels
        // here take indices 0 to 6, which puts the isSize vector at 7 to 9.
        std::vector<ChannelDef> itemShape{integer("drawShape"), integer("isStyle"), integer("isShape"),
                                           integer("isSolid", 1), integer("isAuto", 1), number("isRadius", 0.5),
                                           integer("isAxis", 1)};
        vector3(itemShape, "isSize", "XYZ", 1.0, "distance");
        r.addPackage("glItemShape", std::move(itemShape));
        r.addPackage("glLinkShape", list({integer("link"), integer("lsShape")}));
        std::vector<ChannelDef> draw{integer("wireOptions"), integer("fillOptions")};
        vector3(draw, "fillColor", "RGB", 1.0);
        r.addPackage("glDraw", std::move(draw));
        // This package and the next are registered by name alone, with no channels given.
        r.addPackage("target");
        r.addPackage("ik.joint");
    }
};

ItemTypeRegistry ItemTypeRegistry::standard()
{
    // Each call fills a new registry and returns it by value, so two callers do not share one.
    ItemTypeRegistry registry;
    StandardTypes::fill(registry);
    return registry;
}

} // namespace orvo::scene
