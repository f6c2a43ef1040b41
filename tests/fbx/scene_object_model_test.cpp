// The object layer on small hand-made files: property templates and defaults, data types,
// user properties, connections (good and broken), mesh decoding and shapes.
#include "scene_import_support.hpp"

#include <fbx/document/reader.hpp>
#include <fbx/document/writer.hpp>
#include <fbx/io/fbx_io_settings.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

// Keeps the file's bytes beside the manager, because the importer is handed a pointer and a length
// into `text`. Leave `text` unchanged after the import has been given its address.
struct Loaded
{
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
    fbx::FbxScene *scene = nullptr;
    fbx::FbxImporter *importer = nullptr;
    std::string text;
    bool ok = false;
};

// Imports an ASCII file made of the given Objects, Connections and Definitions bodies.
std::unique_ptr<Loaded> load(const std::string &objects, const std::string &connections,
                             const std::string &definitions = "", const std::string &extra = "")
{
    auto l = std::make_unique<Loaded>();
    // `extra` lands at the top level, between the header and Definitions, which is where the
    // animation tests put their Documents and Takes records. Each body is pasted straight before
    // its closing brace, so a nonempty one should end with a line break.
    l->text = "; FBX 7.4.0 project file\n"
              "FBXHeaderExtension:  {\n FBXHeaderVersion: 1003\n FBXVersion: 7400\n Creator: \"hand made\"\n}\n" +
              extra + "Definitions:  {\n" + definitions + "}\nObjects:  {\n" + objects + "}\nConnections:  {\n" +
              connections + "}\n";
    l->importer = fbx::FbxImporter::Create(l->manager.get(), "");
    l->scene = fbx::FbxScene::Create(l->manager.get(), "");
    // No settings are passed, so the importer picks its own thread count here; loadBinary is the
    // variant that can fix it. Import() is skipped when initialization fails.
    l->ok = l->importer->InitializeFromMemory(l->text.data(), l->text.size()) && l->importer->Import(l->scene);
    return l;
}

// A case-sensitive substring match, so a test can name the part of a message it cares about
// without depending on the offset or the rest of the wording.
bool anyWarningContains(const fbx::FbxImporter &importer, const std::string &part)
{
    for (const auto &w : importer.GetWarnings())
        if (w.find(part) != std::string::npos)
            return true;
    return false;
}

// The values differ from the class defaults so that a test can tell which level answered: scaling
// is 2 here and 1 in the class. "TemplateOnly" and the long name are given by the template and not
// by the objects, and "Mode" carries two enum items, Off and On.
const char *kNodeTemplate = R"(ObjectType: "Model" {
  Count: 2
  PropertyTemplate: "FbxNode" {
    Properties70:  {
      P: "Lcl Scaling", "Lcl Scaling", "", "A",2,2,2
      P: "RotationOrder", "enum", "", "",4
      P: "TemplateOnly", "Number", "", "",5
      P: "A rather long template-only name", "Number", "Shared label", "",5
      P: "Note", "KString", "", "", "from the template"
      P: "Mode", "enum", "", "",1,"Off~On"
    }
  }
}
)";

// Each expectation picks out one level of the lookup. Cube stores RotationOrder 1, which hides the
// template's 4; Plain stores nothing and gets the 4; Visibility is in neither the object nor the
// template, so the class value 1 answers.
TEST(ScenePropertyModel, ValuesComeFromObjectThenTemplateThenClassDefaults)
{
    auto l = load(R"(Model: 10, "Model::Cube", "Mesh" {
  Properties70:  {
    P: "Lcl Translation", "Lcl Translation", "", "A",1,2,3
    P: "RotationOrder", "enum", "", "",1
  }
}
Model: 11, "Model::Plain", "Null" {
}
)",
                  "C: \"OO\",10,0\nC: \"OO\",11,0\n", kNodeTemplate);
    ASSERT_TRUE(l->ok) << l->importer->GetStatus().GetErrorString();
    fbx::FbxNode *cube = l->scene->FindNodeByName("Cube");
    fbx::FbxNode *plain = l->scene->FindNodeByName("Plain");
    // Both lookups can come back null if the import named the nodes differently; the ASSERT ends
    // the test before either pointer is used.
    ASSERT_TRUE(cube && plain);
    EXPECT_EQ(cube->FindProperty("Lcl Translation").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(1, 2, 3)); // object
    EXPECT_EQ(cube->FindProperty("RotationOrder").Get<int>(), 1);                                      // object over template
    EXPECT_EQ(plain->FindProperty("RotationOrder").Get<int>(), 4);                                     // template
    EXPECT_EQ(plain->FindProperty("Lcl Scaling").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(2, 2, 2));    // template
    EXPECT_DOUBLE_EQ(plain->FindProperty("Visibility").Get<double>(), 1.0);                            // class default
    EXPECT_EQ(plain->FindProperty("DefaultAttributeIndex").Get<int>(), -1);
    EXPECT_DOUBLE_EQ(plain->FindProperty("TemplateOnly").Get<double>(), 5.0);
    EXPECT_FALSE(plain->FindProperty("lcl scaling").IsValid()); // names are case-sensitive
    // A camera without its own values answers the defaults callers rely on.
    auto *camera = fbx::FbxCamera::Create(l->scene, "cam");
    EXPECT_DOUBLE_EQ(camera->FindProperty("FilmWidth").Get<double>(), 0.816);
    EXPECT_EQ(camera->GetApertureMode(), fbx::FbxCamera::eVertical);
    auto *phong = fbx::FbxSurfacePhong::Create(l->scene, "Default");
    EXPECT_EQ(phong->FindProperty(fbx::FbxSurfaceMaterial::sTransparentColor).Get<fbx::FbxDouble3>(), fbx::FbxDouble3(0, 0, 0));
    EXPECT_EQ(phong->FindProperty(fbx::FbxSurfaceMaterial::sDiffuse).Get<fbx::FbxDouble3>(), fbx::FbxDouble3(0.8, 0.8, 0.8));
}

// Objects made from one template share the names and labels of its properties: each keeps its
// own values, labels and later properties, and the names outlive the import that read them.
TEST(ScenePropertyModel, ObjectsOfOneTemplateShareNamesButNothingTheyChange)
{
    auto l = load(R"(Model: 10, "Model::A", "Null" {
}
Model: 11, "Model::B", "Null" {
  Properties70:  {
    P: "Own", "int", "Integer", "U",7
    P: "Note", "KString", "", "", "from B"
  }
}
Model: 12, "Model::C", "Null" {
}
)",
                  "C: \"OO\",10,0\nC: \"OO\",11,0\nC: \"OO\",12,0\n", kNodeTemplate);
    ASSERT_TRUE(l->ok) << l->importer->GetStatus().GetErrorString();
    l->importer->Destroy(); // the reader and its copies of the template go
    fbx::FbxNode *a = l->scene->FindNodeByName("A");
    fbx::FbxNode *b = l->scene->FindNodeByName("B");
    fbx::FbxNode *c = l->scene->FindNodeByName("C");
    ASSERT_TRUE(a && b && c);
    const char *kLong = "A rather long template-only name";
    // A and C store no properties and B stores two others, so for these names the three nodes must
    // give the same template answers. "Own" is the exception and is valid on B alone.
    for (fbx::FbxNode *n : {a, b, c}) {
        SCOPED_TRACE(n->GetName());
        EXPECT_EQ(n->FindProperty("Lcl Scaling").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(2, 2, 2));
        EXPECT_EQ(n->FindProperty("RotationOrder").Get<int>(), 4);
        EXPECT_DOUBLE_EQ(n->FindProperty(kLong).Get<double>(), 5.0);
        EXPECT_STREQ(n->FindProperty(kLong).GetLabel(), "Shared label");
        // The second argument turns case sensitivity off. The same spelling without it must find
        // nothing.
        EXPECT_TRUE(n->FindProperty("a RATHER long TEMPLATE-ONLY name", false).IsValid());
        EXPECT_FALSE(n->FindProperty("a RATHER long TEMPLATE-ONLY name").IsValid());
        // One letter short of "Lcl Scaling": a lookup that compared only a prefix would wrongly
        // match.
        EXPECT_FALSE(n->FindProperty("Lcl Scalin").IsValid());
        EXPECT_STREQ(n->FindProperty("Mode").GetEnumValue(1), "On");
        EXPECT_EQ(n->FindProperty("Own").IsValid(), n == b);
    }
    EXPECT_EQ(a->FindProperty("Note").Get<fbx::FbxString>(), "from the template");
    EXPECT_EQ(b->FindProperty("Note").Get<fbx::FbxString>(), "from B");
    EXPECT_EQ(b->FindProperty("Own").Get<int>(), 7);

    // Same names in the same order, whichever object was read first.
    auto names = [](const fbx::FbxNode *n) {
        // Walks the object's own chain of properties until an invalid one marks the end, so the
        // result shows the order as well as the names.
        std::vector<std::string> out;
        for (auto p = n->GetFirstProperty(); p.IsValid(); p = n->GetNextProperty(p))
            out.emplace_back(p.GetName());
        return out;
    };
    // B is left out because its "Own" property makes its list longer than the other two.
    EXPECT_EQ(names(a), names(c));

    // Changes stay with the object changed.
    fbx::FbxProperty changed = a->FindProperty(kLong);
    // From here A changes a value, a label, an enum list, a flag and a connection while C gains a
    // property. Each kind of change is then checked on the object that made it and on one that did
    // not, since a write reaching shared data would show up on both.
    changed.Set(9.0);
    changed.SetLabel("Mine");
    a->FindProperty("Mode").AddEnumValue("Auto");
    fbx::FbxProperty later = fbx::FbxProperty::Create(c, fbx::FbxDoubleDT, "Later");
    later.Set(3.0);
    EXPECT_STREQ(a->FindProperty(kLong).GetLabel(), "Mine");
    EXPECT_STREQ(c->FindProperty(kLong).GetLabel(), "Shared label");
    EXPECT_DOUBLE_EQ(c->FindProperty(kLong).Get<double>(), 5.0);
    // A now holds Off, On and Auto; C still has the template's two items.
    EXPECT_EQ(a->FindProperty("Mode").GetEnumCount(), 3);
    EXPECT_EQ(c->FindProperty("Mode").GetEnumCount(), 2);
    EXPECT_DOUBLE_EQ(c->FindProperty("Later").Get<double>(), 3.0);
    EXPECT_FALSE(a->FindProperty("Later").IsValid());
    // Creating a property under a name the object already has must return the existing one. A
    // second entry would also break the comparison of name lists further down.
    EXPECT_EQ(fbx::FbxProperty::Create(c, fbx::FbxDoubleDT, kLong), c->FindProperty(kLong)); // no second one
    a->FindProperty("Lcl Scaling").ModifyFlag(fbx::FbxPropertyFlags::eAnimatable, false);
    // The link is made on A's property, not on A itself, so C's property of the same name must
    // still report no sources.
    a->FindProperty("TemplateOnly").ConnectSrcObject(b);
    EXPECT_FALSE(a->FindProperty("Lcl Scaling").GetFlag(fbx::FbxPropertyFlags::eAnimatable));
    EXPECT_TRUE(c->FindProperty("Lcl Scaling").GetFlag(fbx::FbxPropertyFlags::eAnimatable));
    EXPECT_EQ(a->FindProperty("TemplateOnly").GetSrcObject(), b);
    EXPECT_EQ(c->FindProperty("TemplateOnly").GetSrcObjectCount(), 0);
    // Writes keep each property in its place; an added one comes last.
    std::vector<std::string> cNames = names(c);
    EXPECT_EQ(cNames.back(), "Later");
    cNames.pop_back();
    // A has written to several of its template properties by now, while C only gained "Later".
    // With that last name removed the lists must match, so a written property has to stay at its
    // old position instead of moving to the end.
    EXPECT_EQ(names(a), cNames);

    // The others keep working once one of them is gone.
    a->Destroy();
    // A was the object that changed the most. If the names or labels B and C read had belonged to
    // it, these reads would go to freed memory.
    EXPECT_STREQ(c->FindProperty(kLong).GetName(), kLong);
    EXPECT_STREQ(b->FindProperty(kLong).GetLabel(), "Shared label");
}

// Nodes made outside an import read their class's defaults from one copy until they write:
// a write, a flag, a link or an added property stays with the node that made it, and nodes made
// later, or by another manager, still start from the class's values.
TEST(ScenePropertyModel, NodesShareTheirClassDefaultsUntilTheyWriteTheirOwn)
{
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager.get(), "");
    auto names = [](const fbx::FbxNode *n) {
        std::vector<std::string> out;
        for (auto p = n->GetFirstProperty(); p.IsValid(); p = n->GetNextProperty(p))
            out.emplace_back(p.GetName());
        return out;
    };
    fbx::FbxNode *a = fbx::FbxNode::Create(scene, "a");
    fbx::FbxNode *b = fbx::FbxNode::Create(scene, "b");
    // Taken before anything is written, this list is the reference for the nodes that stay
    // unwritten and, later, for the order on the node that wrote.
    const std::vector<std::string> classNames = names(a);
    ASSERT_GE(classNames.size(), 30u);
    EXPECT_EQ(classNames.front(), "QuaternionInterpolate");

    // Each of these calls changes the node in a different way: a value, the visibility, a flag, a
    // link on a property, an attribute and an added property. Each has a matching expectation in
    // the loop below that the other nodes did not see it.
    a->FindProperty("Lcl Translation").Set(fbx::FbxDouble3(1, 2, 3));
    a->SetVisibility(false);
    a->FindProperty("Lcl Scaling").ModifyFlag(fbx::FbxPropertyFlags::eAnimatable, false);
    a->SetTarget(b);
    a->SetNodeAttribute(fbx::FbxNull::Create(scene, "attr"));
    fbx::FbxProperty::Create(a, fbx::FbxDoubleDT, "Added").Set(4.0);

    // The three nodes compared differ in when and where they were made: `b` before the writes,
    // `later` after them, and `elsewhere` on a second manager and outside any scene. A write that
    // leaked into the class's copy would show on `later` even if `b` had looked right.
    fbx::FbxNode *later = fbx::FbxNode::Create(scene, "later");
    fbx_test::ManagerPtr other{fbx::FbxManager::Create()};
    fbx::FbxNode *elsewhere = fbx::FbxNode::Create(other.get(), "elsewhere");
    for (fbx::FbxNode *n : {b, later, elsewhere}) {
        SCOPED_TRACE(n->GetName());
        EXPECT_EQ(n->FindProperty("Lcl Translation").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(0, 0, 0));
        EXPECT_EQ(n->FindProperty("Lcl Scaling").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(1, 1, 1));
        EXPECT_TRUE(n->GetVisibility());
        EXPECT_TRUE(n->FindProperty("Lcl Scaling").GetFlag(fbx::FbxPropertyFlags::eAnimatable));
        EXPECT_EQ(n->GetTarget(), nullptr);
        EXPECT_EQ(n->GetDefaultNodeAttributeIndex(), -1);
        EXPECT_FALSE(n->FindProperty("Added").IsValid());
        EXPECT_EQ(names(n), classNames);
        EXPECT_TRUE(n->HasPropertyWithFlag(fbx::FbxPropertyFlags::eAnimatable)); // a shared value's
        EXPECT_FALSE(n->HasPropertyWithFlag(fbx::FbxPropertyFlags::eUserDefined));
    }
    EXPECT_EQ(a->FindProperty("Lcl Translation").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(1, 2, 3));
    EXPECT_FALSE(a->GetVisibility());
    EXPECT_FALSE(a->FindProperty("Lcl Scaling").GetFlag(fbx::FbxPropertyFlags::eAnimatable));
    EXPECT_EQ(a->GetTarget(), b);
    // Setting an attribute moved the index from the default -1 to 0, the first attribute.
    EXPECT_EQ(a->GetDefaultNodeAttributeIndex(), 0);
    EXPECT_DOUBLE_EQ(a->FindProperty("Added").Get<double>(), 4.0);
    // "Added" was created in code, and creation alone does not mark a property as user-defined.
    // The flag has to be set explicitly, as the next line does on another property.
    EXPECT_FALSE(a->HasPropertyWithFlag(fbx::FbxPropertyFlags::eUserDefined));
    a->FindProperty("Lcl Translation").ModifyFlag(fbx::FbxPropertyFlags::eUserDefined, true); // an own copy's
    EXPECT_TRUE(a->HasPropertyWithFlag(fbx::FbxPropertyFlags::eUserDefined));
    std::vector<std::string> aNames = names(a);
    EXPECT_EQ(aNames.back(), "Added");
    // Removing the added name leaves the class's own list, so the properties that were written
    // must not have changed places.
    aNames.pop_back();
    EXPECT_EQ(aNames, classNames); // written ones keep their places

    // A node going alone, or its target going, leaves the others as they were.
    b->Destroy();
    // Destroying the target removes the link from the property that pointed at it, so GetTarget()
    // answers null and not a dangling pointer.
    EXPECT_EQ(a->GetTarget(), nullptr);
    a->Destroy();
    EXPECT_EQ(later->FindProperty("Lcl Translation").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(0, 0, 0));
    EXPECT_EQ(names(later), classNames);
}

// Pivots mirror the transform properties of the file, and a node keeps what is set on them
// through refreshes either way, whether it read pivots or none.
TEST(ScenePropertyModel, PivotsFollowTheirPropertiesBothWays)
{
    auto l = load(R"(Model: 10, "Model::Pivoted", "Null" {
  Properties70:  {
    P: "RotationPivot", "Vector3D", "Vector", "",1,2,3
    P: "RotationOrder", "enum", "", "",2
    P: "QuaternionInterpolate", "enum", "", "",1
  }
}
Model: 11, "Model::Plain", "Null" {
}
Model: 12, "Model::NegativeZero", "Null" {
  Properties70:  {
    P: "ScalingOffset", "Vector3D", "Vector", "",-0.0,0,0
  }
}
)",
                  "C: \"OO\",10,0\nC: \"OO\",11,0\nC: \"OO\",12,0\n");
    ASSERT_TRUE(l->ok) << l->importer->GetStatus().GetErrorString();
    fbx::FbxNode *pivoted = l->scene->FindNodeByName("Pivoted");
    fbx::FbxNode *plain = l->scene->FindNodeByName("Plain");
    fbx::FbxNode *negativeZero = l->scene->FindNodeByName("NegativeZero");
    ASSERT_TRUE(pivoted && plain && negativeZero);
    using N = fbx::FbxNode;
    const fbx::FbxPivotSet &read = pivoted->GetTransform();
    EXPECT_TRUE(read.HasRPivot());
    // Only the rotation pivot was stored in the file. The other transform parts must read as
    // absent, not as present with a zero value.
    EXPECT_FALSE(read.HasROffset() || read.HasPreRotation() || read.HasPostRotation() || read.HasSOffset() ||
                 read.HasSPivot());
    EXPECT_EQ(pivoted->GetRotationPivot(N::eSourcePivot), fbx::FbxVector4(1, 2, 3));
    // The stored 2 is read as the enum value for YZX order.
    EXPECT_EQ(read.rotationOrder, fbx::eEulerYZX);
    EXPECT_EQ(read.quaternionInterpolation, 1);
    // The file fills the source pivots only. The destination set keeps its defaults, including XYZ
    // order, even though the source set's order came from the file.
    EXPECT_FALSE(pivoted->GetPivotSet(N::eDestinationPivot).HasRPivot());
    EXPECT_EQ(pivoted->GetPivotSet(N::eDestinationPivot).rotationOrder, fbx::eEulerXYZ);
    // A zero's sign is kept, though it counts as no offset.
    EXPECT_FALSE(negativeZero->GetTransform().HasSOffset());
    // signbit is needed because -0.0 == 0.0 is true, so an ordinary comparison could not tell
    // whether the sign was kept.
    EXPECT_TRUE(std::signbit(negativeZero->GetScalingOffset(N::eSourcePivot)[0]));

    // Both nodes go through the same steps: one read no pivot properties from the file, the other
    // several. This covers first-time writes and changes to existing values alike.
    for (N *n : {plain, pivoted}) {
        SCOPED_TRACE(n->GetName());
        // Set on the pivots: reaches the properties at the refresh, and survives reading them back.
        n->SetPivotState(N::eDestinationPivot, N::ePivotReference);
        n->SetPreRotation(N::eSourcePivot, fbx::FbxVector4(10, 0, 0));
        n->SetRotationOrder(N::eSourcePivot, fbx::eEulerZXY);
        // Setters on the pivots do not reach the properties by themselves: the property still
        // reads zero until UpdatePropertiesFromPivotsAndLimits() copies it over.
        EXPECT_EQ(n->FindProperty("PreRotation").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(0, 0, 0));
        n->UpdatePropertiesFromPivotsAndLimits();
        EXPECT_EQ(n->FindProperty("PreRotation").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(10, 0, 0));
        EXPECT_EQ(n->FindProperty("RotationOrder").Get<int>(), fbx::eEulerZXY);
        // Set on the properties: reaches the pivots when they are read again.
        n->FindProperty("PreRotation").Set(fbx::FbxDouble3(0, 0, 0));
        n->FindProperty("ScalingPivot").Set(fbx::FbxDouble3(0, 5, 0));
        n->UpdatePivotsAndLimitsFromProperties();
        // The refresh replaces the rotation of 10 that the pivots held with the property's zero,
        // and a zero rotation counts as none.
        EXPECT_FALSE(n->GetTransform().HasPreRotation());
        EXPECT_TRUE(n->GetTransform().HasSPivot());
        EXPECT_EQ(n->GetScalingPivot(N::eSourcePivot), fbx::FbxVector4(0, 5, 0));
        // The rotation order survives because the earlier refresh had already written it to its
        // property, so reading the properties back returns the same order.
        EXPECT_EQ(n->GetTransform().rotationOrder, fbx::eEulerZXY);
        // The destination set's state was set before both refreshes and must come through them
        // unchanged.
        EXPECT_EQ(n->GetPivotSet(N::eDestinationPivot).pivotState, N::ePivotReference);
    }
    // Neither refresh touched the pivot that came from the file, although other parts of the same
    // node were rewritten around it.
    EXPECT_EQ(pivoted->GetRotationPivot(N::eSourcePivot), fbx::FbxVector4(1, 2, 3));
    // What one node set is its own.
    N *later = N::Create(l->scene, "later");
    EXPECT_TRUE(later->GetTransform().IsDefault());
    EXPECT_TRUE(later->GetPivotSet(N::eDestinationPivot).IsDefault());
    later->UpdatePivotsAndLimitsFromProperties();
    // Refreshing from this node's properties reads its own class defaults, so the scaling pivot of
    // (0, 5, 0) set on the other nodes must not appear here.
    EXPECT_FALSE(later->GetTransform().HasSPivot());
}

// Attributes start from their kind's values, colour first, and keep what one of them changes
// to itself, whether made by hand, by another manager or read from a file.
TEST(ScenePropertyModel, AttributesShareTheirKindsDefaultsUntilTheyWriteTheirOwn)
{
    // One row per attribute class. `own` names a property to compare besides the colour and is
    // null for the mesh, so the steps that use it are guarded.
    struct Kind
    {
        const char *name;
        fbx::FbxNodeAttribute *(*make)(fbx::FbxObject *);
        const char *own; // a property of the kind's own, after the colour
        double ownValue;
        double grey; // of the colour
    };
    // The pointer argument only tells the compiler which class T is; it is passed as null and
    // never read. The unary plus turns the captureless lambda into a plain function pointer, the
    // type the table's `make` field needs.
    auto make = []<class T>(T *) { return +[](fbx::FbxObject *in) -> fbx::FbxNodeAttribute * { return T::Create(in, ""); }; };
    const Kind kinds[] = {
        {"null", make(static_cast<fbx::FbxNull *>(nullptr)), "Look", 1, 0.8},
        {"skeleton", make(static_cast<fbx::FbxSkeleton *>(nullptr)), "LimbLength", 1, 0.8},
        {"marker", make(static_cast<fbx::FbxMarker *>(nullptr)), "Size", 100, 0.8},
        {"camera", make(static_cast<fbx::FbxCamera *>(nullptr)), "FocalLength", 34.89327621672628, 0.8},
        {"light", make(static_cast<fbx::FbxLight *>(nullptr)), "OuterAngle", 45, 1},
        {"mesh", make(static_cast<fbx::FbxMesh *>(nullptr)), nullptr, 0, 0.8},
    };
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()}, other{fbx::FbxManager::Create()};
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager.get(), "");
    fbx::FbxScene *otherScene = fbx::FbxScene::Create(other.get(), "");
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        // `a` takes the changes and `b` is made before them. `later` is made after them and
        // `elsewhere` on the other manager, so the loop below compares all three timings with the
        // defaults.
        fbx::FbxNodeAttribute *a = k.make(scene);
        fbx::FbxNodeAttribute *b = k.make(scene);
        auto *texture = fbx::FbxFileTexture::Create(scene, "t");
        ASSERT_STREQ(a->GetFirstProperty().GetName(), "Color");
        EXPECT_FALSE(a->GetFirstProperty().GetFlag(fbx::FbxPropertyFlags::eUserDefined));
        a->FindProperty("Color").Set(fbx::FbxDouble3(0.1, 0.2, 0.3));
        a->FindProperty("Color").ModifyFlag(fbx::FbxPropertyFlags::eAnimatable, false);
        // The texture becomes a source of this one property. The count of 0 on the other
        // attributes shows that the link is not shared along with the value.
        a->FindProperty("Color").ConnectSrcObject(texture);
        if (k.own)
            a->FindProperty(k.own).Set(7.0);
        fbx::FbxProperty::Create(a, fbx::FbxDoubleDT, "Added").Set(4.0);

        fbx::FbxNodeAttribute *later = k.make(scene);
        fbx::FbxNodeAttribute *elsewhere = k.make(otherScene);
        for (fbx::FbxNodeAttribute *n : {b, later, elsewhere}) {
            const fbx::FbxProperty color = n->FindProperty("Color");
            EXPECT_EQ(color.Get<fbx::FbxDouble3>(), fbx::FbxDouble3(k.grey, k.grey, k.grey));
            EXPECT_TRUE(color.GetFlag(fbx::FbxPropertyFlags::eAnimatable));
            EXPECT_EQ(color.GetSrcObjectCount(), 0);
            if (k.own) {
                EXPECT_DOUBLE_EQ(n->FindProperty(k.own).Get<double>(), k.ownValue);
            }
            EXPECT_FALSE(n->FindProperty("Added").IsValid());
            // "Added" is the one property `a` has beyond its class, so the others must have
            // exactly one fewer. Writing to Color or the own property must not have created a
            // second entry.
            EXPECT_EQ(n->GetPropertyCount(), a->GetPropertyCount() - 1);
        }
        EXPECT_EQ(a->FindProperty("Color").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(0.1, 0.2, 0.3));
        EXPECT_FALSE(a->FindProperty("Color").GetFlag(fbx::FbxPropertyFlags::eAnimatable));
        EXPECT_EQ(a->FindProperty("Color").GetSrcObject(0), texture);
        if (k.own) {
            EXPECT_DOUBLE_EQ(a->FindProperty(k.own).Get<double>(), 7.0);
        }
        EXPECT_DOUBLE_EQ(a->FindProperty("Added").Get<double>(), 4.0);
        EXPECT_STREQ(a->GetFirstProperty().GetName(), "Color"); // a written one keeps its place

        // Added to one that has written nothing yet, then written.
        const int classCount = b->GetPropertyCount();
        // The order of steps is the reverse of what was done to `a`: a property is added while the
        // class values are still shared, and only afterwards is one of the shared ones written.
        // Both the addition and the write must hold.
        fbx::FbxProperty::Create(b, fbx::FbxDoubleDT, "Late").Set(2.0);
        ASSERT_EQ(b->GetPropertyCount(), classCount + 1);
        // Properties are numbered from 0, so index classCount, the old count, is the position just
        // after the last class property.
        EXPECT_STREQ(fbx::FbxProperty(b, classCount).GetName(), "Late");
        EXPECT_EQ(b->FindProperty("Color").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(k.grey, k.grey, k.grey));
        b->FindProperty("Color").Set(fbx::FbxDouble3(0.5, 0.5, 0.5));
        EXPECT_EQ(b->FindProperty("Color").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(0.5, 0.5, 0.5));
        EXPECT_DOUBLE_EQ(b->FindProperty("Late").Get<double>(), 2.0);
        EXPECT_FALSE(later->FindProperty("Late").IsValid());

        // The texture going alone unlinks it from the one property it was on.
        texture->Destroy();
        EXPECT_EQ(a->FindProperty("Color").GetSrcObjectCount(), 0);
        a->Destroy();
        EXPECT_EQ(later->FindProperty("Color").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(k.grey, k.grey, k.grey));
    }

    // Read from a file: the template's value, then the object's own.
    auto l = load(R"(NodeAttribute: 10, "NodeAttribute::a", "Null" {
    Properties70:  {
        P: "Look", "enum", "", "",0
    }
}
NodeAttribute: 11, "NodeAttribute::b", "Null" {
}
)",
                  "",
                  R"(ObjectType: "NodeAttribute" {
    PropertyTemplate: "FbxNull" {
        Properties70:  {
            P: "Size", "double", "Number", "",42
        }
    }
}
)");
    ASSERT_TRUE(l->ok) << l->importer->GetStatus().GetErrorString();
    ASSERT_EQ(l->scene->GetSrcObjectCount<fbx::FbxNull>(), 2);
    const fbx::FbxNull *read[] = {l->scene->GetSrcObject<fbx::FbxNull>(0), l->scene->GetSrcObject<fbx::FbxNull>(1)};
    EXPECT_EQ(read[0]->FindProperty("Look").Get<int>(), 0);
    EXPECT_EQ(read[1]->FindProperty("Look").Get<int>(), 1);
    for (const fbx::FbxNull *n : read) {
        EXPECT_DOUBLE_EQ(n->FindProperty("Size").Get<double>(), 42);
        EXPECT_EQ(n->FindProperty("Color").Get<fbx::FbxDouble3>(), fbx::FbxDouble3(0.8, 0.8, 0.8));
    }
    // A null made in code in the same scene gets the class's 100 and not the template's 42:
    // reading a template must not change the class defaults.
    EXPECT_EQ(fbx::FbxNull::Create(l->scene, "")->FindProperty("Size").Get<double>(), 100);
}

TEST(ScenePropertyModel, FileTypeNamesMapToTheDataTypesCallersCompare)
{
    // Several file spellings lead to one type, for example "Vector" and "Vector3D". Colours and
    // vectors share eFbxDouble3 and differ only by name, so both the name and the type are
    // compared.
    struct Case
    {
        const char *fileType;
        const char *name;
        fbx::EFbxType type;
    };
    const Case cases[] = {
        {"Number", "double", fbx::eFbxDouble},       {"double", "double", fbx::eFbxDouble},
        {"Vector", "Vector3D", fbx::eFbxDouble3},    {"Vector3D", "Vector3D", fbx::eFbxDouble3},
        {"Color", "ColorRGB", fbx::eFbxDouble3},     {"ColorRGB", "ColorRGB", fbx::eFbxDouble3},
        {"ColorAndAlpha", "ColorRGBA", fbx::eFbxDouble4}, {"Vector2D", "Vector2D", fbx::eFbxDouble2},
        {"KString", "KString", fbx::eFbxString},     {"enum", "enum", fbx::eFbxEnum},
        {"bool", "bool", fbx::eFbxBool},             {"Integer", "int", fbx::eFbxInt},
        {"int", "int", fbx::eFbxInt},                {"KTime", "KTime", fbx::eFbxTime},
    };
    for (const Case &c : cases) {
        const fbx::FbxDataType t = fbx::FbxDataTypeFromFileName(c.fileType);
        EXPECT_STREQ(t.GetName(), c.name) << c.fileType;
        EXPECT_EQ(t.GetType(), c.type) << c.fileType;
    }
    // An unknown type name yields an undefined type instead of a failure, so a property of such a
    // type can still be kept.
    EXPECT_EQ(fbx::FbxDataTypeFromFileName("NoSuchType").GetType(), fbx::eFbxUndefined);
}

TEST(ScenePropertyModel, UserPropertiesKeepFileOrderFlagsAndEnumItems)
{
    // The fourth field of each P line holds flag letters: "AU" makes zeta both animatable and
    // user-defined, "U" makes the next three user-defined, and Visibility has only "A". The names
    // are not in alphabetical order, so sorted output could not pass for file order.
    auto l = load(R"(Model: 10, "Model::Cube", "Null" {
  Properties70:  {
    P: "zeta", "int", "Integer", "AU",7
    P: "alpha", "enum", "", "U",1,"Low~High"
    P: "note", "KString", "", "U", "hello"
    P: "odd", "Mystery", "", "U",3
    P: "Visibility", "Visibility", "", "A", "not a number"
  }
}
)",
                  "C: \"OO\",10,0\n");
    ASSERT_TRUE(l->ok);
    fbx::FbxNode *n = l->scene->FindNodeByName("Cube");
    std::vector<std::string> user;
    // The walk starts at the root property and passes over the class's properties too; the flag
    // filters those out. "odd" is listed although its type is unknown.
    for (auto p = n->RootProperty.GetFirstDescendent(); p.IsValid(); p = n->RootProperty.GetNextDescendent(p))
        if (p.GetFlag(fbx::FbxPropertyFlags::eUserDefined))
            user.emplace_back(p.GetName());
    EXPECT_EQ(user, (std::vector<std::string>{"zeta", "alpha", "note", "odd"}));
    EXPECT_EQ(n->FindProperty("zeta").Get<int>(), 7);
    EXPECT_TRUE(n->FindProperty("zeta").GetFlag(fbx::FbxPropertyFlags::eAnimatable));
    fbx::FbxProperty e = n->FindProperty("alpha");
    ASSERT_EQ(e.GetEnumCount(), 2);
    EXPECT_STREQ(e.GetEnumValue(1), "High");
    // An index past the last item answers an empty string, not null, so the result can be compared
    // directly.
    EXPECT_STREQ(e.GetEnumValue(5), "");
    EXPECT_EQ(n->FindProperty("note").Get<fbx::FbxString>(), "hello");
    EXPECT_EQ(n->FindProperty("odd").GetPropertyDataType().GetType(), fbx::eFbxUndefined);
    EXPECT_FALSE(n->FindProperty("Visibility").GetFlag(fbx::FbxPropertyFlags::eUserDefined));
    EXPECT_TRUE(n->HasPropertyWithFlag(fbx::FbxPropertyFlags::eUserDefined));
    // eNone names no flag at all, so no property can match it, even on a node that has many
    // properties.
    EXPECT_FALSE(n->HasPropertyWithFlag(fbx::FbxPropertyFlags::eNone));
    fbx::FbxNode *plain = fbx::FbxNode::Create(l->scene, "plain");
    EXPECT_FALSE(plain->HasPropertyWithFlag(fbx::FbxPropertyFlags::eUserDefined));
    fbx::FbxProperty::Create(plain, fbx::FbxIntDT, "later").ModifyFlag(fbx::FbxPropertyFlags::eUserDefined, true);
    EXPECT_TRUE(plain->HasPropertyWithFlag(fbx::FbxPropertyFlags::eUserDefined));
    // The stored text cannot be read as a number, so the class value 1 stays in force, and the
    // warning names both the property and its type.
    EXPECT_DOUBLE_EQ(n->FindProperty("Visibility").Get<double>(), 1.0); // a text is no visibility
    EXPECT_TRUE(anyWarningContains(*l->importer, "\"Visibility\" of type Visibility holds no number"));

    fbx::FbxProperty made = fbx::FbxProperty::Create(n, fbx::FbxDouble3DT, "FBX_size");
    made.ModifyFlag(fbx::FbxPropertyFlags::eUserDefined, true);
    // A property made in code gets an empty label, not a null one and not a copy of its name.
    EXPECT_STREQ(made.GetLabel(), "");
    // The lookup with a data type needs the name and the type to match, so asking for a plain
    // double finds nothing although the name exists.
    EXPECT_TRUE(n->FindProperty("FBX_size", fbx::FbxDouble3DT).IsValid());
    EXPECT_FALSE(n->FindProperty("FBX_size", fbx::FbxDoubleDT).IsValid());
}

TEST(SceneConnections, HierarchyAttributesMaterialsAndTexturesFollowConnectionOrder)
{
    // Each connection line gives the source first and the destination second, with 0 for the root.
    // Child is connected to Parent and then to the root, and must stay with Parent. Blue (6) is
    // connected before Red (5), so it must become material 0 although Red comes first in the file.
    auto l = load(R"(Model: 1, "Model::Parent", "Null" {
}
Model: 2, "Model::Child", "Mesh" {
}
Model: 3, "Model::Loose", "Null" {
}
Geometry: 4, "Geometry::Box", "Mesh" {
}
Material: 5, "Material::Red", "" {
  ShadingModel: "phong"
}
Material: 6, "Material::Blue", "" {
  ShadingModel: "lambert"
}
Texture: 7, "Texture::wood", "TextureVideoClip" {
  FileName: "/abs/wood.png"
  RelativeFilename: "wood.png"
}
)",
                  "C: \"OO\",1,0\nC: \"OO\",2,1\nC: \"OO\",2,0\nC: \"OO\",4,2\nC: \"OO\",6,2\nC: \"OO\",5,2\n"
                  "C: \"OP\",7,6, \"DiffuseColor\"\n");
    ASSERT_TRUE(l->ok);
    fbx::FbxScene &s = *l->scene;
    // Loose has no connection line but still belongs to the scene, so it is counted and can be
    // found by name while its parent is null.
    EXPECT_EQ(s.GetNodeCount(), 4); // root + three, the loose one included
    fbx::FbxNode *loose = s.FindNodeByName("Loose");
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->GetParent(), nullptr);
    // Only Parent hangs directly under the root: Child's later line to the root must not add it
    // here.
    EXPECT_EQ(s.GetRootNode()->GetChildCount(), 1);
    fbx::FbxNode *child = s.FindNodeByName("Child");
    ASSERT_TRUE(child && child->GetParent() == s.FindNodeByName("Parent"));
    ASSERT_TRUE(child->GetMesh());
    EXPECT_STREQ(child->GetMesh()->GetName(), "Box");
    EXPECT_EQ(child->GetMesh()->GetNode(), child);
    ASSERT_EQ(child->GetMaterialCount(), 2);
    EXPECT_STREQ(child->GetMaterial(0)->GetName(), "Blue");
    // The class follows from ShadingModel: the "lambert" material must not pass as phong, while
    // the "phong" one must.
    EXPECT_TRUE(child->GetMaterial(0)->Is<fbx::FbxSurfaceLambert>());
    EXPECT_FALSE(child->GetMaterial(0)->Is<fbx::FbxSurfacePhong>());
    EXPECT_TRUE(child->GetMaterial(1)->Is<fbx::FbxSurfacePhong>());
    EXPECT_STREQ(child->GetMaterial(1)->GetClassId().GetName(), "FbxSurfacePhong");
    // An OP line connects to a property, not to the object. The texture is therefore found among
    // the sources of DiffuseColor, and its own side counts it as a destination property.
    fbx::FbxProperty diffuse = child->GetMaterial(0)->FindProperty(fbx::FbxSurfaceMaterial::sDiffuse);
    ASSERT_EQ(diffuse.GetSrcObjectCount<fbx::FbxTexture>(), 1);
    auto *tex = diffuse.GetSrcObject<fbx::FbxFileTexture>(0);
    ASSERT_TRUE(tex);
    EXPECT_STREQ(tex->GetRelativeFileName(), "wood.png");
    EXPECT_EQ(tex->GetDstPropertyCount(), 1);
    EXPECT_EQ(child->GetMaterial(0)->GetDstObject<fbx::FbxNode>(0), child);
}

TEST(SceneConnections, LayeredTexturesKeepLayerOrderAndBlendModes)
{
    // The order of the connections decides the layers: base (9) is layer 0 and top (10) is layer
    // 1. The blend modes and alphas are matched to them by that position, so layer 1 gets mode 12
    // and alpha 0.5.
    auto l = load(R"(Material: 5, "Material::M", "" {
  ShadingModel: "phong"
}
LayeredTexture: 8, "LayeredTexture::stack", "" {
  LayeredTexture: 100
  BlendModes: *2 { a: 1,12 }
  Alphas: *2 { a: 1,0.5 }
}
Texture: 9, "Texture::base", "TextureVideoClip" {
  FileName: "base.png"
}
Texture: 10, "Texture::top", "TextureVideoClip" {
  FileName: "top.png"
}
Video: 11, "Video::top", "Clip" {
  Type: "Clip"
  Filename: "top.png"
  Content: "aGVsbG8="
}
)",
                  "C: \"OP\",8,5, \"DiffuseColor\"\nC: \"OO\",9,8\nC: \"OO\",10,8\nC: \"OO\",11,10\n");
    ASSERT_TRUE(l->ok);
    // The streamed operand is evaluated only when the check fails, which means the list is not
    // empty, so front() is valid there.
    EXPECT_TRUE(l->importer->GetWarnings().empty()) << l->importer->GetWarnings().front();
    auto *material = l->scene->GetMaterial(0);
    auto *layered = material->FindProperty(fbx::FbxSurfaceMaterial::sDiffuse).GetSrcObject<fbx::FbxLayeredTexture>(0);
    ASSERT_TRUE(layered);
    ASSERT_EQ(layered->GetSrcObjectCount<fbx::FbxTexture>(), 2);
    EXPECT_STREQ(layered->GetSrcObject<fbx::FbxTexture>(1)->GetName(), "top");
    fbx::FbxLayeredTexture::EBlendMode mode;
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    EXPECT_EQ(mode, fbx::FbxLayeredTexture::eScreen);
    // There are two layers, so index 2 is just past the end and the call must answer false.
    EXPECT_FALSE(layered->GetTextureBlendMode(2, mode));
    double alpha = 0;
    ASSERT_TRUE(layered->GetTextureAlpha(1, alpha));
    EXPECT_DOUBLE_EQ(alpha, 0.5);
    // Text files carry embedded images as base64.
    const auto *top = layered->GetSrcObject<fbx::FbxFileTexture>(1);
    ASSERT_TRUE(top && top->GetVideo());
    EXPECT_EQ(top->GetVideo()->GetContent(), "hello");
}

// Sources of one class by index, in any order of asking, while others of other classes sit
// between them and connections come and go.
TEST(SceneConnections, TypedSourcesByIndexFollowEveryConnectionChange)
{
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager.get(), "");
    fbx::FbxNode *parent = fbx::FbxNode::Create(scene, "parent");
    std::vector<fbx::FbxObject *> made;
    // Every third object from 0 on is a material and the rest are nodes, so the 12 sources hold 4
    // materials (0, 3, 6, 9) and 8 nodes.
    for (int i = 0; i < 12; ++i) {
        fbx::FbxObject *o = i % 3 ? static_cast<fbx::FbxObject *>(fbx::FbxNode::Create(scene, ("n" + std::to_string(i)).c_str()))
                                  : fbx::FbxSurfacePhong::Create(scene, ("m" + std::to_string(i)).c_str());
        parent->ConnectSrcObject(o);
        made.push_back(o);
    }
    // The reference answer is a plain scan of all sources in connection order. It is built anew
    // for each check, so it follows every connection change.
    auto expected = [&] {
        std::vector<fbx::FbxObject *> nodes;
        for (fbx::FbxObject *o : parent->SrcObjects())
            if (o->Is<fbx::FbxNode>())
                nodes.push_back(o);
        return nodes;
    };
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        const auto nodes = expected();
        ASSERT_EQ(parent->GetSrcObjectCount<fbx::FbxNode>(), static_cast<int>(nodes.size()));
        const int n = static_cast<int>(nodes.size());
        // The indexes go forwards, backwards and repeat, so an answer must not depend on the
        // previous question. The last two, n and -1, lie just outside the range and must give
        // null.
        for (int i : {0, 1, 2, n - 1, 3, 3, 1, n - 2, 0, n, -1})
            EXPECT_EQ(parent->GetSrcObject<fbx::FbxNode>(i), i >= 0 && i < n ? nodes[i] : nullptr) << i;
        // A question about another class comes between the node lookups. Material 1 is made[3],
        // which is never disconnected, so the answer is the same in all three rounds.
        EXPECT_EQ(parent->GetSrcObject<fbx::FbxSurfacePhong>(1), made[3]);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(parent->GetSrcObject<fbx::FbxNode>(i), nodes[i]) << i;
    };
    check("as connected");
    // made[4] is a node in the middle of the list, so the nodes after it move down by one.
    // Connected again it goes to the end, which changes the order though the count is back at 8.
    parent->DisconnectSrcObject(made[4]);
    check("one taken away");
    parent->ConnectSrcObject(made[4]);
    check("connected again, now last");
}

// A scene goes with all its members at once; objects of another scene that were linked to them
// (as children, destinations, property sources and targets) keep working, unlinked.
TEST(SceneConnections, DestroyingASceneUnlinksWhatOutlivesIt)
{
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
    fbx::FbxScene *doomed = fbx::FbxScene::Create(manager.get(), "doomed");
    fbx::FbxScene *kept = fbx::FbxScene::Create(manager.get(), "kept");
    fbx::FbxNode *parent = fbx::FbxNode::Create(doomed, "parent");
    fbx::FbxNode *child = fbx::FbxNode::Create(doomed, "child");
    parent->AddChild(child);
    auto *material = fbx::FbxSurfacePhong::Create(doomed, "shared");
    parent->AddMaterial(material);

    fbx::FbxNode *other = fbx::FbxNode::Create(kept, "other");
    fbx::FbxNode *otherChild = fbx::FbxNode::Create(kept, "otherChild");
    other->AddChild(otherChild);
    parent->AddChild(otherChild);                 // moved under a doomed node
    other->AddMaterial(material);                 // a doomed source of a kept node
    parent->SetTarget(other);                     // a kept object on a doomed property
    other->SetTarget(child);                      // a doomed object on a kept property
    const int objects = manager->GetObjectCount();
    // The scene's sources are its members, its root node among them; the 1 stands for the scene
    // object itself.
    const int doomedObjects = doomed->GetSrcObjectCount() + 1;

    doomed->Destroy();
    EXPECT_EQ(manager->GetObjectCount(), objects - doomedObjects);
    EXPECT_EQ(otherChild->GetParent(), nullptr);
    // otherChild had been moved under the doomed parent. With that link gone, the one destination
    // left is its own scene.
    EXPECT_EQ(otherChild->GetDstObjectCount(), 1); // its own scene only
    EXPECT_EQ(otherChild->GetScene(), kept);
    EXPECT_EQ(other->GetMaterialCount(), 0);
    // The doomed material was the only source of `other`, because otherChild had already been
    // moved away.
    EXPECT_EQ(other->GetSrcObjectCount(), 0);
    // The doomed parent had `other` as its target, which made `other` a source of that property.
    // The link must be removed from this end as well.
    EXPECT_EQ(other->GetDstPropertyCount(), 0);
    EXPECT_EQ(other->GetTarget(), nullptr);
    EXPECT_EQ(other->GetChildCount(), 0);
    EXPECT_EQ(kept->GetNodeCount(), 3); // root, other, otherChild
    // Linking the two again shows that the lists on both kept nodes still work after the teardown,
    // not only that they look empty.
    other->AddChild(otherChild);
    EXPECT_EQ(otherChild->GetParent(), other);
    const int keptObjects = kept->GetSrcObjectCount() + 1;
    kept->Destroy();
    EXPECT_EQ(manager->GetObjectCount(), objects - doomedObjects - keptObjects);
}

// Links made inside one scene that come to cross its edge later, because one end left it,
// moved to another scene or was loose when the other joined: the scene's teardown still undoes
// them, so what outlives it holds no link to a freed object.
TEST(SceneConnections, LinksThatCameToCrossTheSceneGoWithIt)
{
    // A row only builds the links and returns the object that stays alive; the teardown and the
    // checks are shared by all rows in the loop below.
    struct Case
    {
        const char *name;
        // Builds links in `doomed` and answers the object that outlives it.
        fbx::FbxObject *(*make)(fbx::FbxManager &, fbx::FbxScene &doomed, fbx::FbxScene &kept);
    };
    const Case cases[] = {
        {"a child that left the scene",
         [](fbx::FbxManager &, fbx::FbxScene &doomed, fbx::FbxScene &) -> fbx::FbxObject * {
             auto *parent = fbx::FbxNode::Create(&doomed, "parent");
             auto *child = fbx::FbxNode::Create(&doomed, "child");
             parent->AddChild(child);
             // Leaving the scene removes the membership only. The parent still lists the child, so
             // the link now runs from inside the scene to an object outside it.
             doomed.DisconnectSrcObject(child);
             return child;
         }},
        {"a parent that left the scene",
         [](fbx::FbxManager &, fbx::FbxScene &doomed, fbx::FbxScene &) -> fbx::FbxObject * {
             auto *parent = fbx::FbxNode::Create(&doomed, "parent");
             parent->AddChild(fbx::FbxNode::Create(&doomed, "child"));
             doomed.DisconnectSrcObject(parent);
             return parent;
         }},
        {"a material moved to another scene",
         [](fbx::FbxManager &, fbx::FbxScene &doomed, fbx::FbxScene &kept) -> fbx::FbxObject * {
             auto *material = fbx::FbxSurfacePhong::Create(&doomed, "material");
             fbx::FbxNode::Create(&doomed, "user")->AddMaterial(material);
             // The node that uses the material stays in the doomed scene while the material joins
             // the kept one, so its link ends up between two scenes.
             kept.ConnectSrcObject(material);
             return material;
         }},
        {"a loose child of a node that joined",
         [](fbx::FbxManager &manager, fbx::FbxScene &doomed, fbx::FbxScene &) -> fbx::FbxObject * {
             // Both nodes are made on the manager and start in no scene. Only the parent is then
             // connected to the doomed scene, so the child stays loose under a member.
             auto *parent = fbx::FbxNode::Create(&manager, "parent");
             auto *child = fbx::FbxNode::Create(&manager, "child");
             parent->AddChild(child);
             doomed.ConnectSrcObject(parent);
             return child;
         }},
        {"a property's source that left the scene",
         [](fbx::FbxManager &, fbx::FbxScene &doomed, fbx::FbxScene &) -> fbx::FbxObject * {
             auto *target = fbx::FbxNode::Create(&doomed, "target");
             // The link sits on a property of the looking node, so undoing it must work through
             // property sources as well as object sources.
             fbx::FbxNode::Create(&doomed, "looking")->SetTarget(target);
             doomed.DisconnectSrcObject(target);
             return target;
         }},
        {"a property's owner that left the scene",
         [](fbx::FbxManager &, fbx::FbxScene &doomed, fbx::FbxScene &) -> fbx::FbxObject * {
             auto *looking = fbx::FbxNode::Create(&doomed, "looking");
             looking->SetTarget(fbx::FbxNode::Create(&doomed, "target"));
             // The same kind of link as in the previous row, seen from the other end: the owner of
             // the property survives and the object it points at is freed.
             doomed.DisconnectSrcObject(looking);
             return looking;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
        fbx::FbxScene *doomed = fbx::FbxScene::Create(manager.get(), "doomed");
        fbx::FbxScene *kept = fbx::FbxScene::Create(manager.get(), "kept");
        fbx::FbxObject *survivor = c.make(*manager, *doomed, *kept);
        // Precondition of the row: the survivor must not count as a member of the doomed scene any
        // more, or it would rightly be destroyed with it.
        ASSERT_NE(survivor->GetScene(), doomed);
        const int objects = manager->GetObjectCount();
        const int doomedObjects = doomed->GetSrcObjectCount(); // the survivor is among them or not
        const bool listed = doomed->IsConnectedSrcObject(survivor);

        doomed->Destroy();
        // The scene and its listed members go, except the survivor if it is still listed. With 3
        // listed members including the survivor, the loss is 3 + 1 - 1 = 3 objects; with 3 that do
        // not include it, the loss is 4.
        EXPECT_EQ(manager->GetObjectCount(), objects - doomedObjects - 1 + (listed ? 1 : 0));
        EXPECT_EQ(survivor->GetSrcObjectCount(), 0);
        // A survivor that has moved to another scene keeps that one destination; a loose one keeps
        // none.
        EXPECT_EQ(survivor->GetDstObjectCount(), survivor->GetScene() ? 1 : 0);
        EXPECT_EQ(survivor->GetDstPropertyCount(), 0);
        // Links can sit on any property, so all of them are walked, not just the target's.
        for (fbx::FbxProperty p = survivor->GetFirstProperty(); p.IsValid(); p = survivor->GetNextProperty(p))
            EXPECT_EQ(p.GetSrcObjectCount(), 0) << p.GetName();
        // The material row's survivor is not a node, so the cast gives null there and the checks
        // that only make sense for nodes are skipped.
        if (auto *node = survivor->As<fbx::FbxNode>()) {
            EXPECT_EQ(node->GetParent(), nullptr);
            EXPECT_EQ(node->GetChildCount(), 0);
            EXPECT_EQ(node->GetTarget(), nullptr);
            EXPECT_EQ(node->GetMaterialCount(), 0);
        }
        // Both go without touching what the scene freed.
        survivor->Destroy();
        kept->Destroy();
        EXPECT_EQ(manager->GetObjectCount(), 0);
    }
}

TEST(SceneConnections, ObjectsAreFoundByAnySixtyFourBitId)
{
    // Ids that differ only in their high bits, sit at the ends of the range, run in a block or
    // one after another all name their own object: each node hangs under the one before it.
    std::vector<std::int64_t> ids = {std::numeric_limits<std::int64_t>::min(), -1, 1, std::int64_t{1} << 32,
                                     std::int64_t{2} << 32, std::int64_t{1} << 62,
                                     std::numeric_limits<std::int64_t>::max()};
    // A step of 1024 leaves the low ten bits of these 300 ids equal, so they differ only above
    // those bits.
    for (std::int64_t i = 0; i < 300; ++i)
        ids.push_back(1000000 + i * 1024);
    for (std::int64_t i = 0; i < 100; ++i)
        ids.push_back(7003 + i);
    // The shift binds before the |, so each id has 5 in its low 40 bits and its own number above
    // them. Cutting the ids to 32 bits would make them all the same.
    for (std::int64_t i = 1; i < 50; ++i)
        ids.push_back(i << 40 | 5);
    // The first object hangs under id 0, the root. That is why 0 itself must not appear in the
    // list.
    std::string objects, connections = "C: \"OO\"," + std::to_string(ids[0]) + ",0\n";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        objects += "Model: " + std::to_string(ids[i]) + ", \"Model::n" + std::to_string(i) + "\", \"Null\" {\n}\n";
        if (i > 0)
            connections += "C: \"OO\"," + std::to_string(ids[i]) + "," + std::to_string(ids[i - 1]) + "\n";
    }
    // Id 1 is already the third entry of the list. The repeated object must bring a warning and
    // must not take over the id: the walk below still expects "n2" at that place in the chain.
    auto l = load(objects + "Model: 1, \"Model::again\", \"Null\" {\n}\n", connections);
    ASSERT_TRUE(l->ok) << l->importer->GetStatus().GetErrorString();
    EXPECT_TRUE(anyWarningContains(*l->importer, "object id 1 used twice"));
    const fbx::FbxNode *n = l->scene->GetRootNode();
    // The nodes form one chain, so going down through the only child visits them in list order. A
    // single id resolved to the wrong object would break the chain or give a wrong name.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(n->GetChildCount(), 1) << "node " << i;
        n = n->GetChild(0);
        EXPECT_EQ(n->Name(), "n" + std::to_string(i));
        // The cast keeps the bit pattern, so -1 is reported as the largest unsigned 64-bit value.
        EXPECT_EQ(n->GetUniqueID(), static_cast<fbx::FbxUInt64>(ids[i]));
    }
    EXPECT_EQ(n->GetChildCount(), 0);
}

TEST(SceneConnections, BrokenLinksBecomeWarningsNotFailures)
{
    // The connection lines in order: A under the root, B under A, A under B (a cycle), unknown ids
    // 99 and 77, a property that does not exist, an unknown link type, a line with no usable ids,
    // a material inside a material and a node inside a material. Only the first two can be made.
    auto l = load(R"(Model: 1, "Model::A", "Null" {
}
Model: 2, "Model::B", "Null" {
}
Model: 1, "Model::Twin", "Null" {
}
Material: 5, "Material::M", "" {
}
Material: 6, "Material::N", "" {
}
)",
                  "C: \"OO\",1,0\nC: \"OO\",2,1\nC: \"OO\",1,2\nC: \"OO\",99,1\nC: \"OO\",2,77\n"
                  "C: \"OP\",5,1, \"NoSuchProperty\"\nC: \"XX\",1,2\nC: \"OO\",\"bad\"\n"
                  "C: \"OO\",6,5\nC: \"OO\",2,5\n");
    ASSERT_TRUE(l->ok) << l->importer->GetStatus().GetErrorString();
    const auto &imp = *l->importer;
    EXPECT_TRUE(anyWarningContains(imp, "used twice"));
    EXPECT_TRUE(anyWarningContains(imp, "unknown object 99"));
    EXPECT_TRUE(anyWarningContains(imp, "unknown object 77"));
    EXPECT_TRUE(anyWarningContains(imp, "NoSuchProperty"));
    EXPECT_TRUE(anyWarningContains(imp, "\"XX\""));
    // Putting A under B breaks two rules at once, as A already has a parent and B is its
    // descendant. The test accepts either message, so it does not fix which check comes first.
    EXPECT_TRUE(anyWarningContains(imp, "own ancestor") || anyWarningContains(imp, "already has a parent"));
    EXPECT_TRUE(anyWarningContains(imp, "offset ")) << "warnings say where";
    EXPECT_TRUE(anyWarningContains(imp, "FbxSurfaceMaterial \"N\" cannot belong to FbxSurfaceMaterial \"M\""));
    EXPECT_TRUE(anyWarningContains(imp, "FbxNode \"B\" cannot belong to FbxSurfaceMaterial"));
    // Both links into material M were refused, so nothing may have been attached to it before the
    // warning was given.
    EXPECT_EQ(l->scene->GetMaterial(0)->GetSrcObjectCount(), 0);
    // The cycle A -> B -> A was refused: B stays under A, A under the root.
    fbx::FbxNode *a = l->scene->FindNodeByName("A");
    EXPECT_EQ(a->GetParent(), l->scene->GetRootNode());
    EXPECT_EQ(l->scene->FindNodeByName("B")->GetParent(), a);
}

// A corner stored as a negative number closes its polygon and stands for ~value: -4 is point 3 and
// -3 is point 2. That gives the quad 0,1,2,3 and the triangle 1,4,2. Edges lists the corners at
// which edges start; corner 6 is left out because its side, 2 to 1, is the quad's side 1 to 2
// again. The last normal index, 9, lies outside the two stored normals.
const char *kQuadAndTriangle = R"(Geometry: 4, "Geometry::Mesh", "Mesh" {
  Vertices: *15 { a: 0,0,0, 1,0,0, 1,1,0, 0,1,0, 2,0,0 }
  PolygonVertexIndex: *7 { a: 0,1,2,-4, 1,4,-3 }
  Edges: *6 { a: 0,1,2,3,4,5 }
  LayerElementNormal: 0 {
    Version: 101
    Name: ""
    MappingInformationType: "ByVertice"
    ReferenceInformationType: "IndexToDirect"
    Normals: *6 { a: 0,0,1, 0,0,-1 }
    NormalsIndex: *5 { a: 0,0,0,1,9 }
  }
  LayerElementUV: 0 {
    Name: "first"
    MappingInformationType: "ByPolygonVertex"
    ReferenceInformationType: "IndexToDirect"
    UV: *4 { a: 0,0, 1,1 }
    UVIndex: *7 { a: 0,1,1,0,0,1,1 }
  }
  LayerElementUV: 1 {
    Name: "second"
    MappingInformationType: "ByPolygonVertex"
    ReferenceInformationType: "Direct"
    UV: *14 { a: 0,0,0,0,0,0,0,0,0,0,0,0,0,0 }
  }
  LayerElementMaterial: 0 {
    MappingInformationType: "ByPolygon"
    ReferenceInformationType: "IndexToDirect"
    Materials: *2 { a: 0,1 }
  }
  Layer: 0 {
    LayerElement:  { Type: "LayerElementNormal" TypedIndex: 0 }
    LayerElement:  { Type: "LayerElementUV" TypedIndex: 0 }
    LayerElement:  { Type: "LayerElementMaterial" TypedIndex: 0 }
  }
  Layer: 1 {
    LayerElement:  { Type: "LayerElementUV" TypedIndex: 1 }
  }
}
)";

TEST(SceneMesh, PolygonsEdgesAndLayersDecodeWithBoundedReads)
{
    auto l = load(kQuadAndTriangle, "");
    ASSERT_TRUE(l->ok);
    auto *mesh = l->scene->GetSrcObject<fbx::FbxMesh>(0);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(0), 4);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 3), 3); // -4 is the end marker of point 3
    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 2);
    // Reads outside the mesh answer -1: here a fourth corner of the triangle, on the next line the
    // size of a third polygon.
    EXPECT_EQ(mesh->GetPolygonVertex(1, 3), -1);
    EXPECT_EQ(mesh->GetPolygonSize(2), -1);
    // The second polygon starts at corner 4, right after the quad's four.
    EXPECT_EQ(mesh->GetPolygonVertexIndex(1), 4);

    // Edges name polygon corners; lookup works both ways and answers -1 for no edge.
    ASSERT_EQ(mesh->GetMeshEdgeCount(), 6);
    int a = 0, b = 0;
    // Edge 3 starts at corner 3, the quad's last one, so its other end wraps round to the
    // polygon's first point, 0.
    mesh->GetMeshEdgeVertices(3, a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    bool reversed = false;
    // The same questions are asked without and with the lookup prepared by
    // BeginGetMeshEdgeIndexForPolygon(), and both ways must give the same answers. Begin and End
    // have to stay paired.
    for (bool fast : {false, true}) {
        if (fast)
            mesh->BeginGetMeshEdgeIndexForPolygon();
        // The edge is stored from 3 to 0, so asking for 0 to 3 finds it reversed and asking for 3
        // to 0 does not. Points 0 and 2 are only a diagonal of the quad, hence -1.
        EXPECT_EQ(mesh->GetMeshEdgeIndex(0, 3, reversed), 3);
        EXPECT_TRUE(reversed);
        EXPECT_EQ(mesh->GetMeshEdgeIndex(3, 0, reversed), 3);
        EXPECT_FALSE(reversed);
        EXPECT_EQ(mesh->GetMeshEdgeIndex(0, 2, reversed), -1);
        if (fast)
            mesh->EndGetMeshEdgeIndexForPolygon();
    }
    EXPECT_DOUBLE_EQ(mesh->GetEdgeCreaseInfo(2), 0.0); // no crease data
    EXPECT_DOUBLE_EQ(mesh->GetVertexCreaseInfo(1), 0.0);

    // Rebuilding finds the same six unique edges.
    mesh->BuildMeshEdgeArray();
    // Seven corners give seven sides, and one pair, points 1 and 2, occurs in both polygons, which
    // leaves six.
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 6);

    ASSERT_EQ(mesh->GetLayerCount(), 2);
    EXPECT_TRUE(mesh->GetLayer(0)->GetNormals());
    EXPECT_STREQ(mesh->GetLayer(1)->GetUVs()->GetName(), "second");
    fbx::FbxStringList uvSets;
    mesh->GetUVSetNames(uvSets);
    ASSERT_EQ(uvSets.GetCount(), 2);
    EXPECT_STREQ(uvSets[0], "first");

    const auto *normals = mesh->GetElementNormal(0);
    EXPECT_EQ(normals->GetMappingMode(), fbx::FbxLayerElement::eByControlPoint); // old "ByVertice"
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(normals->GetDirectArray().GetAt(7)[2], 0.0); // outside: zeros
    EXPECT_EQ(normals->GetValueFor(4)[2], 0.0);            // index 9 points outside
    fbx::FbxArray<fbx::FbxVector4> perCorner;
    // Expands the per-point, indexed normals to one per corner. Corner 3 is point 3, whose index 1
    // selects (0, 0, -1); corner 0 is point 0 with index 0 and (0, 0, 1).
    ASSERT_TRUE(mesh->GetPolygonVertexNormals(perCorner));
    ASSERT_EQ(perCorner.GetCount(), 7);
    EXPECT_EQ(perCorner[5][2], 0.0); // corner at point 4 -> index 9 -> outside
    EXPECT_EQ(perCorner[0][2], 1.0);
    EXPECT_EQ(perCorner[3][2], -1.0);
    EXPECT_EQ(mesh->GetElementMaterial(0)->GetIndexArray().GetAt(1), 1);
}

// Edges are the first corner joining each pair of points, in corner order, whichever way
// round the pair comes: shared and reversed sides, a fan's hub, a doubled point, a point of
// its own polygon twice, and a polygon left open are each checked against a plain reference.
TEST(SceneMesh, EdgeArrayHasEachPairOnceInFirstCornerOrder)
{
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager.get(), "");
    for (const bool open : {false, true}) {
        fbx::FbxMesh *mesh = fbx::FbxMesh::Create(scene, "");
        mesh->InitControlPoints(40);
        // Each small polygon brings one special case: {3, 2, 4} and {1, 0, 5} run along sides of
        // the quad in the opposite direction, {7, 7, 8} joins a point to itself, and {9, 10, 9,
        // 11} passes through point 9 twice.
        std::vector<std::vector<int>> polygons = {{0, 1, 2, 3}, {3, 2, 4}, {1, 0, 5}, {7, 7, 8}, {9, 10, 9, 11}};
        // The rim has 27 points, 13 to 39, and triangle 26 closes it from 39 back to 13. The last
        // three of the 30 triangles repeat the first three, so they must add no edges.
        for (int i = 0; i < 30; ++i)   // a fan about point 12
            polygons.push_back({12, 13 + i % 27, 13 + (i + 1) % 27});
        // A fixed seed makes the random polygons the same on each run. The arithmetic is unsigned,
        // so its overflow wraps by definition.
        unsigned seed = 7;
        for (int i = 0; i < 200; ++i) {
            std::vector<int> random;
            // Shifting by 16 leaves at most a 16-bit number, so the cast to int cannot turn
            // negative and the point stays within 0 to 39. Neighbouring corners may be equal here
            // too.
            for (int k = 0; k < 3 + i % 3; ++k)
                random.push_back(static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % 40);
            polygons.push_back(random);
        }
        std::vector<std::pair<int, int>> expected;
        std::set<std::pair<int, int>> seen;
        for (const auto &polygon : polygons) {
            mesh->BeginPolygon();
            for (std::size_t k = 0; k < polygon.size(); ++k) {
                mesh->AddPolygon(polygon[k]);
                // The modulo joins the last corner back to the first, the side that closes the
                // polygon.
                const int a = polygon[k], b = polygon[(k + 1) % polygon.size()];
                // The set is keyed by the smaller and the larger point, so both directions count
                // as one pair, while the expected list keeps the direction met first. The quad
                // gives (2, 3), and the later side from 3 to 2 adds nothing.
                if (seen.insert({std::min(a, b), std::max(a, b)}).second)
                    expected.emplace_back(a, b);
            }
            mesh->EndPolygon();
        }
        // This polygon is begun but never ended. Its points 30 and 31 are already joined by the
        // fan's triangle 12, 30, 31, so the expected list is the same with and without it.
        if (open) {
            mesh->BeginPolygon();
            mesh->AddPolygon(30);
            mesh->AddPolygon(31);
        }
        mesh->BuildMeshEdgeArray();
        std::vector<std::pair<int, int>> edges;
        for (int e = 0; e < mesh->GetMeshEdgeCount(); ++e) {
            int a = -1, b = -1;
            mesh->GetMeshEdgeVertices(e, a, b);
            edges.emplace_back(a, b);
        }
        EXPECT_EQ(edges, expected) << (open ? "with an open polygon" : "closed");
    }
}

TEST(SceneMesh, CornersNamingNoPointAreCaughtAtImport)
{
    // With three points, corner value 7 names none of them and is replaced by point 0. With three
    // corners, edge value 40 names no corner and is dropped, leaving one of the two edges.
    auto l = load(R"(Geometry: 4, "Geometry::Bad", "Mesh" {
  Vertices: *9 { a: 0,0,0, 1,0,0, 1,1,0 }
  PolygonVertexIndex: *3 { a: 0,7,-3 }
  Edges: *2 { a: 0,40 }
}
)",
                  "");
    ASSERT_TRUE(l->ok);
    auto *mesh = l->scene->GetSrcObject<fbx::FbxMesh>(0);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 1), 0);
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 1);
    EXPECT_TRUE(anyWarningContains(*l->importer, "name no control point"));
}

// Long arrays take the block-wise scans; faults placed past the first blocks must still be
// found, and polygons of mixed sizes must keep their starts.
TEST(SceneMesh, LongCornerListsOfMixedPolygonsKeepEveryPolygonAndCatchLateFaults)
{
    std::vector<int> sizes, corners;
    for (int p = 0; p < 70; ++p)
        sizes.push_back(3 + (p * 7) % 3); // 3, 4 and 5 corners in an irregular order
    // Corners count up from 0 within each polygon and the last one is stored as ~k, which marks
    // the end. Sizes go up to 5, so the five points in the file cover all the valid values.
    for (int size : sizes)
        for (int k = 0; k < size; ++k)
            corners.push_back(k + 1 == size ? ~k : k);
    // Corner 150 is the closing corner of a quad, so the stray value is written as ~9. Keeping the
    // sign matters: a stray closing corner must still end its polygon, or the sizes checked below
    // would shift.
    const std::size_t lateCorner = 150;
    corners[lateCorner] = corners[lateCorner] < 0 ? ~9 : 9; // names no point
    corners.push_back(0); // an open polygon at the end
    std::string pvi, edges;
    for (std::size_t i = 0; i < corners.size(); ++i)
        pvi += (i ? "," : "") + std::to_string(corners[i]);
    // There are 280 corners, so the values 0 to 199 are valid and only the 100000 at position 130
    // is not.
    for (int e = 0; e < 200; ++e)
        edges += (e ? "," : "") + std::to_string(e == 130 ? 100000 : e);
    auto l = load("Geometry: 4, \"Geometry::Long\", \"Mesh\" {\n  Vertices: *15 { a: 0,0,0, 1,0,0, 1,1,0, 0,1,0, 0,0,1 }\n"
                  "  PolygonVertexIndex: *" + std::to_string(corners.size()) + " { a: " + pvi + " }\n"
                  "  Edges: *200 { a: " + edges + " }\n}\n",
                  "");
    ASSERT_TRUE(l->ok);
    auto *mesh = l->scene->GetSrcObject<fbx::FbxMesh>(0);
    // 70 closed polygons and the lone open corner at the end, which counts as a polygon of size 1.
    ASSERT_EQ(mesh->GetPolygonCount(), 71);
    // The running sum of the sizes is the expected first corner of each polygon, so one lost or
    // extra end marker would show at the next polygon.
    int start = 0;
    for (int p = 0; p < 70; ++p) {
        ASSERT_EQ(mesh->GetPolygonSize(p), sizes[p]) << "polygon " << p;
        ASSERT_EQ(mesh->GetPolygonVertexIndex(p), start);
        start += sizes[p];
    }
    EXPECT_EQ(mesh->GetPolygonSize(70), 1);
    EXPECT_EQ(mesh->GetPolygonVertices()[lateCorner], 0);
    // The corner after the stray one must be intact. The mesh holds plain point numbers, so an
    // end-marked value is turned back with ~ before comparing.
    EXPECT_EQ(mesh->GetPolygonVertices()[lateCorner + 1], corners[lateCorner + 1] < 0 ? ~corners[lateCorner + 1]
                                                                                      : corners[lateCorner + 1]);
    EXPECT_TRUE(anyWarningContains(*l->importer, "1 polygon corners name no control point"));
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 199);
}

// An array to damage: the path below the `geometry`th Geometry record.
struct ArrayPath
{
    // Counted from 0 in the order of the Geometry records in the file.
    int geometry;
    // Record names from the geometry down to the one that holds the array, for example
    // {"LayerElementUV", "UV"}. Each name must exist, since the walk below does not check for a
    // null record.
    std::vector<const char *> path;
};

// The same text as a binary file with deflated arrays; each array of `damage` gets one byte of
// its compressed stream flipped.
std::string asDeflatedBinary(const std::string &text, const std::vector<ArrayPath> &damage = {})
{
    auto ascii = fbx::doc::readDocument(fbx::doc::Source::borrow(std::as_bytes(std::span(text.data(), text.size()))));
    EXPECT_TRUE(ascii.document);
    auto binary = fbx::doc::writeDocument(*ascii.document, {fbx::doc::Encoding::Binary, 7400, fbx::doc::ArrayCompression::Deflate});
    std::string bytes = binary.value();
    if (damage.size()) {
        // The written bytes are read again without copying them, so an array's payload points into
        // `bytes` and its place is found by subtracting the two addresses. The string must not be
        // resized while `back` is in use.
        auto back = fbx::doc::readDocument(fbx::doc::Source::borrow(std::as_bytes(std::span(bytes.data(), bytes.size()))));
        for (const ArrayPath &array : damage) {
            auto geometries = back.document->section("Objects")->childrenNamed("Geometry");
            const fbx::doc::Record *r = &*std::next(geometries.begin(), array.geometry);
            for (const char *name : array.path)
                r = r->child(name);
            const fbx::doc::Value *v = r->valueAt(0);
            // An array the writer stored plain would just get a changed value from the flip and no
            // decoding error, so the array must really be deflated.
            EXPECT_EQ(v->storage(), fbx::doc::ArrayStorage::Deflated);
            const std::size_t at = static_cast<std::size_t>(v->payload().data() - bytes.data()) + v->payload().size() / 2;
            // XOR with a nonzero value is sure to change the byte and keeps the length, so only
            // the compressed data is affected. Naming the same array twice in `damage` would flip
            // the byte back.
            bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        }
    }
    return bytes;
}

// With `threads` at 0 the importer's own default stays in use. The string is moved into the result
// before its address is taken, so the importer never sees the argument's buffer.
std::unique_ptr<Loaded> loadBinary(std::string bytes, int threads = 0)
{
    auto l = std::make_unique<Loaded>();
    l->text = std::move(bytes);
    l->importer = fbx::FbxImporter::Create(l->manager.get(), "");
    l->scene = fbx::FbxScene::Create(l->manager.get(), "");
    auto *settings = fbx::FbxIOSettings::Create(l->manager.get(), "IOSRoot");
    if (threads)
        settings->SetIntProp(fbx::kImportThreads, threads);
    l->ok = l->importer->InitializeFromMemory(l->text.data(), l->text.size(), settings) && l->importer->Import(l->scene);
    return l;
}

// The thread count is the setting when it is one or more, else the CPUs at hand up to eight.
TEST(SceneMesh, ImportThreadsFollowTheSetting)
{
    fbx_test::ManagerPtr manager{fbx::FbxManager::Create()};
    auto *importer = fbx::FbxImporter::Create(manager.get(), "");
    // Asked before any settings are given, so this is the machine's own fallback. It is kept as
    // the expected value because it varies with the CPU count.
    const unsigned fallback = importer->ImportThreads();
    EXPECT_GE(fallback, 1u);
    EXPECT_LE(fallback, 8u);
    auto *settings = fbx::FbxIOSettings::Create(manager.get(), "IOSRoot");
    const std::string file = "; FBX 7.4.0 project file\n";
    // 1 and 3 are used as given; 0 and -2 are below one and must both come out as the fallback.
    for (const auto &[set, expected] : std::initializer_list<std::pair<int, unsigned>>{{1, 1}, {3, 3}, {0, fallback}, {-2, fallback}}) {
        settings->SetIntProp(fbx::kImportThreads, set);
        // The settings are passed in anew after each change, so the count is read with the new
        // value. The file is just a header comment: only the thread count matters here.
        importer->InitializeFromMemory(file.data(), file.size(), settings);
        EXPECT_EQ(importer->ImportThreads(), expected) << set;
    }
}

// Every decoded array of a mesh and the warnings of its import, for comparing two imports.
struct MeshArrays
{
    std::vector<fbx::FbxVector4> points, normals;
    std::vector<int> corners, edges, uvIndex;
    std::vector<fbx::FbxVector2> uvs;
    std::vector<std::string> warnings;
    bool operator==(const MeshArrays &) const = default;
};

// The mesh must have at least one normal and one UV element, since neither pointer is checked. An
// array that failed to decode simply gives an empty vector.
MeshArrays meshArrays(const Loaded &l, int index = 0)
{
    MeshArrays a;
    const auto *mesh = l.scene->GetSrcObject<fbx::FbxMesh>(index);
    a.points.assign(mesh->GetControlPoints(), mesh->GetControlPoints() + mesh->GetControlPointsCount());
    for (int i = 0; i < mesh->GetPolygonVertexCount(); ++i)
        a.corners.push_back(mesh->GetPolygonVertices()[i]);
    a.edges.assign(mesh->MeshEdges().begin(), mesh->MeshEdges().end());
    const auto &n = mesh->GetElementNormal(0)->GetDirectArray();
    for (int i = 0; i < n.GetCount(); ++i)
        a.normals.push_back(n.GetAt(i));
    const auto *uv = mesh->GetElementUV(0);
    for (int i = 0; i < uv->GetDirectArray().GetCount(); ++i)
        a.uvs.push_back(uv->GetDirectArray().GetAt(i));
    for (int i = 0; i < uv->GetIndexArray().GetCount(); ++i)
        a.uvIndex.push_back(uv->GetIndexArray().GetAt(i));
    a.warnings = l.importer->GetWarnings();
    return a;
}

// A triangle mesh big enough for its arrays to be decoded on several threads at once, with
// per-corner normals, an indexed UV set and edges; `shift` moves its points, `strays` makes two
// corners and two edges name nothing, `layersFirst` puts the layer elements (UVs before normals)
// ahead of the points.
struct BigMesh
{
    // A strip over triangles + 2 points: triangle t uses points t, t + 1 and t + 2. The default
    // 60000 triangles give 60002 points and 180000 corners.
    int triangles = 60000;
    double shift = 0;
    bool strays = false;
    bool layersFirst = false;
    int points() const { return triangles + 2; }
    int corners() const { return 3 * triangles; }

    std::string record(int id) const
    {
        std::string vertices, pvi, edges, normals, uvs, uvIndex;
        // Puts a comma before each value but the first. Both branches of the conditional yield the
        // string itself, so the final += appends to `to`.
        auto append = [](std::string &to, const std::string &value) { (to.empty() ? to : to += ',') += value; };
        for (int p = 0; p < points(); ++p)
            append(vertices, std::to_string(p + shift) + ",0," + std::to_string(p % 7));
        for (int t = 0; t < triangles; ++t) {
            // Triangle 5 gets a stray first corner and triangle 9 a stray closing one, which is
            // still written with ~ so that it ends its polygon. Both values lie just past the last
            // point.
            const bool stray = strays && (t == 5 || t == 9);
            append(pvi, std::to_string(t == 5 && stray ? points() + 3 : t) + "," + std::to_string(t + 1) + "," +
                            std::to_string(~(t == 9 && stray ? points() + 1 : t + 2)));
        }
        // The two strays sit on either side of the valid range: -1 at edge 7 and the corner count
        // itself, one past the last corner, at edge 11.
        for (int e = 0; e < triangles; ++e)
            append(edges, std::to_string(strays && e == 7 ? -1 : strays && e == 11 ? corners() : (e * 5) % corners()));
        // Each value is computed from the corner number, so a test can work out what any position
        // should hold and would notice arrays that were swapped or shifted.
        for (int c = 0; c < corners(); ++c) {
            append(normals, "0," + std::to_string(c % 3) + ",1");
            append(uvs, std::to_string(c % 11) + ".25," + std::to_string(c));
            append(uvIndex, std::to_string((c * 7) % corners()));
        }
        const std::string layers =
            "  LayerElementUV: 0 {\n    MappingInformationType: \"ByPolygonVertex\"\n"
            "    ReferenceInformationType: \"IndexToDirect\"\n    UV: *" + std::to_string(2 * corners()) + " { a: " + uvs +
            " }\n    UVIndex: *" + std::to_string(corners()) + " { a: " + uvIndex + " }\n  }\n";
        const std::string normalLayer =
            "  LayerElementNormal: 0 {\n    MappingInformationType: \"ByPolygonVertex\"\n"
            "    ReferenceInformationType: \"Direct\"\n    Normals: *" + std::to_string(3 * corners()) + " { a: " + normals +
            " }\n  }\n";
        const std::string geometry = "  Vertices: *" + std::to_string(3 * points()) + " { a: " + vertices + " }\n"
                                     "  PolygonVertexIndex: *" + std::to_string(corners()) + " { a: " + pvi + " }\n"
                                     "  Edges: *" + std::to_string(triangles) + " { a: " + edges + " }\n";
        // With layersFirst the order is UVs, normals, points, corners, edges; otherwise it is
        // points, corners, edges, normals, UVs. The decoded values must not depend on it, but the
        // order of the warnings can.
        return "Geometry: " + std::to_string(id) + ", \"Geometry::Big" + std::to_string(id) + "\", \"Mesh\" {\n" +
               (layersFirst ? layers + normalLayer + geometry : geometry + normalLayer + layers) + "}\n";
    }
};

std::string bigMeshFile(std::initializer_list<BigMesh> meshes)
{
    std::string objects;
    // The geometries get ids from 4 upwards in list order, the same order that ArrayPath::geometry
    // and the index of meshArrays count from 0.
    int id = 4;
    for (const BigMesh &mesh : meshes)
        objects += mesh.record(id++);
    return "; FBX 7.4.0 project file\nObjects:  {\n" + objects + "}\nConnections:  {\n}\n";
}

// Every array keeps its own values, a damaged one is reported and left empty while the others
// come through, and any thread count gives what one thread gives, warnings and their offsets
// included.
TEST(SceneMesh, BigMeshArraysDecodeAlikeOnAnyThreadCount)
{
    const BigMesh big;
    const int points = big.points(), corners = big.corners(), triangles = big.triangles;
    const std::string text = bigMeshFile({big});
    const std::string intact = asDeflatedBinary(text);
    const std::string uvDamaged = asDeflatedBinary(text, {{0, {"LayerElementUV", "UV"}}});
    // The largest array and a small one, so the first failure on any thread is not the first added.
    const std::string twoDamaged = asDeflatedBinary(text, {{0, {"LayerElementNormal", "Normals"}}, {0, {"LayerElementUV", "UV"}}});

    for (const std::string *file : {&intact, &uvDamaged, &twoDamaged}) {
        SCOPED_TRACE(file == &intact ? "intact" : file == &uvDamaged ? "UV stream damaged" : "normals and UVs damaged");
        auto serial = loadBinary(*file, 1);
        ASSERT_TRUE(serial->ok) << serial->importer->GetStatus().GetErrorString();
        const MeshArrays one = meshArrays(*serial);
        ASSERT_EQ(one.points.size(), std::size_t(points));
        // Checking each 997th point keeps the loop short while still reaching across the whole
        // array.
        for (int p = 0; p < points; p += 997)
            ASSERT_EQ(one.points[p], fbx::FbxVector4(p, 0, p % 7, 0)) << p;
        ASSERT_EQ(one.corners.size(), std::size_t(corners));
        // The last corner is stored as ~(triangles + 1), so this also shows that the end marker
        // was removed.
        EXPECT_EQ(one.corners[corners - 1], triangles + 1);
        EXPECT_EQ(one.edges.size(), std::size_t(triangles));
        ASSERT_EQ(one.uvIndex.size(), std::size_t(corners));
        EXPECT_EQ(one.uvIndex[corners - 1], ((corners - 1) * 7) % corners);
        if (file == &intact) {
            ASSERT_EQ(one.normals.size(), std::size_t(corners));
            ASSERT_EQ(one.uvs.size(), std::size_t(corners));
            for (int c = 0; c < corners; c += 997) {
                ASSERT_EQ(one.normals[c][1], c % 3) << c;
                ASSERT_EQ(one.uvs[c], fbx::FbxVector2(c % 11 + 0.25, c)) << c;
            }
            EXPECT_TRUE(one.warnings.empty());
        } else {
            // The UV stream is damaged in both remaining files, so its values are empty, but the
            // UV index array checked above is a separate stream and must be complete.
            EXPECT_TRUE(one.uvs.empty());
            EXPECT_EQ(one.normals.empty(), file == &twoDamaged);
            ASSERT_EQ(one.warnings.size(), file == &twoDamaged ? 2u : 1u);
            for (const std::string &w : one.warnings)
                EXPECT_NE(w.find("does not inflate"), std::string::npos) << w;
        }
        // One thread's result is the reference. MeshArrays compares the warnings as whole strings,
        // so a different order or offset would fail too.
        for (const int threads : {2, 4, 8}) {
            auto parallel = loadBinary(*file, threads);
            ASSERT_TRUE(parallel->ok);
            EXPECT_TRUE(meshArrays(*parallel) == one) << threads << " threads";
        }
    }
}

// The checks on corners and edges are counted on the thread an array decoded on, against the
// arrays before it: when one of those fails, the later checks must see it as one thread does.
// Two meshes in one file, the second with its layer elements first, each with stray corners
// and edges, and streams damaged in turn.
TEST(SceneMesh, DamagedArraysWarnInOrderOnAnyThreadCount)
{
    const BigMesh first{.strays = true}, second{.triangles = 50000, .shift = 0.5, .strays = true, .layersFirst = true};
    const std::string text = bigMeshFile({first, second});
    // The corner message includes its count, 2 per mesh. The edge message is matched without a
    // number.
    const std::string strayCorners = "2 polygon corners name no control point", strayEdges = "edges naming no polygon corner";
    struct Case
    {
        const char *name;
        std::vector<ArrayPath> damage;
        // What the first import's warnings hold, in order, after the ones of the damaged streams.
        std::vector<std::string> warnings;
    };
    // The trailing space ends the number, so an expected count cannot match the beginning of a
    // longer one.
    auto failed = [](int elements) { return "does not inflate to " + std::to_string(elements) + " "; };
    // A failed array changes what later checks see. Without the first mesh's points, all 180000 of
    // its corners name no point; without its corners, no edge can name one. The last row lists the
    // normals first, but the second mesh stores its UVs first, so the UV index warning is expected
    // first.
    const Case cases[] = {
        {"intact", {}, {strayCorners, strayEdges, strayCorners, strayEdges}},
        {"points of the first", {{0, {"Vertices"}}},
         {failed(3 * first.points()), std::to_string(first.corners()) + " polygon corners name no control point",
          strayEdges, strayCorners, strayEdges}},
        {"corners of the first, edges of the second", {{0, {"PolygonVertexIndex"}}, {1, {"Edges"}}},
         {failed(first.corners()), strayEdges, strayCorners, failed(second.triangles)}},
        {"UVs and normals of the second", {{1, {"LayerElementNormal", "Normals"}}, {1, {"LayerElementUV", "UVIndex"}}},
         {strayCorners, strayEdges, strayCorners, strayEdges, failed(second.corners()), failed(3 * second.corners())}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = asDeflatedBinary(text, c.damage);
        auto serial = loadBinary(file, 1);
        ASSERT_TRUE(serial->ok) << serial->importer->GetStatus().GetErrorString();
        const std::vector<std::string> &warnings = serial->importer->GetWarnings();
        ASSERT_EQ(warnings.size(), c.warnings.size());
        for (std::size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << warnings[i];
        const MeshArrays one = meshArrays(*serial, 0), two = meshArrays(*serial, 1);
        EXPECT_EQ(two.points.size(), std::size_t(second.points()));
        if (!two.points.empty()) {
            // Point 3 of the second mesh has x = 3 + 0.5 from its shift and z = 3 % 7 = 3.
            EXPECT_EQ(two.points[3], fbx::FbxVector4(3.5, 0, 3, 0));
        }
        // A stray corner becomes point 0; a closing one stays closing.
        if (one.points.empty()) {
            // With no points to name, each corner falls back to 0, although the corner stream
            // itself was intact.
            EXPECT_TRUE(std::all_of(one.corners.begin(), one.corners.end(), [](int i) { return i == 0; }));
        } else if (!one.corners.empty()) {
            // Corners 15 to 29 are triangles 5 to 9. Triangle 5 would be 5, 6, 7 and reads 0, 6,
            // 7; triangle 9 would be 9, 10, 11 and reads 9, 10, 0. The ones between are untouched.
            EXPECT_EQ(std::vector<int>(one.corners.begin() + 15, one.corners.begin() + 30),
                      (std::vector<int>{0, 6, 7, 6, 7, 8, 7, 8, 9, 8, 9, 10, 9, 10, 0}));
        }
        // Edges refer to corners, so when the corners are lost no edge remains either.
        EXPECT_EQ(one.edges.empty(), one.corners.empty());
        for (const int threads : {2, 8}) {
            auto parallel = loadBinary(file, threads);
            ASSERT_TRUE(parallel->ok);
            EXPECT_TRUE(meshArrays(*parallel, 0) == one) << threads << " threads";
            EXPECT_TRUE(meshArrays(*parallel, 1) == two) << threads << " threads";
        }
    }
}

TEST(SceneMesh, ControlPointsComeThroughEveryStoredArrayForm)
{
    // Eight points with fractions (a double array, deflated in binary: over 128 bytes), the same
    // as whole numbers (an integer array), and a length that is no multiple of 3.
    std::string fractional, whole;
    // 24 values make eight points, and value i belongs to point i / 3, component i % 3. That is
    // where the 3 * p + k in the check below comes from.
    for (int i = 0; i < 24; ++i) {
        fractional += (i ? "," : "") + std::to_string(i) + ".25";
        whole += (i ? "," : "") + std::to_string(i);
    }
    struct Case
    {
        const char *name;
        std::string vertices;
        int count;
        bool binary, damaged;
        double fraction;
        const char *warning;
    };
    // The ragged row has 25 values: the extra 9.5 cannot fill a point, so eight points remain and
    // a warning is given. The damaged row expects no points at all.
    const Case cases[] = {
        {"doubles", "*24 { a: " + fractional + " }", 8, false, false, 0.25, nullptr},
        {"integers", "*24 { a: " + whole + " }", 8, false, false, 0.0, nullptr},
        {"ragged", "*25 { a: " + fractional + ",9.5 }", 8, false, false, 0.25, "not a multiple of 3"},
        {"deflated doubles", "*24 { a: " + fractional + " }", 8, true, false, 0.25, nullptr},
        {"damaged stream", "*24 { a: " + fractional + " }", 0, true, true, 0.0, "does not inflate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string objects = "Geometry: 4, \"Geometry::Mesh\", \"Mesh\" {\n  Vertices: " + c.vertices + "\n}\n";
        // The text form is always imported first; for the binary rows its result is then replaced
        // by that of the deflated file.
        auto l = load(objects, "");
        if (c.binary) {
            const std::string text = "; FBX 7.4.0 project file\nObjects:  {\n" + objects + "}\nConnections:  {\n}\n";
            l = loadBinary(c.damaged ? asDeflatedBinary(text, {{0, {"Vertices"}}}) : asDeflatedBinary(text));
        }
        ASSERT_TRUE(l->ok) << l->importer->GetStatus().GetErrorString();
        const auto *mesh = l->scene->GetSrcObject<fbx::FbxMesh>(0);
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->GetControlPointsCount(), c.count);
        // The fourth component is not in the file and must be 0. For the damaged row the count is
        // 0, so the loop has nothing to check.
        for (int p = 0; p < c.count; ++p)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(mesh->GetControlPoints()[p][k], k < 3 ? 3 * p + k + c.fraction : 0.0) << p << " " << k;
        if (c.warning)
            EXPECT_TRUE(anyWarningContains(*l->importer, c.warning));
        else
            EXPECT_TRUE(l->importer->GetWarnings().empty());
    }
}

TEST(SceneDeformers, ShapesPresentAbsolutePointsOverTheBase)
{
    // The connections build the chain shape 22, channel 21, blend shape 20, mesh 4. The shape
    // stores offsets for points 1 and 4 only, yet it must present all five points of the mesh.
    auto l = load(std::string(kQuadAndTriangle) + R"(Deformer: 20, "Deformer::Morph", "BlendShape" {
}
Deformer: 21, "SubDeformer::Smile", "BlendShapeChannel" {
  DeformPercent: 25
  FullWeights: *1 { a: 100 }
}
Geometry: 22, "Geometry::Smile", "Shape" {
  Indexes: *2 { a: 1,4 }
  Vertices: *6 { a: 0,0,1, 0,0,2 }
}
)",
                  "C: \"OO\",20,4\nC: \"OO\",21,20\nC: \"OO\",22,21\n");
    ASSERT_TRUE(l->ok);
    auto *mesh = l->scene->GetSrcObject<fbx::FbxMesh>(0);
    ASSERT_EQ(mesh->GetDeformerCount(fbx::FbxDeformer::eBlendShape), 1);
    auto *bs = static_cast<fbx::FbxBlendShape *>(mesh->GetDeformer(0, fbx::FbxDeformer::eBlendShape));
    ASSERT_EQ(bs->GetBlendShapeChannelCount(), 1);
    fbx::FbxBlendShapeChannel *ch = bs->GetBlendShapeChannel(0);
    EXPECT_DOUBLE_EQ(ch->FindProperty("DeformPercent").Get<double>(), 25.0);
    ASSERT_EQ(ch->GetTargetShapeCount(), 1);
    EXPECT_DOUBLE_EQ(ch->GetTargetShapeFullWeights()[0], 100.0);
    fbx::FbxShape *shape = ch->GetTargetShape(0);
    // The shape is linked to its channel, not to the mesh, so the base geometry has to be found by
    // following the chain upwards.
    EXPECT_EQ(shape->GetBaseGeometry(), mesh);
    ASSERT_EQ(shape->GetControlPointsCount(), 5);
    EXPECT_EQ(shape->GetControlPoints()[1][2], 1.0); // base (1,0,0) + (0,0,1)
    EXPECT_EQ(shape->GetControlPoints()[1][0], 1.0);
    // Point 4 is (2, 0, 0) in the base and its offset is (0, 0, 2). Offsets pair with Indexes by
    // position, so the second triple belongs to point 4.
    EXPECT_EQ(shape->GetControlPoints()[4][2], 2.0);
    EXPECT_EQ(shape->GetControlPoints()[2][1], 1.0); // untouched points are the base's
    // The index list still names just the two moved points, even though the shape shows five.
    EXPECT_EQ(shape->GetControlPointIndicesCount(), 2);
}

TEST(SceneDeformers, ClusterIndexesDroppedForBeingNegativeTakeTheirWeightsAlong)
{
    // Weights pair with indexes by position: -1 goes with 0.5, 1 with 0.25 and 2 with 0.75, while
    // 3 has none. Dropping only the -1 would shift the weights and give point 1 the 0.5.
    auto l = load(std::string(kQuadAndTriangle) + R"(Deformer: 30, "Deformer::Skin", "Skin" {
}
Deformer: 31, "SubDeformer::Bone", "Cluster" {
  Indexes: *4 { a: -1,1,2,3 }
  Weights: *3 { a: 0.5,0.25,0.75 }
}
)",
                  "C: \"OO\",30,4\nC: \"OO\",31,30\n");
    ASSERT_TRUE(l->ok);
    auto *mesh = l->scene->GetSrcObject<fbx::FbxMesh>(0);
    ASSERT_EQ(mesh->GetDeformerCount(fbx::FbxDeformer::eSkin), 1);
    auto *skin = static_cast<fbx::FbxSkin *>(mesh->GetDeformer(0, fbx::FbxDeformer::eSkin));
    ASSERT_EQ(skin->GetClusterCount(), 1);
    fbx::FbxCluster *cluster = skin->GetCluster(0);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    const int expectedIndex[] = {1, 2, 3};
    const double expectedWeight[] = {0.25, 0.75, 0.0};   // the last index has no weight stored
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cluster->GetControlPointIndices()[i], expectedIndex[i]);
        EXPECT_DOUBLE_EQ(cluster->GetControlPointWeights()[i], expectedWeight[i]);
    }
    EXPECT_TRUE(anyWarningContains(*l->importer, "negative cluster indexes dropped"));
}

TEST(SceneAnimation, ActiveStackFallsBackToAStackThatExists)
{
    // Walk comes first in the file, which makes it the fallback. Only Walk stores a LocalStop,
    // which must come back as the same number in its take info.
    const std::string stacks = R"(AnimationStack: 30, "AnimStack::Walk", "" {
  Properties70:  {
    P: "LocalStop", "KTime", "Time", "",46186158000
  }
}
AnimationStack: 31, "AnimStack::Run", "" {
}
)";
    const std::string takes = "Takes:  {\n Current: \"Run\"\n}\n";
    struct Case
    {
        std::string document;
        const char *expected;
    };
    // A named stack that exists is used. A name that matches no stack and a file that names none
    // both give the first stack, Walk.
    const Case cases[] = {
        {"Documents:  {\n Document: 1, \"\", \"Scene\" {\n  Properties70:  {\n   P: \"ActiveAnimStackName\", \"KString\", \"\", \"\", \"Run\"\n  }\n }\n}\n", "Run"},
        {"Documents:  {\n Document: 1, \"\", \"Scene\" {\n  Properties70:  {\n   P: \"ActiveAnimStackName\", \"KString\", \"\", \"\", \"Gone\"\n  }\n }\n}\n", "Walk"},
        {"", "Walk"},
    };
    for (const Case &c : cases) {
        // The Documents text goes in through the `extra` argument, so it stands before the Objects
        // section that defines the stacks.
        auto l = load(stacks, "", "", c.document);
        ASSERT_TRUE(l->ok);
        EXPECT_EQ(l->importer->GetActiveAnimStackName(), c.expected);
        ASSERT_EQ(l->importer->GetAnimStackCount(), 2);
        EXPECT_EQ(l->importer->GetTakeInfo(0)->mName, "Walk");
        EXPECT_EQ(l->importer->GetTakeInfo(0)->mLocalTimeSpan.GetStop().Get(), 46186158000LL);
        // There are two stacks, so index 2 is just past the end and answers null.
        EXPECT_EQ(l->importer->GetTakeInfo(2), nullptr);
    }
    // With no document naming a stack, the Current entry of Takes decides, so the answer is Run
    // and not the first stack.
    auto withTakes = load(stacks, "", "", takes);
    EXPECT_EQ(withTakes->importer->GetActiveAnimStackName(), "Run");
}

TEST(SceneCamera, FocalLengthFromFieldOfViewUsesTheApertureModeFilmSide)
{
    fbx_test::ManagerPtr m{fbx::FbxManager::Create()};
    auto *cam = fbx::FbxCamera::Create(m.get(), "c");
    cam->SetApertureWidth(1.0);
    cam->SetApertureHeight(0.5);
    cam->SetSqueezeRatio(2.0);
    // The aspect ratio follows from the aperture alone, 1.0 / 0.5 = 2; the squeeze ratio of 2 does
    // not enter it.
    EXPECT_DOUBLE_EQ(cam->FindProperty("FilmAspectRatio").Get<double>(), 2.0);
    cam->SetApertureMode(fbx::FbxCamera::eVertical);
    // The focal length is half the film side divided by the tangent of half the angle, turned from
    // inches into millimetres. At 90 degrees the tangent is 1, so the vertical side gives 0.25 *
    // 25.4 = 6.35. The horizontal mode uses the width and the squeeze ratio as well: 0.5 * 25.4 *
    // 2 = 25.4.
    EXPECT_NEAR(cam->ComputeFocalLength(90.0), 0.5 * 0.5 * 25.4, 1e-9);
    cam->SetApertureMode(fbx::FbxCamera::eHorizontal);
    EXPECT_NEAR(cam->ComputeFocalLength(90.0), 0.5 * 1.0 * 25.4 * 2.0, 1e-9);
    // The tangent is 0 for this angle, so there is no finite focal length; the answer must be 0
    // and not infinity.
    EXPECT_EQ(cam->ComputeFocalLength(0.0), 0.0);
}

} // namespace

namespace {

// A method that called itself once per level would need 20000 nested calls here, so counting,
// searching and evaluating must get by without that.
TEST(SceneHierarchy, VeryDeepChainsNeedNoDeepCallStack)
{
    fbx_test::ManagerPtr m{fbx::FbxManager::Create()};
    auto *scene = fbx::FbxScene::Create(m.get(), "");
    fbx::FbxNode *parent = scene->GetRootNode();
    constexpr int kDepth = 20000;
    for (int i = 0; i < kDepth; ++i) {
        auto *n = fbx::FbxNode::Create(scene, "n");
        // Each node moves 1 along x from its parent, so the deepest node's global x equals the
        // depth. One level skipped or counted twice would change it.
        n->FindProperty("Lcl Translation").Set(fbx::FbxDouble3(1, 0, 0));
        ASSERT_TRUE(parent->AddChild(n));
        parent = n;
    }
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(true), kDepth);
    // The name does not exist, so the search has to go through the whole chain before it can
    // answer null.
    EXPECT_EQ(scene->GetRootNode()->FindChild("missing"), nullptr);
    EXPECT_DOUBLE_EQ(parent->EvaluateGlobalTransform().GetT()[0], kDepth);
    // `parent` is the deepest node by now. The root's child is its ancestor, so accepting it as a
    // child would close a loop.
    EXPECT_FALSE(parent->AddChild(scene->GetRootNode()->GetChild(0))); // no cycles
}

TEST(ScenePaths, CleanRelativeAndTextConversion)
{
    struct Case
    {
        const char *in, *clean;
    };
    // Cleaning turns backslashes into slashes, removes "." and doubled slashes, and lets ".."
    // cancel the folder before it: "textures/../x.png" becomes "x.png".
    for (const Case &c : {Case{"C:\\maps\\..\\wood.png", "C:/wood.png"}, Case{"/a/./b//c.png", "/a/b/c.png"},
                          Case{"textures/../x.png", "x.png"}})
        EXPECT_EQ(fbx::FbxPathUtils::Clean(c.in), c.clean) << c.in;
    EXPECT_EQ(fbx::FbxPathUtils::GetRelativePath("/scenes", "/scenes/maps/wood.png"), "maps/wood.png");
    EXPECT_EQ(fbx::FbxPathUtils::GetFileName("/home/artist/assets/wood.png"), "wood.png");
    // Passing false leaves the extension off. The path uses backslashes, which must separate
    // folders just like slashes.
    EXPECT_EQ(fbx::FbxPathUtils::GetFileName("C:\\a\\wood.png", false), "wood");
    EXPECT_TRUE(fbx::FbxPathUtils::IsRelative("maps/wood.png"));
    EXPECT_FALSE(fbx::FbxPathUtils::IsRelative("D:\\maps\\wood.png"));
    char *out = nullptr;
    // The function hands back a string through `out`, and the caller must release it with FbxFree.
    // Text that is already UTF-8 comes back with the same bytes.
    fbx::FbxAnsiToUTF8("Kub\xC3\xBC", out);
    ASSERT_TRUE(out);
    EXPECT_STREQ(out, "Kub\xC3\xBC");
    fbx::FbxFree(out);
    // A null input still produces a real, empty string, so the caller can read and free the result
    // without a special case.
    fbx::FbxUTF8ToAnsi(nullptr, out);
    EXPECT_STREQ(out, "");
    fbx::FbxFree(out);
}

} // namespace

TEST(SceneMesh, NormalsAvailabilityAnswersAsTheirMaking)
{
    fbx_test::ManagerPtr m{fbx::FbxManager::Create()};
    auto *mesh = fbx::FbxMesh::Create(m.get(), "triangle");
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int v = 0; v < 3; ++v)
        mesh->AddPolygon(v);
    mesh->EndPolygon();
    fbx::FbxArray<fbx::FbxVector4> made;
    // With no normal element present, both the question and the attempt to make the normals must
    // answer no.
    EXPECT_FALSE(mesh->HasPolygonVertexNormals()) << "no normal element";
    EXPECT_FALSE(mesh->GetPolygonVertexNormals(made));

    auto *normals = mesh->CreateElementNormal();
    // A single normal is stored, which is fewer than the three points and three corners, so the
    // mapping modes do not all have enough values to work with.
    normals->GetDirectArray().Add(fbx::FbxVector4(0, 0, 1, 0));
    using E = fbx::FbxLayerElement;
    for (const E::EMappingMode mode : {E::eNone, E::eByControlPoint, E::eByPolygonVertex, E::eByPolygon, E::eByEdge,
                                       E::eAllSame}) {
        // The expected answer is not written out per mode. The rule is that
        // HasPolygonVertexNormals() says yes exactly when GetPolygonVertexNormals() succeeds, so a
        // change to one of them has to be matched in the other.
        normals->SetMappingMode(mode);
        EXPECT_EQ(mesh->HasPolygonVertexNormals(), mesh->GetPolygonVertexNormals(made)) << "mapping " << mode;
    }
}
