// The base of scene savers: the host's saver interface, the two-pass save and the scene walker.
//
//   class CMySaver : public CZrSceneSaver, public CZrLineFormat {
//       CZrFileFormat *FileFormat() override { return this; }
//       ZrResult SaveScene() override
//       {
//           ScanStart("mesh");
//           while (ScanNext()) { WriteToken(ItemName()); EnumPoints(); EndLine(); }
//           return ZR_OK;
//       }
//       void OnPoint() override { double p[3]; PointPosition(p); WriteFloat(p[0]); }
//   };
//
// Save opens the output, runs SaveScene once with output off and Pass() 0 to count (only
// when the host passes a monitor), hands the count to the monitor, then runs it with output
// on and Pass() 1, and closes the output. In the counting pass enumerations only add their
// element counts; in the writing pass each visited element steps the monitor and reaches
// OnPoint, OnEdge or OnPolygon with the walker on it.
//
// Walker operations never throw: a host failure is stored (Result()) and the operation
// answers its default; Save answers a stored failure when the passes themselves succeeded,
// 0x80000007 when the monitor refused a step, 0x80000009 when the scene lacks what the
// walker needs. They work only during Verify and Save.
#pragma once

#include <zrsdk/file_format.hpp>
#include <zrsdk/impl_bases.hpp>
#include <zrsdk/path_resolve.hpp>
#include <zrsdk/wrappers.hpp>

#include <cstdint>
#include <memory>
#include <string>

struct SceneSaverData;
struct SceneWalkerAccess;

class CZrSceneSaver : public CZrImpl_Saver {
public:
    CZrSceneSaver();
    ~CZrSceneSaver() override;

    ZrResult Verify(void *scene, void *message) override;
    ZrResult Save(void *scene, const char *fileName, void *monitor) override;

    virtual CZrFileFormat *FileFormat() = 0;
    // Reports through the message conveniences; only Verify runs it.
    virtual void OnVerify() {}
    virtual ZrResult SaveScene() = 0;
    virtual void OnPoint() {}
    virtual void OnEdge() {}
    virtual void OnPolygon() {}

    // 0 in the counting pass, 1 in the writing pass.
    int Pass() const;
    ZrResult Result() const;
    void *SceneObject() const;
    // Work of the saver's own, counted in the counting pass and stepped in the writing pass.
    void Step(uint32_t n);
    void AddCount(uint32_t n);

    void MessageById(const char *table, int32_t id);
    void MessageByName(const char *table, const char *name);
    void MessageArgInt(int32_t argument, int32_t value);
    void MessageArgFloat(int32_t argument, double value);
    void MessageArgString(int32_t argument, const char *text);

    // Paths against the output's file name.
    static bool IsAbsolutePath(const char *text) { return ::IsAbsolutePath(text); }
    static bool IsAbsolutePath(const std::string &text) { return ::IsAbsolutePath(text); }
    bool ResolvePath(char *out, const char *path);
    bool ResolvePath(std::string &path);
    // The path relative to the output's folder (or the one above) when it lies below it.
    bool RelativePath(char *out, const char *path);
    bool RelativePath(std::string &path);

    // Item scans: by type name (null: every item), the scene's meshes, the selected items.
    void ScanStart(const char *typeName);
    bool ScanNext();
    bool NextMesh();
    // True only while the selected item made current is a mesh.
    bool NextSelectedItem();

    // The current item and what belongs to it (mesh, mesh instance source, triangle group).
    bool SetItem(void *item);
    bool GetItemObject(CZrLocalizedObject &item) const;
    const char *ItemName();
    std::string ItemIdent() const;
    uint32_t ItemType() const;
    const char *ItemTypeName();
    uint32_t TypeCode(const char *typeName);
    bool ItemIsA(const char *typeName);
    bool IsVisible() const;
    const char *ItemTag(uint32_t tagType) const;
    int32_t ItemTagCount();
    const char *ItemTagByIndex(int32_t index, uint32_t *tagType) const;

    bool LocatorTransform(void *a, void *b);
    bool HasTransformItem(int32_t kind) const;
    // Only the current item changes: tags and geometry stay those of the previous item.
    bool SelectTransformItem(int32_t kind);

    // Channels of the current item through the "edit" action at time 0.
    uint32_t ChannelIndex(const char *name);
    bool ChannelBool(int32_t channel);
    bool ChannelBool(const char *name);
    int32_t ChannelInt(int32_t channel);
    int32_t ChannelInt(const char *name);
    double ChannelFloat(int32_t channel);
    double ChannelFloat(const char *name);
    const char *ChannelString(int32_t channel);
    const char *ChannelString(const char *name);
    void ChannelRGB(const char *name, double *rgb);
    void ChannelVector(const char *name, double *xyz);
    void ChannelIntText(int32_t channel, char *buffer, uint32_t length);
    void ChannelIntText(const char *name, char *buffer, uint32_t length);
    bool ChannelValue(int32_t channel, CZrLocalizedObject &value);
    bool ChannelValue(const char *name, CZrLocalizedObject &value);
    bool ChannelEnvelope(int32_t channel, CZrLocalizedObject &envelope);
    bool ChannelEnvelope(const char *name, CZrLocalizedObject &envelope);
    bool ChannelEvalFlag(int32_t channel);
    bool ChannelEvalFlag(const char *name);
    const char *EffectName();
    // The inverse of the builder's roughness: 2 ^ ((1 - rough) * 10 + 2).
    double SpecularExponent();

    // The render item's shader tree, depth first; masks are filtered by polygon tag and by the
    // name of the item they are linked to.
    bool ShaderTreeStart(const char *polygonTag, const char *itemName);
    bool ShaderTreeNext();
    bool SelectClip();
    bool SelectTextureLocator();

    bool HasSceneText() const;
    const char *SceneText() const;
    void *SceneLookup(void *value) const;

    // Geometry of the current item.
    bool GetMesh(CZrLocalizedObject &mesh) const;
    int32_t PointCount();
    int32_t EdgeCount();
    int32_t PolygonCount();
    void EnumPoints();
    void EnumEdges();
    // Type 0 delivers every type. Sorted delivers every polygon grouped by the address of its
    // 'MATR' tag text, untagged first, without stepping the monitor.
    void EnumPolygons(uint32_t polygonType, bool sorted);
    bool EvaluateMesh(double time);

    ZrResult SelectPoint(ZrPointID point);
    ZrPointID PointID() const;
    void PointPosition(double *xyz) const;
    void PointPositionFloat(float *xyz) const;
    bool PointVector(double *out, ZrPolygonID polygon) const;
    bool PointMapValue(float *values) const;
    ZrEdgeID EdgeID() const;
    bool EdgeCheck(ZrPointID *a, ZrPointID *b) const;
    bool EdgeMapValue(float *values) const;
    ZrResult SelectPolygon(ZrPolygonID polygon);
    ZrPolygonID PolygonID() const;
    uint32_t PolygonType() const;
    int32_t PolygonVertexCount() const;
    ZrPointID PolygonVertex(int32_t index) const;
    const char *PolygonTag(uint32_t tagType) const;
    bool GetPolygon(CZrLocalizedObject &polygon) const;
    bool PolygonVector(double *out, ZrPointID point) const;
    bool PolygonMapValue(float *values, ZrPointID point) const;
    bool SelectMap(uint32_t mapType, const char *name);
    bool SelectSelectedMap(uint32_t mapType);
    void MeshSet(void *value);

private:
    friend struct SceneWalkerAccess;
    void SetUp(void *scene);
    ZrResult RunPass(int pass);
    void Store(ZrResult code);
    bool TakeAccessors();
    bool ScanByType(uint32_t type, uint32_t mode);
    int32_t Lookup(const char *name);
    bool CollectBelow(const CZrUser_Item &parent, const char *polygonTag, const char *itemName);
    bool SelectLinked(uint32_t type);
    template <class Visit>
    void ForEachSurface(Visit &&visit);
    bool IsMeshItem() const;
    bool IsTriangleItem() const;

    std::unique_ptr<SceneSaverData> m_walk;
};
