// FBX 6.x objects and connections rewritten in the 7.x layout.
#include "io/fbx6_layout.hpp"
#include "io/fbx6_records.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_set>

namespace fbx::io {

namespace fbx6 {

// Yields an empty view when the value is missing or is not a string, so callers test for emptiness
// instead of checking the index first. The view points into the record and must not be used after
// that value is replaced.
std::string_view text(const doc::Record &r, std::size_t index)
{
    const doc::Value *v = r.valueAt(index);
    return v ? v->asString().value_or(std::string_view()) : std::string_view();
}

// Objects, connections, poses and takes all build their lookup strings here, so two spellings of
// one name meet in the same map entry. The class is part of the key, which keeps a material and a
// model of the same name apart: "Material::Box" and "Model::Box".
std::string objectKey(std::string_view encoded)
{
    const auto [name, className] = doc::splitObjectName(encoded);
    return std::string(className) + "::" + std::string(name);
}

// Gives the place a warning starts with, such as: offset 120 (record "Connect"). Records that
// carry no offset are described by their name alone.
std::string where(const doc::Record &r)
{
    std::string s = "record \"" + std::string(r.name()) + "\"";
    if (r.offset() != doc::kNoOffset)
        s = "offset " + std::to_string(r.offset()) + " (" + s + ")";
    return s;
}

// Builds a P record in the 7.x order of name, type, label, flags, then the values; the label is
// left empty.
doc::Record property(std::string_view name, std::string_view type, std::string_view flags, doc::Record::Values values)
{
    doc::Record::Values all{doc::Value::string(std::string(name)), doc::Value::string(std::string(type)),
                                doc::Value::string(""), doc::Value::string(std::string(flags))};
    all.insert(all.end(), values.begin(), values.end());
    return doc::Record("P", std::move(all));
}

// A null block gives an empty Properties70, so callers can pass the result of child() directly and
// the new object still has the block.
doc::Record properties70(const doc::Record *properties60)
{
    doc::Record out("Properties70");
    if (!properties60)
        return out;
    for (const doc::Record &p : properties60->childrenNamed("Property")) {
        doc::Record::Values values = p.values();
        if (values.size() < 3)
            continue; // the scene reader warns of short records; these carry nothing to read
        // The label belongs at index 2, between type and flags: "Size", "double", "A", 5 becomes
        // "Size", "double", "", "A", 5. The size check above also keeps this insert position
        // within the list.
        values.insert(values.begin() + 2, doc::Value::string(""));
        doc::Record r("P", std::move(values));
        out.add(std::move(r));
    }
    return out;
}

} // namespace fbx6

namespace {

using fbx6::ModelParts;
using fbx6::Upgrade;

// Array records of geometry, deformers and poses. Text files write them as plain value lists.
struct ArrayName {
    std::string_view name;
    bool integers;
};
// Matching is by exact record name, wherever the record sits. The flag says the values should
// become 32-bit integers; the others become doubles even when a text file writes them without a
// decimal point, as in "Vertices: 0, 1, 0".
constexpr std::array kArrayNames{
    ArrayName{"Vertices", false}, ArrayName{"Normals", false}, ArrayName{"Binormals", false},
    ArrayName{"Tangents", false}, ArrayName{"UV", false}, ArrayName{"Colors", false},
    ArrayName{"Weights", false}, ArrayName{"Transform", false}, ArrayName{"TransformLink", false},
    ArrayName{"TransformAssociateModel", false}, ArrayName{"Matrix", false}, ArrayName{"EdgeCrease", false},
    ArrayName{"VertexCrease", false}, ArrayName{"PolygonVertexIndex", true}, ArrayName{"Edges", true},
    ArrayName{"NormalsIndex", true}, ArrayName{"BinormalsIndex", true}, ArrayName{"TangentsIndex", true},
    ArrayName{"UVIndex", true}, ArrayName{"ColorIndex", true}, ArrayName{"Materials", true},
    ArrayName{"Smoothing", true}, ArrayName{"TextureId", true}, ArrayName{"Indexes", true},
    ArrayName{"PolygonGroup", true}, ArrayName{"Visibility", true}, ArrayName{"Hole", true},
    ArrayName{"VertexCreaseIndex", true},
};

// The record with its value list turned into one array value, and the same for its children.
doc::Record withArrays(const doc::Record &r)
{
    doc::Record out(std::string(r.name()), {});
    // Copies the block state on its own, since a record with an empty block has no children to
    // show that it had one.
    out.setBlock(r.isBlock());
    const auto kind = std::find_if(kArrayNames.begin(), kArrayNames.end(), [&](const ArrayName &a) { return a.name == r.name(); });
    // A record whose first value is already an array is copied unchanged; only a plain list of
    // known name is gathered up.
    const bool list = kind != kArrayNames.end() && !(r.valueAt(0) && r.valueAt(0)->isArray());
    // One non-integer value sends the whole list to the branch for doubles, so no fraction is cut
    // off. An empty list passes all_of and becomes an integer array of length zero.
    if (list && kind->integers && std::all_of(r.values().begin(), r.values().end(), [](const doc::Value &v) { return v.isInteger(); })) {
        std::vector<std::int32_t> ints;
        ints.reserve(r.values().size());
        // Values beyond 32 bits are clamped instead of wrapping: 3000000000 is stored as
        // 2147483647.
        for (const doc::Value &v : r.values())
            ints.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(*v.asInt(), INT32_MIN, INT32_MAX)));
        out.values().push_back(doc::Value::array(ints));
    } else if (list) {
        std::vector<double> reals;
        reals.reserve(r.values().size());
        // A value that is not a number becomes 0.0 rather than being skipped, so the elements
        // after it keep their positions.
        for (const doc::Value &v : r.values())
            reals.push_back(v.asNumber().value_or(0.0));
        out.values().push_back(doc::Value::array(reals));
    } else {
        out.values() = r.values();
    }
    // The new array takes the source offset of the list's first value, so it still refers to a
    // place in the file. An empty list has no first value to take one from, hence the second test.
    if (!out.values().empty() && r.valueAt(0))
        out.values()[0].setOffset(r.valueAt(0)->offset());
    for (const doc::Record &c : r.children())
        out.add(withArrays(c));
    return out;
}

// Child records that stay on the 7.x Model. ReadModel moves the others to the geometry or node
// attribute, apart from Properties60, which it converts separately.
bool isNodeRecord(std::string_view name)
{
    return name == "Version" || name == "Properties60" || name == "MultiLayer" || name == "MultiTake" ||
           name == "Shading" || name == "Culling" || name == "NodeAttributeName" || name == "TypeFlags";
}

// Node attributes by the model's sub-class: the 7.x sub-class and type flags.
struct AttributeKind {
    std::string_view modelClass, subclass, typeFlags;
};
// "Limb" and "LimbNode" both end up as LimbNode. A sub-class without a row here gets no attribute
// object.
constexpr std::array kAttributeKinds{
    AttributeKind{"Camera", "Camera", "Camera"},  AttributeKind{"Light", "Light", "Light"},
    AttributeKind{"Limb", "LimbNode", "Skeleton"}, AttributeKind{"LimbNode", "LimbNode", "Skeleton"},
    AttributeKind{"Root", "Root", "Skeleton"},     AttributeKind{"Null", "Null", "Null"},
};

// Texture layer elements of 6.x meshes, by the material property their texture feeds.
struct TextureChannel {
    std::string_view element, property;
};
constexpr std::array kTextureChannels{
    TextureChannel{"LayerElementTexture", "DiffuseColor"},
    TextureChannel{"LayerElementDiffuseFactorTextures", "DiffuseFactor"},
    TextureChannel{"LayerElementEmissive_Textures", "EmissiveColor"},
    TextureChannel{"LayerElementEmissiveFactorTextures", "EmissiveFactor"},
    TextureChannel{"LayerElementAmbientTextures", "AmbientColor"},
    TextureChannel{"LayerElementAmbientFactorTextures", "AmbientFactor"},
    TextureChannel{"LayerElementSpecularTextures", "SpecularColor"},
    TextureChannel{"LayerElementSpecularFactorTextures", "SpecularFactor"},
    TextureChannel{"LayerElementShininessExponentTextures", "ShininessExponent"},
    TextureChannel{"LayerElementNormalMapTextures", "NormalMap"},
    TextureChannel{"LayerElementBumpTextures", "Bump"},
    TextureChannel{"LayerElementTransparentTextures", "TransparentColor"},
    TextureChannel{"LayerElementTransparencyFactorTextures", "TransparencyFactor"},
    TextureChannel{"LayerElementReflectionTextures", "ReflectionColor"},
    TextureChannel{"LayerElementReflectionFactorTextures", "ReflectionFactor"},
    TextureChannel{"LayerElementDisplacementTextures", "DisplacementColor"},
};

// Turns names into ids in passes over one document. ReadObject copies each object, splits models
// into separate objects and records their ids; the later passes look names up in those tables to
// rewrite poses, connections, texture links and takes. The new records gather in mUp and move into
// the result at the end. An id of 0 stands for the scene root as a connection's destination, and
// for "no such object" in ModelParts; ids handed out start at 1000, so they never collide with it.
class Fbx6Upgrader
{
public:
    Fbx6Upgrader(const doc::Document &six, std::vector<std::string> &warnings) : mSix(six), mUp(warnings) {}

    // Call it once per instance, since it moves the collected objects and connections out of mUp.
    // The order of the steps matters: each one relies on tables filled by those before it.
    doc::Document Run()
    {
        doc::Document out(mSix.version(), mSix.encoding());
        out.keepSource(mSix.source());
        // Works on a copy, or on an empty header if the file has none, because SceneInfo objects
        // are added to it while the objects are read.
        doc::Record header = mSix.section("FBXHeaderExtension") ? *mSix.section("FBXHeaderExtension")
                                                                 : doc::Record("FBXHeaderExtension");
        if (const doc::Record *objects = mSix.section("Objects")) {
            for (const doc::Record &r : objects->children())
                ReadObject(r, header, out);
        }
        // Names can be resolved only once every object has its id, as a pose or connection may
        // refer to an object that stands later in the file.
        ResolvePoses();
        ReadConnections();
        // Needs the set of placed models that ReadConnections fills. ConnectTextures in turn needs
        // the texture and material lists from that same pass.
        PlaceOrphanModels();
        ConnectTextures();
        // Takes add objects and connections of their own, so they must be upgraded before both
        // records are moved into the result below.
        if (const doc::Record *takes = mSix.section("Takes"))
            fbx6::UpgradeTakes(mUp, *takes, mModels);
        // GlobalSettings may already be in the root, so the header is inserted ahead of it. The
        // sections then stand as header, GlobalSettings, Objects, Connections, Takes.
        out.root().children().insert(out.root().children().begin(), std::move(header));
        out.root().add(std::move(mUp.objects));
        out.root().add(std::move(mUp.connections));
        if (const doc::Record *takes = mSix.section("Takes")) {
            // The animation itself now lives in the stacks, so the Takes section keeps only the
            // name of the current take.
            doc::Record summary("Takes");
            if (const doc::Record *current = takes->child("Current"))
                summary.add(*current);
            out.root().add(std::move(summary));
        }
        return out;
    }

private:
    void Warn(const doc::Record &at, const std::string &message) { mUp.warnings.push_back(fbx6::where(at) + ": " + message); }

    void ReadObject(const doc::Record &r, doc::Record &header, doc::Document &out)
    {
        const std::string_view kind = r.name();
        // Settings go directly into the result and scene information into the header. Neither gets
        // an id, so connections cannot name them.
        if (kind == "GlobalSettings") {
            doc::Record gs("GlobalSettings");
            gs.add(fbx6::properties70(r.child("Properties60")));
            out.root().add(std::move(gs));
            return;
        }
        if (kind == "SceneInfo") {
            doc::Record info(std::string(kind), r.values());
            for (const doc::Record &c : r.children())
                info.add(c.name() == "Properties60" ? fbx6::properties70(&c) : c);
            header.add(std::move(info));
            return;
        }
        const std::string key = fbx6::objectKey(fbx6::text(r, 0));
        // The name is the only handle that connections, poses and takes have on an object. An
        // unnamed object could not be reached, and a second one with the same key would be
        // ambiguous, so the first is kept and later ones are skipped with a warning.
        if (fbx6::text(r, 0).empty() || mUp.ids.contains(key)) {
            Warn(r, fbx6::text(r, 0).empty() ? "object without a name; skipped" : "object \"" + key + "\" named twice; skipped");
            return;
        }
        // Models are split up and register their own id; other objects map one to one. Both
        // deformer kinds become "Deformer" records, and their values, including the sub-class, are
        // copied as they are.
        if (kind == "Model")
            ReadModel(r, key);
        else
            mUp.ids.emplace(key, mUp.add(CopyObject(r, kind == "Deformer" || kind == "SubDeformer" ? "Deformer" : kind)));
    }

    // A 6.x object as 7.x: the same values and children, its Properties60 as Properties70 and its
    // arrays as arrays; pose entries name their node by id.
    doc::Record CopyObject(const doc::Record &r, std::string_view kind)
    {
        doc::Record out(std::string(kind), r.values());
        for (const doc::Record &c : r.children()) {
            if (c.name() == "Properties60")
                out.add(fbx6::properties70(&c));
            else
                out.add(withArrays(c));
        }
        return out;
    }

    // Sorts the children of one 6.x model into up to two objects: the Model itself, plus either a
    // Geometry or a NodeAttribute. Their ids are kept in mModels, so later passes can redirect
    // connections and animation to the right part.
    void ReadModel(const doc::Record &r, const std::string &key)
    {
        const auto [name, className] = doc::splitObjectName(fbx6::text(r, 0));
        const std::string_view subclass = fbx6::text(r, 1);
        doc::Record model("Model", r.values());
        doc::Record properties = fbx6::properties70(r.child("Properties60"));
        model.add(properties);
        ModelParts parts;
        doc::Record geometry("Geometry", {doc::Value::string(doc::joinObjectName(name, "Geometry")), doc::Value::string("Mesh")});
        doc::Record attribute("NodeAttribute", {});
        for (const doc::Record &c : r.children()) {
            if (c.name() == "Properties60")
                continue;
            if (isNodeRecord(c.name()))
                model.add(c);
            else if (subclass == "Mesh" || r.child("Vertices"))
                geometry.add(withArrays(c));
            else
                attribute.add(withArrays(c));
            // Shape names are remembered because their weights, and the take channels that animate
            // them, can be recognised only by these names.
            if (c.name() == "Shape")
                parts.shapes.emplace_back(fbx6::text(c, 0));
        }
        // The model gets its id first, since the connections made below need it as their
        // destination.
        parts.model = mUp.add(std::move(model));
        mUp.ids.emplace(key, parts.model);
        if (subclass == "Mesh" || r.child("Vertices")) {
            // Weights of inline shapes are model properties named after them.
            doc::Record shapeWeights("Properties70");
            for (const doc::Record &p : properties.childrenNamed("P"))
                if (std::find(parts.shapes.begin(), parts.shapes.end(), fbx6::text(p, 0)) != parts.shapes.end())
                    shapeWeights.add(p);
            // The weights are copied, not moved: the model's own Properties70 keeps them too.
            geometry.add(std::move(shapeWeights));
            parts.geometry = mUp.add(std::move(geometry));
            mUp.connect(parts.geometry, parts.model);
        } else {
            const auto kind = std::find_if(kAttributeKinds.begin(), kAttributeKinds.end(),
                                           [&](const AttributeKind &k) { return k.modelClass == subclass; });
            // For a sub-class not in the table, parts.attribute stays 0 and take channels fall
            // back to the model.
            if (kind != kAttributeKinds.end()) {
                // The model holds its attribute's properties in 6.x.
                attribute.values() = {doc::Value::string(doc::joinObjectName(name, "NodeAttribute")),
                                      doc::Value::string(std::string(kind->subclass))};
                attribute.add(std::move(properties));
                attribute.add("TypeFlags", {doc::Value::string(std::string(kind->typeFlags))});
                parts.attribute = mUp.add(std::move(attribute));
                mUp.connect(parts.attribute, parts.model);
            }
        }
        mModels.emplace(key, std::move(parts));
    }

    // Pose entries name their node; 7.x names it by id.
    void ResolvePoses()
    {
        for (doc::Record &pose : mUp.objects.children()) {
            if (pose.name() != "Pose")
                continue;
            for (doc::Record &entry : pose.children()) {
                doc::Record *node = entry.name() == "PoseNode" ? entry.child("Node") : nullptr;
                if (!node || !node->valueAt(0) || !node->valueAt(0)->isString())
                    continue;
                // The lookup must finish before the assignment below, which replaces the string it
                // reads.
                const auto id = mUp.ids.find(fbx6::objectKey(fbx6::text(*node, 0)));
                node->values() = {doc::Value::int64(id == mUp.ids.end() ? -1 : id->second)};
            }
        }
    }

    // Resolves both ends of each connection and passes it on, except where 7.x attaches the source
    // elsewhere: textures are held back for ConnectTextures and deformers go to the geometry. It
    // also notes which models have a parent and which materials each model uses.
    void ReadConnections()
    {
        const doc::Record *connections = mSix.section("Connections");
        if (!connections)
            return;
        for (const doc::Record &c : connections->childrenNamed("Connect")) {
            const std::string_view kind = fbx6::text(c, 0);
            const std::string src = fbx6::objectKey(fbx6::text(c, 1)), dst = fbx6::objectKey(fbx6::text(c, 2));
            const auto s = mUp.ids.find(src);
            // The scene is not among the objects, so it is recognised by its key and connected as
            // id 0 without a lookup.
            const bool toScene = dst == "Model::Scene";
            const auto d = toScene ? mUp.ids.end() : mUp.ids.find(dst);
            if (s == mUp.ids.end() || (!toScene && d == mUp.ids.end())) {
                Warn(c, "connection of \"" + src + "\" to \"" + dst + "\" names an object the file lacks; ignored");
                continue;
            }
            const std::int64_t dstId = toScene ? 0 : d->second;
            // Reached only when both ends were found. A model whose parent is missing is therefore
            // not marked, and PlaceOrphanModels puts it under the root.
            if (src.starts_with("Model::"))
                mParented.insert(src);
            if (src.starts_with("Texture::") && mModels.contains(dst)) {
                // The order of arrival is kept because it is the index that TextureId refers to.
                mModelTextures[dst].push_back(s->second);
                continue;
            }
            // Deformers belong to the model's geometry in 7.x.
            if (src.starts_with("Deformer::") && mModels.contains(dst) && mModels.at(dst).geometry) {
                mUp.connect(s->second, mModels.at(dst).geometry);
                continue;
            }
            // There is no continue here: the material is noted for ConnectTextures and still
            // connected to its model below.
            if (src.starts_with("Material::") && mModels.contains(dst))
                mModelMaterials[dst].push_back(s->second);
            // Only an "OP" connection that carries a fourth value keeps a property name; others
            // become plain object connections.
            if (kind == "OP" && c.valueAt(3))
                mUp.connect(s->second, dstId, fbx6::text(c, 3));
            else
                mUp.connect(s->second, dstId);
        }
    }

    // Models no connection places (the producer cameras of every 6.x file) hang under the root,
    // as other readers show them.
    void PlaceOrphanModels()
    {
        for (const auto &[key, parts] : mModels)
            if (!mParented.contains(key))
                mOrphans.push_back(parts.model);
        // mModels has no fixed order, so sorting by id puts the models in file order and gives the
        // same output on each run.
        std::sort(mOrphans.begin(), mOrphans.end());
        for (std::int64_t id : mOrphans)
            mUp.connect(id, 0);
    }

    // A 6.x texture hangs on its model; the mesh's texture elements say which material
    // property it feeds by its place among the model's textures.
    void ConnectTextures()
    {
        for (const auto &[modelKey, textures] : mModelTextures) {
            const auto materials = mModelMaterials.find(modelKey);
            const doc::Record *geometry = nullptr;
            // The id that add() put in front of the values identifies the geometry. A model
            // without one has 0 there, which matches no object, so it is passed over. The pointer
            // stays valid through the loop because connect() adds to the connections, not to the
            // objects.
            for (const doc::Record &o : mUp.objects.children())
                if (o.name() == "Geometry" && o.valueAt(0) && o.valueAt(0)->asInt() == mModels.at(modelKey).geometry)
                    geometry = &o;
            // Without a material there is no property to connect to, so the model's textures
            // remain unconnected.
            if (materials == mModelMaterials.end() || !geometry)
                continue;
            for (const TextureChannel &channel : kTextureChannels)
                for (const doc::Record &element : geometry->childrenNamed(channel.element)) {
                    const doc::Record *ids = element.child("TextureId");
                    std::vector<std::int32_t> slots;
                    // An element without a readable, non-empty index list assigns no texture and
                    // is skipped without a warning.
                    if (!ids || !ids->valueAt(0) || !ids->valueAt(0)->decodeInto(slots) || slots.empty())
                        continue;
                    const int slot = slots.front();
                    // The sign is tested before the cast, since a negative slot such as -1 would
                    // turn into a huge unsigned number.
                    if (slot < 0 || static_cast<std::size_t>(slot) >= textures.size()) {
                        Warn(element, "texture slot " + std::to_string(slot) + " names no texture of the model; ignored");
                        continue;
                    }
                    mUp.connect(textures[static_cast<std::size_t>(slot)], materials->second.front(), channel.property);
                }
        }
    }

    // Held by reference, so the source document must outlive the upgrader.
    const doc::Document &mSix;
    Upgrade mUp;
    // Keyed like mUp.ids but holding models only, so finding a key here also tells whether a
    // connection's destination is a model.
    std::unordered_map<std::string, ModelParts> mModels;
    std::unordered_set<std::string> mParented;
    std::vector<std::int64_t> mOrphans;
    // Ordered maps, so that texture connections and their warnings come out in the same order on
    // each run.
    std::map<std::string, std::vector<std::int64_t>> mModelTextures, mModelMaterials;
};

} // namespace

doc::Document UpgradeFbx6Layout(const doc::Document &six, std::vector<std::string> &warnings)
{
    return Fbx6Upgrader(six, warnings).Run();
}

} // namespace fbx::io
