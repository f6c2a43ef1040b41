// The handle through which a loader fills a destination scene.
//
//   CZrSceneBuilder b;
//   b.Open(destination);                          // throws 0x80000003 without a scene
//   uint32_t root = b.AddItem("locator");
//   b.SetName("root");
//   uint32_t mesh = b.AddMesh(false);
//   b.SetParent(root);
//   uint32_t p0 = b.AddPoint(0, 0, 0), p1 = b.AddPoint(1, 0, 0), p2 = b.AddPoint(0, 1, 0);
//   b.BeginPolygon(StringToID4("FACE"));
//   b.AddVertex(p0); b.AddVertex(p1); b.AddVertex(p2);
//   b.SetPolygonTag(b.EndPolygon(false), StringToID4("MATR"), "wood");
//   b.AddMaterial("wood");
//   return b.Close();                             // 0, or the first failure's code
//
// Items the builder creates or finds are numbered in that order (builder indexes); points,
// polygons and vertex maps of the mesh being built are numbered the same way, per mesh. Most
// operations act on the current item: the one last created or selected.
//
// Failures are sticky: the first one is stored, the builder lets go of the scene, the
// current item, its channel writes and the mesh, and the code is thrown. Afterwards the
// operations do nothing and answer 0, and Close answers the stored code. Indexes at or past
// the end are refused with 0x80000015; operations that need a current item and find none
// fail with 0x80000017.
#pragma once

#include <zrsdk/wrappers.hpp>

#include <cstdint>

struct SceneBuilderData;

class CZrSceneBuilder {
public:
    CZrSceneBuilder() = default;
    ~CZrSceneBuilder();
    CZrSceneBuilder(const CZrSceneBuilder &) = delete;
    CZrSceneBuilder &operator=(const CZrSceneBuilder &) = delete;

    // Binds the destination object (any interface of the host's scene). An open builder is
    // closed first.
    void Open(void *destination);
    ZrResult Close();
    void Clear();
    bool IsOK() const;
    // The stored result; 0x80000009 while closed.
    ZrResult Error() const;
    // The destination's IZrScene, no reference added; null while closed or failed.
    void *Scene() const;

    // Items. Each creating or selecting operation makes its item current.
    uint32_t AddItem(const char *typeName);
    uint32_t SceneItem();
    uint32_t RenderItem();
    void SelectItem(uint32_t index);
    uint32_t AddDerivedItem(uint32_t index);
    uint32_t CurrentIndex() const;
    bool GetItem(CZrLocalizedObject &item) const;
    // The current item's IZrItem, no reference added; null when there is none.
    void *CurrentItem() const;
    void SetName(const char *name);
    void SetTag(uint32_t tagType, const char *text);
    void SetParent(uint32_t index);
    void AddLink(const char *graphName, uint32_t index);
    void AddPackage(const char *packageName);

    // The current item's index of the channel, -1 when it has none or the builder is closed or
    // failed; stores no failure.
    int32_t FindChannel(const char *name);
    // The current item's channels prefix.X, prefix.Y ... by the letters of components (at most
    // four), into channels in that order; -1 for each it lacks, and for all when the builder is
    // closed or failed. Stores no failure.
    void FindChannels(const char *prefix, const char *components, int32_t *channels);
    // Channels of the current item, written through the "setup" action at time 0.
    void SetChannelBool(const char *name, bool value);
    void SetChannelBool(int32_t channel, bool value);
    void SetChannelInt(const char *name, int32_t value);
    void SetChannelInt(int32_t channel, int32_t value);
    void SetChannelFloat(const char *name, double value);
    void SetChannelFloat(int32_t channel, double value);
    void SetChannelString(const char *name, const char *value);
    void SetChannelString(int32_t channel, const char *value);
    // The integer that the channel's text hints give for the text.
    void SetChannelHint(const char *name, const char *text);
    void SetChannelHint(int32_t channel, const char *text);
    // name.R, name.G and name.B, all looked up before any is written.
    void SetChannelRGB(const char *name, const double *rgb);
    // The channel's envelope in the "edit" action, taken into the caller's wrapper.
    void GetEnvelope(const char *name, CZrLocalizedObject &envelope);
    void GetEnvelope(int32_t channel, CZrLocalizedObject &envelope);
    // Envelopes are taken from the "edit" action at this time from now on.
    void SetEditTime(double time);

    // Transforms of the current item, which must be a locator (else 0x80000004). Kinds are the
    // host's: 0 scale, 1 rotation, 2 translation.
    void SetTransform(int32_t kind, const double *xyz);
    void SetTransform(int32_t kind, double x, double y, double z);
    void SetTransform(int32_t kind, double uniform);
    // The new transform item becomes current: select the locator again before its channels.
    uint32_t AddTransformItem(int32_t kind, void *extra = nullptr);
    uint32_t AddTransformItemA(int32_t kind, const double *xyz, void *extra = nullptr);
    uint32_t AddTransformItemA(int32_t kind, double x, double y, double z, void *extra = nullptr);
    uint32_t AddTransformItemA(int32_t kind, double uniform, void *extra = nullptr);
    uint32_t AddTransformItemB(int32_t kind, const double *xyz, void *extra = nullptr);
    uint32_t AddTransformItemB(int32_t kind, double x, double y, double z, void *extra = nullptr);
    uint32_t AddTransformItemB(int32_t kind, double uniform, void *extra = nullptr);
    uint32_t AddTransformItemC(int32_t kind, const double *xyz, void *extra = nullptr);
    uint32_t AddTransformItemC(int32_t kind, double x, double y, double z, void *extra = nullptr);
    uint32_t AddTransformItemC(int32_t kind, double uniform, void *extra = nullptr);
    uint32_t AddTransformItemD(int32_t kind, const double *xyz, void *extra = nullptr);
    uint32_t AddTransformItemD(int32_t kind, double x, double y, double z, void *extra = nullptr);
    uint32_t AddTransformItemD(int32_t kind, double uniform, void *extra = nullptr);

    // Meshes. AddMesh starts a mesh ("mesh" item, or "triSurf" with a free mesh) and numbers
    // its points, polygons and maps from 0; the operations below do nothing and answer 0
    // while no mesh is being built.
    uint32_t AddMesh(bool triangleSurface);
    // Moves the free mesh into the current "triSurf" item's triangle group; ends the mesh.
    uint32_t ConvertToSurface();
    bool GetMesh(CZrLocalizedObject &mesh) const;
    bool HasMesh() const;
    uint32_t AddPoint(double x, double y, double z);
    uint32_t AddPoint(const float *xyz);
    uint32_t AddPoint(const double *xyz);
    void BeginPolygon(uint32_t polygonType);
    void AddVertex(uint32_t pointIndex);
    // An empty polygon fails with 0x80000003.
    uint32_t EndPolygon(bool flag);
    void SetPolygonTag(uint32_t polygonIndex, uint32_t tagType, const char *text);
    // The same text on polygons firstPolygon .. firstPolygon + count - 1, in order.
    void SetPolygonTags(uint32_t firstPolygon, uint32_t count, uint32_t tagType, const char *text);
    uint32_t AddVertexMap(uint32_t mapType, const char *name);
    // By name, or the first map of the type when the name is null; stores no failure.
    bool SelectMap(uint32_t mapType, const char *name);
    void SetPointMapValue(uint32_t mapIndex, const float *values, uint32_t pointIndex);
    void SetPolygonMapValue(uint32_t mapIndex, const float *values, uint32_t pointIndex, uint32_t polygonIndex);
    // Writes the point's value when it has none, a per-polygon value where it differs, and
    // nothing where it agrees.
    void SetMapValueIfDifferent(uint32_t mapIndex, const float *values, uint32_t pointIndex, uint32_t polygonIndex);
    // Into the map SelectMap left selected, on the edge between the two points.
    void SetEdgeMapValue(const float *values, uint32_t pointA, uint32_t pointB);

    // Materials: a "mask" under the builder's "polyRender" item with "ptag" set to the tag
    // text, and an "advancedMaterial" under it, left current; answers the mask's index.
    uint32_t AddMaterial(const char *polygonTag);
    // "rough" of the current item from a specular exponent: 1 - (log2(e) - 2) / 10, 1 for e <= 0.
    void SetRoughness(double exponent);
    void AddClip(const char *fileName);
    // An image texture with its clip and texture locator under the last mask; answers the
    // "imageMap" item's index (current afterwards), 0 when nothing was made.
    uint32_t AddImageMap(const char *fileName, const char *effect, const char *uvMapName);

private:
    bool Ready() const;
    bool Building() const;
    [[noreturn]] void Fail(ZrResult code);
    // Fails with the host's code when it is a failure.
    void Check(ZrResult code);
    template <class Vector, class Value>
    void Append(Vector &vector, Value value);
    // With the channel layout the item is known to have (a constant for none).
    uint32_t AppendCurrent(uint32_t layout);
    void RequireItem();
    void CheckIndex(uint32_t index, size_t size);
    ZrResult CachedChannel(const char *name, int32_t &channel);
    int32_t LookupChannel(const char *name);
    void WriteInt(int32_t channel, int32_t value);
    void WriteDouble(int32_t channel, double value);
    void WriteString(int32_t channel, const char *value);
    void WriteHint(int32_t channel, const char *text);
    void TakeEnvelope(int32_t channel, CZrLocalizedObject &envelope);
    CZrUser_Locator &CurrentLocator();
    template <class HostCall>
    uint32_t AddTransformVia(HostCall &&call);
    void SelectPoint(uint32_t pointIndex);
    void SelectPolygon(uint32_t polygonIndex);
    void *SceneFace(const char *iidText);

    SceneBuilderData *m_data = nullptr;
};
