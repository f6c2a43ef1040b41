// State shared by the export passes: the objects being written with their file ids, the record
// tree under construction, the version rules and the Definitions bookkeeping.
//
//   ExportContext ctx(scene, options);
//   const FbxObject *base = ctx.templateFor(mesh);
//   doc::Record &rec = ctx.addObject(mesh, "Geometry", "Geometry", "Mesh", "Geometry", base);
//   ctx.addProperties(rec, mesh, base);     // Properties70 with what differs from the template
//
// Each export_*.cpp file writes one object class group through this.
#pragma once

#include <fbx/document/document.hpp>
#include <fbx/io/fbx_exporter.hpp>
#include <fbx/scene/fbx_object.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fbx {

class FbxManager;
class FbxScene;
class FbxDocumentInfo;

namespace exporting {

// File versions where the format changed in a way the writer follows.
inline constexpr std::uint32_t kBlendShapeDeformerVersion = 7200; // before: shapes inside the geometry
inline constexpr std::uint32_t kLightAngleNamesVersion = 7300;   // before: "HotSpot" and "Cone angle"
inline constexpr std::uint32_t kKeyAttrIntegerTextVersion = 7200; // key version 4009, ASCII key data as float bits
inline constexpr std::uint32_t kVectorElements101Version = 7100; // before: normal, binormal, tangent elements 100

class ExportContext
{
public:
    ExportContext(const FbxScene &scene, const ExportOptions &options);
    ~ExportContext();
    ExportContext(const ExportContext &) = delete;
    ExportContext &operator=(const ExportContext &) = delete;

    const FbxScene &scene() const { return mScene; }
    const ExportOptions &options() const { return mOptions; }
    std::uint32_t version() const { return mOptions.version; }
    bool ascii() const { return mOptions.encoding == doc::Encoding::Ascii; }

    // Every object the file holds, scene order first, then what they reach (materials...).
    const std::vector<const FbxObject *> &objects() const { return mObjects; }
    bool isExported(const FbxObject *object) const;
    // File id; the root node is 0. Call only for exported objects.
    std::int64_t idOf(const FbxObject *object) const;

    doc::Document &document() { return mDocument; }
    // Sections filled by the passes and placed into the document at the end.
    doc::Record &objectsSection() { return mObjectsSection; }
    doc::Record &connectionsSection() { return mConnectionsSection; }

    // Appends "Record: id, "name\0\1Class", "SubClass"" to Objects and counts it for Definitions
    // under `definitionType` with `templateOf` as its property template (null: no template).
    doc::Record &addObject(const FbxObject &object, std::string_view recordName, std::string_view className,
                           std::string_view subClass, std::string_view definitionType,
                           const FbxObject *templateOf);
    doc::Record &addObject(const FbxObject &object, std::string_view recordName, std::string_view className,
                           std::string_view subClass)
    {
        return addObject(object, recordName, className, subClass, recordName, nullptr);
    }

    // Properties70 of `object`, leaving out what equals `base` (its class template; null writes
    // every property) and the names in `skip`. Nothing is added when no property is left.
    void addProperties(doc::Record &record, const FbxObject &object, const FbxObject *base,
                       std::span<const std::string_view> skip = {});
    // A fresh object of the same class, whose values are the class defaults; null for classes
    // the writer keeps no template of.
    const FbxObject *templateFor(const FbxObject &object);

    // Document information for a scene that has none.
    const FbxDocumentInfo *defaultDocumentInfo();
    // Id of the Documents entry; no object has it.
    std::int64_t documentId() const { return kDocumentId; }
    static constexpr std::int64_t kDocumentId = 999999;

    // Name a property is written under at this version.
    std::string_view propertyFileName(const FbxObject &owner, std::string_view name) const;

    struct Definition
    {
        std::string type;
        int count = 0;
        std::vector<const FbxObject *> templates; // in first-use order
    };
    const std::vector<Definition> &definitions() const { return mDefinitions; }
    void countDefinition(std::string_view type, const FbxObject *templateOf);

    // What the file leaves out or holds differently from the scene, one line each.
    void warn(std::string text) { mWarnings.push_back(std::move(text)); }
    std::vector<std::string> &warnings() { return mWarnings; }

private:
    void gather();
    void reach(const FbxObject *object);
    void reportUnwritableAttributes();

    const FbxScene &mScene;
    ExportOptions mOptions;
    doc::Document mDocument;
    doc::Record mObjectsSection{"Objects"};
    doc::Record mConnectionsSection{"Connections"};
    std::vector<const FbxObject *> mObjects;
    std::unordered_map<const FbxObject *, std::int64_t> mIds;
    std::vector<Definition> mDefinitions;
    // Template objects live in a private manager so the caller's scene never sees them.
    FbxManager *mTemplateManager = nullptr;
    std::unordered_map<const FbxClassId *, const FbxObject *> mTemplates;
    const FbxDocumentInfo *mDefaultInfo = nullptr;
    std::vector<std::string> mWarnings;
};

// A property record "P": name, type, label, flags, values.
void appendPropertyRecord(doc::Record &properties70, const FbxProperty &property, std::string_view fileName);

// Matrix of 16 doubles as the file stores it (translation in elements 12-14).
template <class M> doc::Value matrixValue(const M &m)
{
    double flat[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            flat[r * 4 + c] = m.Get(r, c);
    return doc::Value::array<double>(std::span<const double>(flat, 16));
}

// Record "name: *n { a: ... }" holding `values`.
template <class T> doc::Record &addArray(doc::Record &parent, std::string name, std::span<const T> values)
{
    doc::Record &r = parent.add(std::move(name));
    r.values().push_back(doc::Value::array<T>(values));
    return r;
}
template <class T, class A> doc::Record &addArray(doc::Record &parent, std::string name, const std::vector<T, A> &values)
{
    return addArray<T>(parent, std::move(name), std::span<const T>(values.data(), values.size()));
}

// The sections, in the order they appear.
void writeHeader(ExportContext &ctx);          // FBXHeaderExtension, FileId, CreationTime, Creator
void writeGlobalSettings(ExportContext &ctx);  // GlobalSettings
void writeDocuments(ExportContext &ctx);       // Documents, References
void writeDefinitions(ExportContext &ctx, doc::Record &definitions);
void writeConnections(ExportContext &ctx);     // Connections
void writeTakes(ExportContext &ctx);           // Takes

// Object records, one class group each; each answers false for objects not of its group.
// Objects are written in scene order, so a file read back keeps the order of its objects.
bool writeNodeObject(ExportContext &ctx, const FbxObject &object);      // Model, NodeAttribute
bool writeGeometryObject(ExportContext &ctx, const FbxObject &object);  // Geometry (meshes)
bool writeDeformerObject(ExportContext &ctx, const FbxObject &object);  // Deformer, SubDeformer, shapes, Pose
bool writeMaterialObject(ExportContext &ctx, const FbxObject &object);  // Material, Texture, LayeredTexture, Video
bool writeAnimationObject(ExportContext &ctx, const FbxObject &object); // AnimationStack, -Layer, -CurveNode, -Curve
bool writeSelectionObject(ExportContext &ctx, const FbxObject &object); // Collection, SelectionNode

// Binary name of an object of `className`: "name\0\x01Class".
std::string objectName(const FbxObject &object, std::string_view className);

} // namespace exporting
} // namespace fbx
