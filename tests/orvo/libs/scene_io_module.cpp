// A hand-made module with a loader and a saver of a small text format, written straight
// against the ABI tables:
//
//   ORVOTEST            (ORVOBASE: the same, for the scene-loader base's interface)
//   locator NAME
//   mesh NAME           a triangle in a mesh item
//   package NAME        adds a package to the last item ("orvotest.info" is this module's,
//                       with one integer channel "infoKind" of default 7)
//   fail                LoadObject fails here, after building what came before
//
// The saver ("saver.dosType" "otst") writes the items back as locator and mesh lines, steps the
// monitor once per item, writes "<file>.xml" beside the file when an item is named "sidecar",
// and fails after writing part of the file (and the sidecar) when an item is named "unsaveable". orvoTestCalls() answers the loader calls the host made, in order.
#include <orvo_abi/orvo_abi.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Grows by one word and a space per logged call, for example "Recognize LoadObject Cleanup ".
std::string g_calls;
// Counts references to the module's own faces. Loaders, savers and packages have their own count
// in Object and do not add to this one, so the module must stay held while a loader builds, or
// newItem() finds no context.
int g_refs = 0;
void *g_context = nullptr;

// An interface pointer points at a pointer to its table, so this cast only names the table's type
// and checks nothing.
template <class VT>
VT **as(void *p)
{
    return static_cast<VT **>(p);
}
// Evaluates obj twice, so pass an expression without side effects. __VA_OPT__ drops the comma when
// a method takes nothing beyond the object.
#define CALL(I, obj, name, ...) ((*as<vt_##I>(obj))->name(as<vt_##I>(obj) __VA_OPT__(, ) __VA_ARGS__))

// One object: a count and up to two faces.
struct Object;
// The table pointer must stay first, because callers use a Face's address as the interface
// pointer; query(), addRef() and release() cast it back to reach the owner.
struct Face {
    const void *table;
    Object *owner;
};
struct Object {
    // Starts at 1, the reference that mGenerate() hands to its caller.
    int refs = 1;
    Face faces[2];
    const ZrGuid *iids[2];
    int count = 0;
    // Virtual because release() deletes through Object, and the loaders add a std::string that has
    // to be destroyed.
    virtual ~Object() = default;
    // There is room for two faces and no check for a third. Order matters: the first one added is
    // what mGenerate() returns and what the any-identifier answers.
    void add(const ZrGuid *iid, const void *table)
    {
        faces[count] = {table, this};
        iids[count++] = iid;
    }
};

template <class VT>
ZrResult query(VT **self, const ZrGuid *iid, void **out)
{
    Object *o = reinterpret_cast<Face *>(self)->owner;
    // The any-identifier matches on the first turn and gets face 0, so asking through either face
    // of an object leads to the same pointer.
    for (int i = 0; i < o->count; ++i)
        if (ZrGuidIsAny(iid) || ZrGuidEqual(iid, o->iids[i])) {
            ++o->refs;
            *out = &o->faces[ZrGuidIsAny(iid) ? 0 : i];
            return ZR_OK;
        }
    *out = nullptr;
    return ZR_E_NOINTERFACE;
}
template <class VT>
int32_t addRef(VT **self)
{
    return ++reinterpret_cast<Face *>(self)->owner->refs;
}
template <class VT>
int32_t release(VT **self)
{
    Object *o = reinterpret_cast<Face *>(self)->owner;
    // Kept aside because o->refs cannot be read once the object is deleted.
    const int left = --o->refs;
    if (left == 0)
        delete o;
    return left;
}
// Fills the first three slots of a table in the order query, add reference, release, each
// instantiated for that table's interface.
#define COMMON(VT) &query<VT>, &addRef<VT>, &release<VT>

std::vector<std::string> readLines(const char *file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The whole first line must equal the magic, so "ORVOTEST 2" is refused, as is a line ending in a
// carriage return and an empty or unreadable file.
bool startsWith(const char *file, const char *magic)
{
    const auto lines = readLines(file);
    return !lines.empty() && lines[0] == magic;
}

// Needs the context from mSetContext(), since the scene service turns the type name into the
// number that ItemAdd takes. The caller has to release the item.
void *newItem(void *scene, const char *typeName, const char *name)
{
    void *sceneService = nullptr;
    ZrQueryInterface(g_context, &IID_IZrSceneService, &sceneService);
    uint32_t type = 0;
    CALL(IZrSceneService, sceneService, ItemTypeLookup, typeName, &type);
    ZrRelease(sceneService);
    void *item = nullptr;
    CALL(IZrScene, scene, ItemAdd, type, &item);
    CALL(IZrItem, item, SetName, name);
    return item;
}

// The mesh is reached through write access to the item's "mesh" channel, and both accessors come
// from that mesh. The identifiers that New gives for the points then name the polygon's corners.
void addTriangle(void *scene, void *item)
{
    void *access = nullptr, *mesh = nullptr, *points = nullptr, *polygons = nullptr;
    int32_t channel = -1;
    CALL(IZrScene, scene, Channels, "setup", 0.0, &access);
    CALL(IZrItem, item, ChannelLookup, "mesh", &channel);
    void *write = nullptr;
    ZrQueryInterface(access, &IID_IZrChannelWrite, &write);
    CALL(IZrChannelWrite, write, ValueObject, item, channel, &mesh);
    CALL(IZrMesh, mesh, PointAccessor, &points);
    CALL(IZrMesh, mesh, PolygonAccessor, &polygons);
    const double xyz[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ZrPointID ids[3];
    for (int i = 0; i < 3; ++i)
        CALL(IZrPoint, points, New, xyz[i], &ids[i]);
    ZrPolygonID polygon = 0;
    CALL(IZrPolygon, polygons, New, 0x46414345u /* FACE */, ids, 3, 0, &polygon);
    // The reverse of the order in which they were obtained, so the accessors go before the mesh
    // and the mesh before the channel access.
    for (void *p : {polygons, points, mesh, write, access})
        ZrRelease(p);
}

ZrResult build(const char *file, void *scene)
{
    // Owns one reference to the newest item so that later package lines can reach it; it is
    // released when another item replaces it or the loop ends.
    void *last = nullptr;
    ZrResult rc = ZR_OK;
    for (const std::string &line : readLines(file)) {
        // Leaves the loop instead of returning, so that the last item is still released below.
        // Items already added stay in the scene.
        if (line == "fail") {
            rc = ZR_E_FAILED;
            break;
        }
        const auto space = line.find(' ');
        // The magic line has no space and drops out here, as do blank lines and a kind without a
        // name.
        if (space == std::string::npos)
            continue;
        // Splits at the first space only: "mesh big box" gives the kind "mesh" and the name "big
        // box".
        const std::string kind = line.substr(0, space), name = line.substr(space + 1);
        // A package line ahead of any item fails this test and is then skipped as an unknown kind.
        if (kind == "package" && last) {
            CALL(IZrItem, last, PackageAdd, name.c_str());
            continue;
        }
        if (kind != "locator" && kind != "mesh")
            continue;
        if (last)
            ZrRelease(last);
        last = newItem(scene, kind.c_str(), name.c_str());
        if (kind == "mesh")
            addTriangle(scene, last);
    }
    if (last)
        ZrRelease(last);
    return rc;
}

// --- the package (IZrPackage): channels only

ZrResult pkSetupChannels(vt_IZrPackage **, void *add)
{
    if (ZR_FAILED(CALL(IZrAddChannel, add, NewChannel, "infoKind", "integer")))
        return ZR_E_FAILED;
    // SetDefault names no channel, so it has to follow the NewChannel it is meant for.
    CALL(IZrAddChannel, add, SetDefault, 7.0, 7);
    return ZR_OK;
}
ZrResult pkAttach(vt_IZrPackage **, void **) { return ZR_E_NOTIMPL; }
ZrResult pkTestInterface(vt_IZrPackage **, const ZrGuid *) { return ZR_NO; }
ZrResult pkEntry(vt_IZrPackage **) { return ZR_E_NOTIMPL; }
const vt_IZrPackage kPackage = {COMMON(vt_IZrPackage), pkSetupChannels, pkAttach, pkTestInterface, pkEntry, pkEntry};

// --- the record loader (IZrLoader1)

struct RecordLoader : Object {
    std::string file;
};
// Lives at namespace scope because rlRecognize() stores its address in the info record, which is
// used after that call returns.
const int32_t kTarget[2] = {4, 0};

ZrResult rlRecognize(vt_IZrLoader1 **self, ZrLoaderInfoRecord *info)
{
    // Logged before the file is checked, so refused files appear in the call list too.
    g_calls += "Recognize ";
    if (!startsWith(info->fileName, "ORVOTEST"))
        return ZR_E_FAILED;
    // The cast holds because mGenerate() gives this table to RecordLoader objects alone.
    // rlLoadObject() compares its file with the name kept here.
    reinterpret_cast<RecordLoader *>(reinterpret_cast<Face *>(self)->owner)->file = info->fileName;
    info->target = kTarget;
    info->recognized = 1;
    return ZR_OK;
}
ZrResult rlLoadInstance(vt_IZrLoader1 **) { return ZR_E_NOTIMPL; }
ZrResult rlLoadObject(vt_IZrLoader1 **self, ZrLoaderInfoRecord *info, void *scene)
{
    g_calls += "LoadObject ";
    auto *loader = reinterpret_cast<RecordLoader *>(reinterpret_cast<Face *>(self)->owner);
    // Loading works only on the loader object that recognized this very file last; a different
    // name is refused before the scene is touched.
    if (loader->file != info->fileName)
        return ZR_E_INVALID;
    if (info->monitor) {
        // The monitor is stepped through its full 100 before building starts, so progress here
        // does not follow the items, and a file with a "fail" line has also reported all its
        // steps.
        CALL(IZrMonitor, info->monitor, Initialize, 100u);
        CALL(IZrMonitor, info->monitor, Increment, 100u);
    }
    return build(info->fileName, scene);
}
ZrResult rlCleanup(vt_IZrLoader1 **)
{
    g_calls += "Cleanup ";
    return ZR_OK;
}
ZrResult rlSpawnOptions(vt_IZrLoader1 **, void **) { return ZR_E_FAILED; }
const vt_IZrLoader1 kRecordLoader = {COMMON(vt_IZrLoader1), rlRecognize, rlLoadInstance, rlLoadObject, rlCleanup,
                                     rlSpawnOptions};

// --- the base loader (IZrLoader with a loader-info object)

struct BaseLoader : Object {
    std::string file;
};
ZrResult blRecognize(vt_IZrLoader **self, const char *file, void *info)
{
    g_calls += "BaseRecognize ";
    if (!startsWith(file, "ORVOBASE"))
        return ZR_E_FAILED;
    CALL(IZrLoaderInfo, info, SetClass, &IID_IZrScene);
    CALL(IZrLoaderInfo, info, SetFlags, 2u);
    void *target = nullptr;
    // An info object without the scene target interface turns recognition into a failure, even
    // though the class and flags are already set on it.
    if (ZR_FAILED(ZrQueryInterface(info, &IID_IZrSceneLoaderTarget, &target)))
        return ZR_E_FAILED;
    CALL(IZrSceneLoaderTarget, target, SetRootType, "mesh");
    ZrRelease(target);
    reinterpret_cast<BaseLoader *>(reinterpret_cast<Face *>(self)->owner)->file = file;
    return ZR_OK;
}
ZrResult blLoadInstance(vt_IZrLoader **) { return ZR_E_NOTIMPL; }
// Builds from the name that blRecognize() stored and ignores the unnamed parameters, so
// recognition must come first on the same object.
ZrResult blLoadObject(vt_IZrLoader **self, void *, void *, void *scene)
{
    g_calls += "BaseLoadObject ";
    return build(reinterpret_cast<BaseLoader *>(reinterpret_cast<Face *>(self)->owner)->file.c_str(), scene);
}
void blCleanup(vt_IZrLoader **) { g_calls += "BaseCleanup "; }
ZrResult blHook(vt_IZrLoader **, void *, void *, void *) { return ZR_OK; }
const vt_IZrLoader kBaseLoader = {COMMON(vt_IZrLoader), blRecognize, blLoadInstance, blLoadObject, blCleanup, blHook};

// --- the saver (IZrSaver + IZrTagDescription)

ZrResult svVerify(vt_IZrSaver **, void *, void *) { return ZR_OK; }
ZrResult svSave(vt_IZrSaver **, void *scene, const char *file, void *monitor)
{
    int32_t count = 0;
    CALL(IZrScene, scene, ItemCount, 0xFFFFFFFFu, &count);
    // Opening the stream empties an existing file at once, so a save that fails later does not
    // leave the old content behind.
    std::ofstream out(file);
    if (!out)
        return ZR_E_FAILED;
    out << "ORVOTEST\n";
    // The monitor may be null. Its total is the item count, so one step per written item ends
    // exactly at the total, while a save stopped by "unsaveable" leaves it short.
    if (monitor)
        CALL(IZrMonitor, monitor, Initialize, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        void *item = nullptr;
        CALL(IZrScene, scene, ItemByIndex, 0xFFFFFFFFu, i, &item);
        const char *name = nullptr;
        CALL(IZrItem, item, Name, &name);
        const bool isMesh = CALL(IZrItem, item, TestType, 4u) == ZR_YES;
        ZrRelease(item);
        // The sidecar is an extra: the item still gets its own line in the main file afterwards.
        if (name && std::strcmp(name, "sidecar") == 0)
            std::ofstream(std::string(file) + ".xml") << "<sidecar/>\n";
        // For items "a", "unsaveable" and "b" the file ends up with the magic line and the line
        // for "a" only.
        if (name && std::strcmp(name, "unsaveable") == 0) {
            out.flush();
            return ZR_E_FAILED;
        }
        // Whatever is not a mesh is written as a locator, and packages are not written, so neither
        // other types nor packages survive a save and reload. A missing name leaves a trailing
        // space, which build() reads back as an empty name.
        out << (isMesh ? "mesh " : "locator ") << (name ? name : "") << '\n';
        if (monitor)
            CALL(IZrMonitor, monitor, Increment, 1u);
    }
    return ZR_OK;
}
const vt_IZrSaver kSaver = {COMMON(vt_IZrSaver), svVerify, svSave};

const ZrTagDescRecord kSaverTags[] = {{"saver.outClass", "scene2", nullptr}, {"saver.dosType", "otst", nullptr}};
uint32_t svTagCount(vt_IZrTagDescription **) { return 2; }
ZrResult svDescribe(vt_IZrTagDescription **, uint32_t index, ZrTagDescRecord *out)
{
    // The bound has to agree with both svTagCount() and the rows of kSaverTags.
    if (index >= 2)
        return ZR_E_OUTOFRANGE;
    *out = kSaverTags[index];
    return ZR_OK;
}
const vt_IZrTagDescription kSaverTagTable = {COMMON(vt_IZrTagDescription), svTagCount, svDescribe};

// --- the module object

struct ModuleObject : Object {};
// "orvotest" is listed twice and told apart by interface. Each row needs its branch in
// mGenerate(), and the number of rows must agree with mTagCount() and mDescribe().
const ZrTagDescRecord kServers[] = {
    {"server", "orvotest", &IID_IZrLoader1},
    {"server", "orvotestbase", &IID_IZrLoader},
    {"server", "orvotest", &IID_IZrSaver},
    {"server", "orvotest.info", &IID_IZrPackage},
};
// Name and interface must both match: "orvotestbase" with IID_IZrLoader1 is not found. On success
// the object's first reference passes to the caller; on failure *out is left untouched.
ZrResult mGenerate(vt_IZrModule **, const char *server, const ZrGuid *iid, void **out)
{
    Object *o = nullptr;
    if (std::strcmp(server, "orvotest") == 0 && ZrGuidEqual(iid, &IID_IZrLoader1)) {
        o = new RecordLoader;
        o->add(&IID_IZrLoader1, &kRecordLoader);
    } else if (std::strcmp(server, "orvotestbase") == 0 && ZrGuidEqual(iid, &IID_IZrLoader)) {
        o = new BaseLoader;
        o->add(&IID_IZrLoader, &kBaseLoader);
    } else if (std::strcmp(server, "orvotest") == 0 && ZrGuidEqual(iid, &IID_IZrSaver)) {
        o = new Object;
        o->add(&IID_IZrSaver, &kSaver);
        // Added second, so the saver stays face 0 and the tags are reached by querying it.
        o->add(&IID_IZrTagDescription, &kSaverTagTable);
    } else if (std::strcmp(server, "orvotest.info") == 0 && ZrGuidEqual(iid, &IID_IZrPackage)) {
        o = new Object;
        o->add(&IID_IZrPackage, &kPackage);
    } else {
        return ZR_E_NOTFOUND;
    }
    *out = &o->faces[0];
    return ZR_OK;
}
ZrResult mReserved(vt_IZrModule **, void *, void *, void *) { return ZR_E_NOTIMPL; }
uint32_t mTagCount(vt_IZrTagDescription **) { return 4; }
ZrResult mDescribe(vt_IZrTagDescription **, uint32_t index, ZrTagDescRecord *out)
{
    if (index >= 4)
        return ZR_E_OUTOFRANGE;
    *out = kServers[index];
    return ZR_OK;
}
ZrResult mSetContext(vt_IZrNeedContext **, void *context)
{
    // No reference is added here, yet mRelease() gives one back, so the caller's reference passes
    // to the module.
    g_context = context;
    return ZR_OK;
}

// The module's faces share one count; the last release lets the context go.
template <class VT>
ZrResult mQuery(VT **, const ZrGuid *iid, void **out);
template <class VT>
int32_t mAddRef(VT **)
{
    return ++g_refs;
}
template <class VT>
int32_t mRelease(VT **)
{
    if (--g_refs == 0 && g_context) {
        ZrRelease(g_context);
        g_context = nullptr;
    }
    return g_refs;
}
#define MODULE_COMMON(VT) &mQuery<VT>, &mAddRef<VT>, &mRelease<VT>
const vt_IZrModule kModule = {MODULE_COMMON(vt_IZrModule), mGenerate, mReserved};
const vt_IZrTagDescription kModuleTags = {MODULE_COMMON(vt_IZrTagDescription), mTagCount, mDescribe};
const vt_IZrNeedContext kNeed = {MODULE_COMMON(vt_IZrNeedContext), mSetContext};
// The address of an element serves as the interface pointer. There is no owner behind it, which is
// why the module's functions ignore self and use globals. The order must match iids in mQuery().
const void *g_moduleFaces[3] = {&kModule, &kModuleTags, &kNeed};

// Defined down here because it hands out elements of g_moduleFaces, while the tables in that array
// need its address first.
template <class VT>
ZrResult mQuery(VT **, const ZrGuid *iid, void **out)
{
    const ZrGuid *iids[3] = {&IID_IZrModule, &IID_IZrTagDescription, &IID_IZrNeedContext};
    for (int i = 0; i < 3; ++i)
        if (ZrGuidIsAny(iid) || ZrGuidEqual(iid, iids[i])) {
            ++g_refs;
            *out = &g_moduleFaces[ZrGuidIsAny(iid) ? 0 : i];
            return ZR_OK;
        }
    *out = nullptr;
    return ZR_E_NOINTERFACE;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void *_IZrModule_Create(void)
{
    // The module is static, so each call answers the same face and adds a reference for the caller
    // to release.
    ++g_refs;
    return &g_moduleFaces[0];
}

// The pointer leads into g_calls and may go stale with the next logged call or reset, so copy the
// text to keep it.
extern "C" __attribute__((visibility("default"))) const char *orvoTestCalls(void)
{
    return g_calls.c_str();
}

extern "C" __attribute__((visibility("default"))) void orvoTestResetCalls(void)
{
    g_calls.clear();
}
