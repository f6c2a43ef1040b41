/*
 * Decides which scene objects go into the file, gives them ids, and supplies the record and
 * property writing that the export passes share. Construction does the selection: it collects the
 * scene's objects, follows their sources until nothing new turns up, and only then numbers them.
 * Afterwards a pass asks for an object's class template, adds its record, which also counts it for
 * Definitions, and then adds the properties that differ from that template. Templates are created
 * on first use in a private manager and stay valid as long as the context does.
 */
#include "export_context.hpp"

#include <fbx/document/object_name.hpp>
#include <fbx/scene/fbx_manager.hpp>
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_camera.hpp>
#include <fbx/scene/fbx_deformer.hpp>
#include <fbx/scene/fbx_document_info.hpp>
#include <fbx/scene/fbx_light.hpp>
#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_pose.hpp>
#include <fbx/scene/fbx_scene.hpp>
#include <fbx/scene/fbx_selection.hpp>
#include <fbx/scene/fbx_shape.hpp>
#include <fbx/scene/fbx_surface_material.hpp>
#include <fbx/scene/fbx_texture.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace fbx::exporting {

namespace {

using Factory = FbxObject *(*)(FbxManager *);
// Wraps each class's Create in one common signature, so the table below can hold plain function
// pointers.
template <class T> FbxObject *make(FbxManager *manager) { return T::Create(manager, ""); }

// Classes whose defaults go into Definitions as property templates. Most derived first, so the
// first class an object Is<> is its own.
const std::array<std::pair<const FbxClassId *, Factory>, 16> &templateFactories()
{
    // Phong materials derive from Lambert, which derives from the base material; with Lambert
    // first, a Phong object would be compared to a Lambert template. The array size must match the
    // list, since an unfilled entry would be a null class id that templateFor dereferences.
    static const std::array<std::pair<const FbxClassId *, Factory>, 16> factories{{
        {&FbxMesh::ClassId, make<FbxMesh>},
        {&FbxNode::ClassId, make<FbxNode>},
        {&FbxNull::ClassId, make<FbxNull>},
        {&FbxSkeleton::ClassId, make<FbxSkeleton>},
        {&FbxMarker::ClassId, make<FbxMarker>},
        {&FbxCamera::ClassId, make<FbxCamera>},
        {&FbxLight::ClassId, make<FbxLight>},
        {&FbxSurfacePhong::ClassId, make<FbxSurfacePhong>},
        {&FbxSurfaceLambert::ClassId, make<FbxSurfaceLambert>},
        {&FbxSurfaceMaterial::ClassId, make<FbxSurfaceMaterial>},
        {&FbxFileTexture::ClassId, make<FbxFileTexture>},
        {&FbxLayeredTexture::ClassId, make<FbxLayeredTexture>},
        {&FbxAnimStack::ClassId, make<FbxAnimStack>},
        {&FbxAnimLayer::ClassId, make<FbxAnimLayer>},
        {&FbxAnimCurveNode::ClassId, make<FbxAnimCurveNode>},
        {&FbxSelectionSet::ClassId, make<FbxSelectionSet>},
    }};
    return factories;
}

// Objects the file has a record for; settings, document information and IO objects are
// written elsewhere or not at all.
bool isWritable(const FbxObject &o)
{
    // Node attributes are decided here alone. A kind not in this list is kept out of the file and
    // named in a warning by reportUnwritableAttributes.
    if (o.Is<FbxNodeAttribute>())
        return o.Is<FbxMesh>() || o.Is<FbxShape>() || o.Is<FbxNull>() || o.Is<FbxSkeleton>() ||
               o.Is<FbxMarker>() || o.Is<FbxCamera>() || o.Is<FbxLight>();
    return o.Is<FbxNode>() || o.Is<FbxSurfaceMaterial>() || o.Is<FbxFileTexture>() ||
           o.Is<FbxLayeredTexture>() || o.Is<FbxVideo>() || o.Is<FbxDeformer>() || o.Is<FbxSubDeformer>() || o.Is<FbxPose>() ||
           o.Is<FbxAnimStack>() || o.Is<FbxAnimLayer>() || o.Is<FbxAnimCurveNode>() || o.Is<FbxAnimCurve>() ||
           o.Is<FbxSelectionSet>() || o.Is<FbxSelectionNode>();
}

bool isBlendShapePart(const FbxObject &o)
{
    return o.Is<FbxBlendShape>() || o.Is<FbxBlendShapeChannel>() || o.Is<FbxShape>();
}

// Ids look like the large numbers other writers use and never collide with the root's 0.
constexpr std::int64_t kFirstId = ExportContext::kDocumentId + 1;

bool sameValue(const FbxPropertyData &a, const FbxPropertyData &b)
{
    // All stored forms of the value have to match, the type and enum items too. Flags and label
    // are not compared.
    return a.type == b.type && a.number == b.number && a.integer == b.integer && a.Text() == b.Text() &&
           a.EnumItems() == b.EnumItems();
}

// The second type text other writers put beside a type name.
std::string_view typeLabel(std::string_view type)
{
    static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
        {"double", "Number"}, {"Vector3D", "Vector"}, {"ColorRGB", "Color"}, {"int", "Integer"},
        {"KTime", "Time"},    {"KString", ""},       {"enum", ""},           {"bool", ""},
    };
    // A type not in the table gets the same empty label as those listed with one.
    for (const auto &[name, label] : kLabels)
        if (name == type)
            return label;
    return "";
}

std::string flagText(unsigned flags, bool animated)
{
    // The letters are added in a fixed order. An animatable user property driven by a curve node
    // gives "A+U"; the plus comes from the connection, not from a flag.
    std::string f;
    if (flags & FbxPropertyFlags::eAnimatable)
        f += 'A';
    if (animated)
        f += '+';
    if (flags & FbxPropertyFlags::eUserDefined)
        f += 'U';
    if (flags & FbxPropertyFlags::eHidden)
        f += 'H';
    return f;
}

std::string joinedItems(const std::vector<std::string> &items)
{
    std::string s;
    // The separator goes before each item but the first: "a", "b", "c" become "a~b~c", and an
    // empty list gives an empty string.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            s += '~';
        s += items[i];
    }
    return s;
}

} // namespace

std::string objectName(const FbxObject &object, std::string_view className)
{
    return doc::joinObjectName(object.Name(), className);
}

void appendPropertyRecord(doc::Record &properties70, const FbxProperty &property, std::string_view fileName)
{
    using doc::Value;
    const FbxPropertyData &d = *property.View();
    // The type's own name is used if it is valid and not empty; otherwise the name kept from the
    // file is, so a property of an unknown type still has one.
    const std::string typeName = d.type.Valid() && *d.type.GetName() ? d.type.GetName() : d.FileTypeName();
    // A label stored on the property wins over the one from the table.
    const std::string label(d.Label().empty() ? typeLabel(typeName) : d.Label());
    bool animated = false;
    for (const FbxObject *src : d.SrcObjects())
        animated = animated || src->Is<FbxAnimCurveNode>();

    doc::Record &p = properties70.add("P", {Value::string(std::string(fileName)), Value::string(typeName),
                                            Value::string(label), Value::string(flagText(d.flags, animated))});
    auto &v = p.values();
    // The values follow the four leading strings, and their number and kind depend on the type.
    // Small integers are widened to 32 bits, while times and 64-bit integers are written as 64-bit
    // values.
    switch (d.type.GetType()) {
    case eFbxBool:
        v.push_back(Value::int32(property.Get<bool>() ? 1 : 0));
        break;
    case eFbxChar: case eFbxUChar: case eFbxShort: case eFbxUShort: case eFbxUInt: case eFbxInt:
        v.push_back(Value::int32(property.Get<int>()));
        break;
    case eFbxEnum:
        v.push_back(Value::int32(property.Get<int>()));
        // Readers take a user enum's layout as value plus item list, an empty list included.
        if (!d.EnumItems().empty() || (d.flags & FbxPropertyFlags::eUserDefined))
            v.push_back(Value::string(joinedItems(d.EnumItems())));
        break;
    case eFbxLongLong: case eFbxULongLong: case eFbxTime:
        v.push_back(Value::int64(property.Get<FbxLongLong>()));
        break;
    case eFbxFloat:
        v.push_back(Value::float32(static_cast<float>(d.number[0])));
        break;
    case eFbxHalfFloat: case eFbxDouble: case eFbxDouble2: case eFbxDouble3: case eFbxDouble4:
        // One value per component: a three-component vector or colour adds three doubles.
        for (int i = 0; i < d.type.GetComponentCount(); ++i)
            v.push_back(Value::float64(d.number[static_cast<std::size_t>(i)]));
        break;
    case eFbxDistance:
        // A distance is a number followed by its unit, with centimetres assumed if the property
        // has no unit text.
        v.push_back(Value::float32(static_cast<float>(d.number[0])));
        v.push_back(Value::string(d.Text().empty() ? "cm" : d.Text()));
        break;
    case eFbxString: case eFbxDateTime:
        v.push_back(Value::string(d.Text()));
        break;
    case eFbxUndefined:
        // A type the component does not know: keep what the file gave.
        if (!d.Text().empty())
            v.push_back(Value::string(d.Text()));
        else
            v.push_back(Value::float64(d.number[0]));
        break;
    default: // references, compounds, blobs and matrices carry no value here
        break;
    }
}

ExportContext::ExportContext(const FbxScene &scene, const ExportOptions &options)
    : mScene(scene), mOptions(options), mDocument(options.version, options.encoding),
      mTemplateManager(FbxManager::Create())
{
    // Runs last, when the options it reads through version() are set. Ids are therefore final
    // before a pass can ask for one.
    gather();
}

// The manager takes the templates and the default document information with it, so pointers from
// templateFor must not outlive the context.
ExportContext::~ExportContext() { mTemplateManager->Destroy(); }

void ExportContext::gather()
{
    const FbxNode *root = mScene.GetRootNode();
    // Entering the root first makes reach() skip it: it gets id 0 but never joins mObjects.
    mIds.emplace(root, 0);
    const int n = mScene.GetSrcObjectCount();
    for (int i = 0; i < n; ++i)
        reach(mScene.GetSrcObject(i));
    // Reached objects may sit outside the scene (a material only on a node's list).
    for (std::size_t i = 0; i < mObjects.size(); ++i) {
        const FbxObject *o = mObjects[i];
        for (const FbxObject *src : o->SrcObjects())
            reach(src);
        for (FbxProperty p = o->GetFirstProperty(); p.IsValid(); p = o->GetNextProperty(p))
            for (const FbxObject *src : p.View()->SrcObjects())
                reach(src);
    }
    // Ids follow list order, so the first object gets 1000000, one above the document id. They
    // replace the -1 that reach() stored.
    std::int64_t next = kFirstId;
    for (const FbxObject *o : mObjects)
        mIds[o] = next++;
    reportUnwritableAttributes();
}

void ExportContext::reportUnwritableAttributes()
{
    for (const FbxObject *o : mObjects) {
        const auto *node = o->As<FbxNode>();
        // The test for node is part of the loop condition, so objects that are not nodes do no
        // rounds. A null attribute is passed over.
        for (int i = 0; node && i < node->GetNodeAttributeCount(); ++i)
            if (const FbxNodeAttribute *a = node->GetNodeAttributeByIndex(i); a && !isWritable(*a))
                warn("node '" + node->Name() + "': attribute '" + a->Name() +
                     "' is of a kind this writer does not write (NURBS curve or surface, patch, trim, stereo "
                     "camera, LOD group...); left out");
    }
}

void ExportContext::reach(const FbxObject *object)
{
    // The lookup keeps each object in the list once and ends cycles in the connections.
    if (!object || mIds.contains(object) || !isWritable(*object))
        return;
    // Below 7200 shapes are stored inside their geometry, so blend shape parts get no record and
    // no id of their own.
    if (version() < kBlendShapeDeformerVersion && isBlendShapePart(*object))
        return;
    mObjects.push_back(object);
    mIds.emplace(object, -1); // marks it seen; real ids are given once the list is complete
}

bool ExportContext::isExported(const FbxObject *object) const
{
    auto it = mIds.find(object);
    // The root counts as exported with its 0. An object that is only marked as seen, with -1, does
    // not.
    return it != mIds.end() && it->second >= 0;
}

std::int64_t ExportContext::idOf(const FbxObject *object) const
{
    auto it = mIds.find(object);
    // An unknown object gives -1, which is not a valid file id; check isExported() first.
    return it == mIds.end() ? -1 : it->second;
}

const FbxObject *ExportContext::templateFor(const FbxObject &object)
{
    for (const auto &[classId, factory] : templateFactories()) {
        if (!object.GetClassId().Is(*classId))
            continue;
        // The null is only a placeholder, so one lookup both finds and reserves the entry and the
        // factory runs once per class. Objects of a class thus share one template pointer, which
        // countDefinition relies on to spot duplicates.
        auto [it, added] = mTemplates.emplace(classId, nullptr);
        if (added)
            it->second = factory(mTemplateManager);
        return it->second;
    }
    return nullptr;
}

const FbxDocumentInfo *ExportContext::defaultDocumentInfo()
{
    // Created on the first call and returned again on later ones.
    if (!mDefaultInfo)
        mDefaultInfo = FbxDocumentInfo::Create(mTemplateManager, "");
    return mDefaultInfo;
}

void ExportContext::countDefinition(std::string_view type, const FbxObject *templateOf)
{
    // A linear search over a vector keeps the types in the order of their first use, which is the
    // order Definitions lists them in.
    auto it = std::find_if(mDefinitions.begin(), mDefinitions.end(),
                           [&](const Definition &d) { return d.type == type; });
    if (it == mDefinitions.end())
        it = mDefinitions.insert(mDefinitions.end(), Definition{std::string(type), 0, {}});
    ++it->count;
    // The count rises with every object, but a template is listed once. A type may collect several
    // templates if objects of different classes share it.
    if (templateOf && std::find(it->templates.begin(), it->templates.end(), templateOf) == it->templates.end())
        it->templates.push_back(templateOf);
}

doc::Record &ExportContext::addObject(const FbxObject &object, std::string_view recordName,
                                      std::string_view className, std::string_view subClass,
                                      std::string_view definitionType, const FbxObject *templateOf)
{
    // Counting here keeps the Definitions totals equal to the records added through this call.
    countDefinition(definitionType, templateOf);
    return objectsSection().add(std::string(recordName),
                                {doc::Value::int64(idOf(&object)), doc::Value::string(objectName(object, className)),
                                 doc::Value::string(std::string(subClass))});
}

std::string_view ExportContext::propertyFileName(const FbxObject &owner, std::string_view name) const
{
    // At 7200 a light's "OuterAngle" is written as "Cone angle"; at 7300 it keeps its name, as
    // does a property of that name on any other class.
    if (version() < kLightAngleNamesVersion && owner.Is<FbxLight>()) {
        if (name == "InnerAngle")
            return "HotSpot";
        if (name == "OuterAngle")
            return "Cone angle";
    }
    // This is the caller's own view, not a copy, so the result is valid only while the name passed
    // in is.
    return name;
}

void ExportContext::addProperties(doc::Record &record, const FbxObject &object, const FbxObject *base,
                                  std::span<const std::string_view> skip)
{
    // Built apart from the record and moved in at the end, so that an empty block can simply be
    // dropped.
    doc::Record props("Properties70");
    for (FbxProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p)) {
        const FbxPropertyData &d = *p.View();
        if (d.flags & FbxPropertyFlags::eNotSavable)
            continue;
        if (std::find(skip.begin(), skip.end(), d.Name()) != skip.end())
            continue;
        // User properties are always written, since they belong to the single object and a class
        // template cannot supply them.
        if (base && !(d.flags & FbxPropertyFlags::eUserDefined)) {
            // Class properties sit at the same place in the template; look further only if not.
            const FbxProperty same(const_cast<FbxObject *>(base), p.GetIndex());
            const FbxPropertyData *t = same.IsValid() && same.View()->Name() == d.Name()
                                           ? same.View()
                                           : base->FindProperty(d.NameCStr()).View();
            // A property with sources is written even at its default value, so its record can
            // carry the animation flag and the connection has a property to refer to.
            if (t && sameValue(d, *t) && d.SrcObjects().empty())
                continue;
        }
        appendPropertyRecord(props, p, propertyFileName(object, d.Name()));
    }
    if (!props.children().empty())
        record.add(std::move(props));
}

} // namespace fbx::exporting
